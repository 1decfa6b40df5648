/*
 * Checks the questions MarkQueries answers about the marks and judges of a group, and the name
 * groupName gives it. The fixture builds two groups with their dancers and judges but no marks;
 * each test adds the marks it needs. Marks from another group, round or judge are mixed in, so a
 * query that selects too much gives a different result. The two select functions only prepare a
 * query of the data module; listed then opens it, reads it and closes it.
 */
#include "CompetitionBuilder.h"
#include "ProgramFolderFixture.h"
#include "data/CompetitionFacts.h"
#include "data/MarkQueries.h"
#include "data/u_dm.h"

#include <gtest/gtest.h>

namespace {

// One event with the group "Buam": two dancers and one judge; a second group beside it.
class MarkQueriesTest : public ProgramFolderTest {
  protected:
    MarkQueriesTest() {
        startDataModule();
        CompetitionBuilder build(dm().Db);
        const int club = build.club(QStringLiteral("Ort"));
        const int event =
            build.event(QStringLiteral("Preisplatteln"), QDate(2026, 5, 1), QStringLiteral("Ort"), club);
        // groupName must give this name back without the blanks around it.
        group = build.group(event, QStringLiteral(" Buam  "));
        other = build.group(event, QStringLiteral("Madln"));
        first = build.dancer(group, 2, QStringLiteral("Huber"), QStringLiteral("Sepp"), club);
        second = build.dancer(group, 1, QStringLiteral("Maier"), QStringLiteral("Toni"), club);
        judge = build.judge(QStringLiteral("Huber"), QStringLiteral(" "));
        build.groupJudge(group, judge, 2);
        otherJudge = build.judge(QStringLiteral("Gruber"), QStringLiteral("Vroni"));
        otherDancer = build.dancer(other, 1, QStringLiteral("Moser"), QStringLiteral("Resi"), club);
    }

    // Joins one field of the rows in the order the query returns them, so a single text shows both
    // selection and order.
    QString listed(Query& query, const char* field) {
        query.open();
        QStringList values;
        for (int row = 0; row < query.recordCount(); ++row)
            values << query.valueAt(row, QLatin1String(field)).toString();
        query.close();
        return values.join(QLatin1Char(' '));
    }

    int group = 0, other = 0, first = 0, second = 0, judge = 0, otherJudge = 0, otherDancer = 0;
};

TEST_F(MarkQueriesTest, FingerprintFollowsEveryChangeOfTheGroupsMarksAndNoOther) {
    CompetitionBuilder build(dm().Db);
    const int firstMark = build.mark(judge, first, 1, 8.0);
    const int secondMark = build.mark(judge, second, 1, 7.0);
    const int otherMark = build.mark(otherJudge, otherDancer, 1, 6.0);
    MarkQueries marks(dm());
    const QVariant before = marks.marksFingerprint(group);

    exec(QStringLiteral("update Wertung set Wertung=9 where id=%1").arg(otherMark));
    EXPECT_EQ(marks.marksFingerprint(group), before) << "a mark of another group";

    // The same marks given to the other dancers: count and sum stay.
    exec(QStringLiteral("update Wertung set Wertung=7 where id=%1").arg(firstMark));
    exec(QStringLiteral("update Wertung set Wertung=8 where id=%1").arg(secondMark));
    // 8 + 7 and 7 + 8 both make 15; the fingerprint has to depend on which row holds which mark.
    EXPECT_NE(marks.marksFingerprint(group), before) << "swapped marks";

    exec(QStringLiteral("update Wertung set Wertung=8 where id=%1").arg(firstMark));
    exec(QStringLiteral("update Wertung set Wertung=7 where id=%1").arg(secondMark));
    // The fingerprint follows the stored marks and not the number of writes made.
    EXPECT_EQ(marks.marksFingerprint(group), before) << "marks put back";

    build.mark(judge, first, 2, 0.0);
    EXPECT_NE(marks.marksFingerprint(group), before) << "a new row with mark 0";
}

TEST_F(MarkQueriesTest, QuestionsAboutAGroupAndItsJudges) {
    MarkQueries marks(dm());
    EXPECT_EQ(marks.highestRoundWithMarks(group), 0);
    CompetitionBuilder build(dm().Db);
    build.mark(judge, first, 1, 8.0);
    build.mark(judge, second, 3, 7.0);
    build.mark(otherJudge, otherDancer, 5, 6.0);
    // Round 5 was marked in the other group and does not count here.
    EXPECT_EQ(marks.highestRoundWithMarks(group), 3);

    EXPECT_EQ(marks.judgeCount(group), 1);
    EXPECT_EQ(marks.judgeCount(other), 0);
    // The judge's number in the group comes first; a blank first name is left out.
    EXPECT_EQ(marks.judgeOfGroup(group, judge), "2 Huber");
    // This judge has given a mark but is not assigned to the group, which gives an empty text.
    EXPECT_EQ(marks.judgeOfGroup(group, otherJudge), "");

    EXPECT_EQ(groupName(dm(), group), "Buam");
    EXPECT_EQ(groupName(dm(), other + 100), "");
}

TEST_F(MarkQueriesTest, TheJudgesMarksOfTheRoundBestFirstOrByNumber) {
    CompetitionBuilder build(dm().Db);
    build.mark(judge, first, 1, 8.0);
    build.mark(judge, second, 1, 7.0);
    build.mark(judge, first, 2, 5.0);
    build.mark(otherJudge, second, 1, 9.0);
    Query& view = dm().qry_WertungAnzeige;

    MarkQueries::selectGroupMarks(view, group, 1, judge, MarkQueries::Order::ByMark);
    // Number 2 has 8.0 and number 1 has 7.0, so the best mark first means 2 before 1.
    EXPECT_EQ(listed(view, "Nr"), "2 1");
    MarkQueries::selectGroupMarks(view, group, 1, judge, MarkQueries::Order::ByNumber);
    EXPECT_EQ(listed(view, "Nr"), "1 2");

    Query& entry = dm().qry_WertungEingabe;
    MarkQueries::selectMarksToEnter(entry, group, 2, judge);
    // One value, 5, without a blank beside it: the dancer without a mark in round 2 adds no row.
    EXPECT_EQ(listed(entry, "Wertung"), "5");
}

}  // namespace
