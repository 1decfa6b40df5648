// Scoring steps that fail part-way: a trigger refuses one statement after others were sent. Nothing
// half-done may stay, and the data module's objects must work afterwards.

#include "ScoringFixture.h"
#include "data/u_dm.h"
#include "platform/sql/Statement.h"
#include "scoring/TieBreak.h"

#include <QStringList>
#include <functional>

class FailureTest : public ScoringTest {
  protected:
    // Everything the scoring writes, row by row.
    QString snapshot() {
        QStringList rows;
        for (const char* table :
             {"Teilnehmer", "Wertung", "Rittern", "Teilnehmer_Rittern", "tmpMedallienspiegel"}) {
            Statement all(dm().Db, QStringLiteral("select * from %1 order by 1,2").arg(QLatin1String(table)));
            while (all.step()) {
                QStringList values{QLatin1String(table)};
                for (int c = 0; c < all.columnCount(); ++c) values << all.value(c).toString();
                rows << values.join(QLatin1Char('|'));
            }
        }
        return rows.join(QLatin1Char('\n'));
    }
    // Runs the step while the database refuses `event` where `condition` holds, expects it to fail
    // without leaving anything, then runs it again without the refusal: it must now change what it
    // failed to change.
    void expectWholeOrNothing(const QString& event, const QString& condition,
                              const std::function<void()>& step) {
        const QString before = snapshot();
        refuseWrites(event, condition);
        EXPECT_ANY_THROW(step());
        EXPECT_EQ(snapshot(), before);
        EXPECT_FALSE(dm().Db.inTransaction());
        Table& participants = dm().tbl_Teilnehmer;
        EXPECT_EQ(participants.state(), Cursor::State::Browse);
        EXPECT_TRUE(participants.filter().isEmpty());

        allowWrites();
        step();
        EXPECT_NE(snapshot(), before);
        // Refreshed, the participants table object shows what was stored.
        participants.refresh();
        participants.first();
        const int id = participants.value(QStringLiteral("id")).toInt();
        EXPECT_EQ(participants.value(QStringLiteral("Platz")),
                  scalar(QStringLiteral("select Platz from Teilnehmer where id=%1").arg(id)));
    }
    int group = 0;
    std::vector<int> ids;
    void placedGroup(const std::vector<std::vector<double>>& marks) {
        group = addGroup(addEvent(), 7);
        for (const std::vector<double>& m : marks) {
            ids.push_back(addParticipant(group, int(ids.size()) + 1));
            addMarks(group, ids.back(), m);
        }
    }
};

TEST_F(FailureTest, EvaluationRefusedAtTheLastPlace) {
    placedGroup({{9, 9, 9, 9, 9, 9, 9}, {8, 8, 8, 8, 8, 8, 8}, {7, 7, 7, 7, 7, 7, 7}});
    dm().procAuswertung(group);
    exec(QStringLiteral("update Wertung set Wertung=9.5 where Teilnehmer_id=%1").arg(ids[2]));
    // Scores, flags and the first two places are written before the last place is refused.
    expectWholeOrNothing(QStringLiteral("update of Platz on Teilnehmer"),
                         QStringLiteral("new.id=%1").arg(ids[1]), [&] { dm().procAuswertung(group); });
    EXPECT_EQ(place(ids[2]), 1);
}

TEST_F(FailureTest, FallbackPassRefused) {
    // Equal in result and total of their tie-break: they share place 1 and get their totals as values.
    group = addGroup(addEvent(), 7);
    for (int i = 0; i < 2; ++i) {
        ids.push_back(addResult(group, 30, 60, 5.0));
        addEntry(ids.back(), 1, 1, 5.0, 40.0);
    }
    ids.push_back(addResult(group, 20, 40));
    exec(QStringLiteral("update Teilnehmer set Platz=9"));
    expectWholeOrNothing(QStringLiteral("update of Rittern on Teilnehmer"), {},
                         [&] { dm().procPlaetzeEintragen(1, group); });
    EXPECT_DOUBLE_EQ(real(QStringLiteral("select Rittern from Teilnehmer where id=%1").arg(ids[0])), 40.0);
}

TEST_F(FailureTest, TieBreakEntryResultRefused) {
    group = addGroup(addEvent(), 7);
    ids.push_back(addParticipant(group));
    const int entry = addEntry(ids[0], 1, 1);
    addEntryMarks(group, entry, {9.5, 8.0, 10.0, 9.0, 8.5, 9.5, 9.0});
    // The marks' flags are written before the entry's result is refused.
    expectWholeOrNothing(QStringLiteral("update on Teilnehmer_Rittern"), {},
                         [&] { dm().procAuswertenRittern(entry); });
}

TEST_F(FailureTest, TieBreakValuesRefusedForTheSecondParticipant) {
    group = addGroup(addEvent(), 3);
    for (double result : {20.0, 19.0}) {
        ids.push_back(addResult(group, 30, 60));
        addEntry(ids.back(), 2, 1, result);
    }
    expectWholeOrNothing(QStringLiteral("update of Rittern on Teilnehmer"),
                         QStringLiteral("new.id=%1").arg(ids[1]),
                         [&] { TieBreak(dm()).storeTieBreakValues(group, 2); });
}

TEST_F(FailureTest, MedalTableRefusedAfterItWasEmptied) {
    const int club = addClub(QStringLiteral("X"));
    const int earlier = addEvent();
    exec(QStringLiteral("update Teilnehmer set Platz=1 where id=%1")
             .arg(addParticipant(addGroup(earlier, 3), 0, QString::number(club))));
    selectEvent(earlier);
    dm().procMedallienspiegel();
    const int event = addEvent();
    exec(QStringLiteral("update Teilnehmer set Platz=2 where id=%1")
             .arg(addParticipant(addGroup(event, 3), 0, QString::number(club))));
    selectEvent(event);
    // The table is emptied and the club's row inserted before its places are refused.
    expectWholeOrNothing(QStringLiteral("update on tmpMedallienspiegel"), {},
                         [&] { dm().procMedallienspiegel(); });
}

TEST_F(FailureTest, TieBreakAnalysisRefusedWhileCompletingThePlaces) {
    placedGroup({{9, 9, 9, 9, 9, 9, 9}, {9, 9, 9, 9, 9, 9, 9}, {8, 8, 8, 8, 8, 8, 8}, {7, 7, 7, 7, 7, 7, 7}});
    dm().procAuswertung(group);
    exec(QStringLiteral("update Teilnehmer set Platz=9"));
    // The provisional places 1 are written before the completion refuses the last one's place.
    expectWholeOrNothing(QStringLiteral("update of Platz on Teilnehmer"),
                         QStringLiteral("new.id=%1").arg(ids[3]), [&] { TieBreak(dm()).analyse(group, 3); });
    EXPECT_EQ(place(ids[0]), 1);
}
