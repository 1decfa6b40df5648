/*
 * Checks the queries that list tie-break entries, marks and judges for one place, repetition and
 * round, and the lookup of a single mark to correct. The constructor builds one small competition
 * for each test, with rows that a query must leave out next to those it must find. A test points a
 * query of the data module at its rows with a select function, then listed opens it and turns one
 * column into text to compare.
 */
#include "CompetitionBuilder.h"
#include "ProgramFolderFixture.h"
#include "data/u_dm.h"
#include "scoring/TieBreakMarks.h"

#include <gtest/gtest.h>

namespace {

// The dance-off of place 2 between the dancers numbered 1 and 2, both judges' marks given; the
// entry of number 3 for the place was replaced after a correction, and number 1 danced off place 3
// before.
class TieBreakMarksTest : public ProgramFolderTest {
  protected:
    TieBreakMarksTest() {
        startDataModule();
        CompetitionBuilder build(dm().Db);
        const int club = build.club(QStringLiteral("Ort"));
        const int event =
            build.event(QStringLiteral("Preisplatteln"), QDate(2026, 5, 1), QStringLiteral("Ort"), club);
        group = build.group(event, QStringLiteral("Buam"));
        // The spaces around the first name are deliberate: the names expected later have none.
        firstJudge = build.judge(QStringLiteral("Huber"), QStringLiteral(" Sepp "));
        secondJudge = build.judge(QStringLiteral("Gruber"), QStringLiteral("Vroni"));
        // The judge with number 2 is assigned first, so listing Huber before Gruber proves the
        // order by number, not by insertion or name.
        build.groupJudge(group, secondJudge, 2);
        build.groupJudge(group, firstJudge, 1);
        const double firstMarks[] = {8.0, 7.0, 9.0};
        for (int nr = 1; nr <= 3; ++nr) {
            const int dancer =
                build.dancer(group, nr, QStringLiteral("Tänzer"), QStringLiteral("Nr%1").arg(nr), club);
            const int entry = build.tieBreakEntry(dancer, 2, 1);
            // Keeps the first judge's mark ids only: marks[0] is the 8.0 of number 1, marks[1] the
            // 7.0 of number 2.
            marks.push_back(build.tieBreakMark(firstJudge, entry, 1, firstMarks[nr - 1]));
            build.tieBreakMark(secondJudge, entry, 1, 6.0);
            if (nr == 3)
                exec(QStringLiteral("insert into ReplacedTieBreak (Teilnehmer_Rittern_id) values (%1)")
                         .arg(entry));
            // A query that ignored the place would also pick up this 5.0 for number 1.
            if (nr == 1)
                build.tieBreakMark(firstJudge, build.tieBreakEntry(dancer, 3, 1), 1, 5.0);
        }
    }

    // Expects the query's parameters to be set already. No rows give an empty text, and 8.0
    // appears as "8".
    QString listed(Query& query, const char* field) {
        query.open();
        QStringList values;
        for (int row = 0; row < query.recordCount(); ++row)
            values << query.valueAt(row, QLatin1String(field)).toString();
        query.close();
        return values.join(QLatin1Char(' '));
    }

    int group = 0, firstJudge = 0, secondJudge = 0;
    std::vector<int> marks;  // the first judge's, by start number
};

TEST_F(TieBreakMarksTest, OnlyTheEntriesOfThePlacesRepetitionAreListedNeverReplacedOnes) {
    Query& view = dm().qry_RitternAnzeige;
    // The numbers after the group are place, repetition and round. Number 3 has an entry for
    // exactly these, so only its replacement keeps it off the list.
    TieBreakMarks::selectResults(view, group, 2, 1, 1);
    EXPECT_EQ(listed(view, "Nr"), "1 2");
    TieBreakMarks::selectJudgeMarks(view, group, 2, 1, 1, firstJudge);
    EXPECT_EQ(listed(view, "Wertung"), "8 7");
    TieBreakMarks::selectJudgeMarks(view, group, 2, 2, 1, firstJudge);
    EXPECT_EQ(listed(view, "Nr"), "") << "a repetition not danced";

    Query& entry = dm().qry_RitternEingabe;
    // Both entries already hold a 6.0 from this judge and are still listed, so marks can be
    // entered over existing ones.
    TieBreakMarks::selectMarksToEnter(entry, group, 2, 1, 1, secondJudge);
    EXPECT_EQ(listed(entry, "Nr"), "1 2");

    Query& judges = dm().qry_RichtRittern;
    TieBreakMarks::selectJudges(judges, group);
    EXPECT_EQ(listed(judges, "Nachname"), "Huber Gruber");
}

TEST_F(TieBreakMarksTest, AMarkWithoutARoundIsShownInRoundOne) {
    exec(QStringLiteral("update Rittern set Durchgang=NULL where id=%1").arg(marks[0]));
    Query& view = dm().qry_RitternAnzeige;
    TieBreakMarks::selectJudgeMarks(view, group, 2, 1, 1, firstJudge);
    EXPECT_EQ(listed(view, "Wertung"), "8 7");
    // The mark without a round may not turn up in the other rounds as well.
    TieBreakMarks::selectJudgeMarks(view, group, 2, 1, 2, firstJudge);
    EXPECT_EQ(listed(view, "Wertung"), "");
}

TEST_F(TieBreakMarksTest, AMarkToCorrectNamesJudgeAndDancerAndIsGoneOnceDeleted) {
    const std::optional<TieBreakMarkToCorrect> mark = TieBreakMarks(dm()).markToCorrect(marks[1]);
    // Stops here when nothing was found, as the lines below dereference the optional.
    ASSERT_TRUE(mark);
    EXPECT_EQ(mark->judge, "Sepp Huber");
    EXPECT_EQ(mark->dancer, "Nr2 Tänzer");
    EXPECT_EQ(mark->place, 2);
    EXPECT_DOUBLE_EQ(mark->mark, 7.0);
    // judgeName puts the surname first, while the mark to correct puts the first name first.
    EXPECT_EQ(TieBreakMarks(dm()).judgeName(firstJudge), "Huber Sepp");

    exec(QStringLiteral("delete from Rittern where id=%1").arg(marks[1]));
    EXPECT_FALSE(TieBreakMarks(dm()).markToCorrect(marks[1]));
}

}  // namespace
