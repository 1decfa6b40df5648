// Cases where a small slip in the scoring changes who wins: each row below tells a right rule from
// a plausible wrong one.
#include "ScoringFixture.h"
#include "data/MarkRows.h"
#include "data/u_dm.h"
#include "platform/sql/SqlError.h"
#include "scoring/TieBreak.h"

namespace {

// Without rounding the middle five's distances to ten decimals, 9.1 lies a hair further from
// their mean than 7.9 and would go instead (33.4).
TEST_F(ScoringTest, SevenJudgeRuleRoundsTheDistancesBeforeComparingThem) {
    const int group = addGroup(addEvent(), 7);
    const int participant = addParticipant(group);
    addMarks(group, participant, {7.1, 7.9, 8.2, 8.5, 8.8, 9.1, 9.9});
    EXPECT_DOUBLE_EQ(dm().funcPunkteWertung7(participant, false), 34.6);
    EXPECT_EQ(notCounting("Wertung", "Teilnehmer_id", participant), std::vector<double>({7.1, 7.9, 9.9}));
}

// An empty mark is no zero: the average is taken over the marks given.
TEST_F(ScoringTest, AverageMethodLeavesEmptyMarksOut) {
    const struct {
        std::vector<QVariant> marks;
        double score;
    } cases[] = {
        {{8.0, QVariant(), 9.0}, 8.5},
        {{QVariant(), QVariant(), 7.5}, 7.5},
        {{8.0, 0.0, 9.0}, 5.7},  // a mark of 0 counts
    };
    for (const auto& c : cases) {
        const int group = addGroup(addEvent(QStringLiteral("Durchschnitt")), 3);
        const int participant = addParticipant(group);
        const std::vector<int>& judges = judgesOf(group);
        for (size_t j = 0; j < c.marks.size(); ++j)
            exec(QStringLiteral(
                     "insert into Wertung (Richter_id, Teilnehmer_id, Durchgang, Wertung, gewertet) "
                     "values (%1, %2, 1, %3, False)")
                     .arg(judges[j])
                     .arg(participant)
                     .arg(c.marks[j].isNull() ? QStringLiteral("NULL") : c.marks[j].toString()));
        dm().procAuswertung(group);
        EXPECT_DOUBLE_EQ(score(participant), c.score) << c.score;
    }
}

// Judge totals 19.6 19.3 19.5 19.4 19.7 19.6 19.4 over two rounds: equal totals and sums that come
// out a little off in binary, whatever order the rows were entered in.
TEST_F(ScoringTest, SevenJudgesWithTwoRoundsFlagTheSameJudgesInEveryOrderOfRows) {
    const std::vector<std::vector<double>> byJudge = {{9.8, 9.8}, {9.7, 9.6}, {9.9, 9.6}, {9.5, 9.9},
                                                      {9.8, 9.9}, {9.9, 9.7}, {9.6, 9.8}};
    const int group = addGroup(addEvent(), 7, 2);
    const std::vector<int> participants = addMarksInEightOrders(group, byJudge, 7);
    dm().procAuswertung(group);
    const auto flagged = [&](int participant) {
        return column(
            QStringLiteral("select Richter_id as x from Wertung where Teilnehmer_id=%1 and gewertet "
                           "group by Richter_id order by Richter_id")
                .arg(participant));
    };
    const QString first = flagged(participants.front());
    EXPECT_EQ(first.count(',') + 1, 4) << "four judges count";
    for (int participant : participants) {
        SCOPED_TRACE(participant);
        EXPECT_EQ(flagged(participant), first);
        EXPECT_DOUBLE_EQ(score(participant), score(participants.front()));
        EXPECT_EQ(place(participant), 1);
    }
}

// Entries of the place not danced yet (result 0) are no results: two of them are no tie.
TEST_F(ScoringTest, RepetitionDecisionIgnoresEntriesNotDancedYet) {
    const struct {
        const char* name;
        int anzRitter;
        std::vector<double> results;
        size_t compared;
    } cases[] = {
        {"nothing danced yet", 1, {0, 0}, 0},
        {"two danced apart, two not yet", 3, {9.0, 8.0, 0, 0}, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const int group = addGroup(addEvent(), 3);
        for (size_t i = 0; i < c.results.size(); ++i)
            addEntry(addParticipant(group, int(i) + 1), 1, 1, c.results[i]);
        const int entriesBefore = scalar(QStringLiteral("select count(*) from Teilnehmer_Rittern")).toInt();
        const RepetitionDecision decision = TieBreak(dm()).decideRepetition(group, 1, 1, c.anzRitter);
        EXPECT_FALSE(decision.repeat);
        EXPECT_EQ(decision.results.size(), c.compared);
        EXPECT_EQ(scalar(QStringLiteral("select count(*) from Teilnehmer_Rittern")).toInt(), entriesBefore);
    }
}

// The mark rows of a group are made whole or not at all: a failure part-way leaves none behind,
// and the next attempt makes all of them.
TEST_F(ScoringTest, GroupMarkRowsAreCreatedWholeOrNotAtAll) {
    const int group = addGroup(addEvent(), 3, 2);
    for (int nr = 1; nr <= 4; ++nr) addParticipant(group, nr);
    refuseWrites(QStringLiteral("insert on Wertung"), QStringLiteral("(select count(*) from Wertung) >= 5"),
                 QStringLiteral("Datenträger voll"));
    EXPECT_THROW(MarkRows(dm()).createGroupRows(group), SqlError);
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from Wertung")).toInt(), 0);

    allowWrites();
    EXPECT_EQ(MarkRows(dm()).createGroupRows(group), 3 * 4 * 2);
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from Wertung")).toInt(), 3 * 4 * 2);
}

}  // namespace
