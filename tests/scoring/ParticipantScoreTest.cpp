#include "ScoringFixture.h"
#include "data/u_dm.h"
#include "platform/sql/SqlError.h"
#include "scoring/SevenJudgeRule.h"

namespace {

struct SevenCase {
    const char* name;
    std::vector<double> marks;  // in the order they are entered
    double score;
    std::vector<double> dropped;  // ascending
};

const SevenCase kSevenCases[] = {
    {"upper end nearer the mean", {9.5, 8.0, 10.0, 9.0, 8.5, 9.5, 9.0}, 37.0, {8.0, 8.5, 10.0}},
    {"equal ends, five-mark mean above the seven-mark average",
     {9.8, 8.5, 6.0, 9.5, 9.0, 9.5, 8.5},
     35.5,
     {6.0, 9.5, 9.8}},
    {"equal ends, five-mark mean below the seven-mark average",
     {10.0, 8.5, 9.5, 8.5, 9.0, 8.5, 9.5},
     36.5,
     {8.5, 8.5, 10.0}},
    {"seven equal marks", {8.0, 8.0, 8.0, 8.0, 8.0, 8.0, 8.0}, 32.0, {8.0, 8.0, 8.0}},
    {"fewer than seven marks: the missing ones are zeros above the highest", {9.0, 8.0, 8.5}, 17.5, {8.0}},
    {"no marks", {}, 0.0, {}},
    {"lower end nearer the mean", {7.0, 9.9, 8.0, 8.2, 8.4, 8.6, 9.5}, 33.2, {7.0, 9.5, 9.9}},
    // 8.3-8.1 and 8.5-8.3 differ in binary; rounded to ten decimals both are 0.2, so the mean moves.
    // The seven-mark average is 59.5 / 7 = 8.5 on paper, the five-mark mean too; but the average is
    // taken unrounded from the binary sum, which lies a little below 59.5: the mean moves down.
    {"five-mark mean equal to the seven-mark average on paper",
     {9.9, 9.5, 8.9, 8.4, 8.2, 7.5, 7.1},
     33.0,
     {7.1, 9.5, 9.9}},
    {"distances equal only after rounding", {8.1, 8.2, 8.3, 8.4, 8.5, 7.0, 9.0}, 33.0, {7.0, 8.5, 9.0}},
};

}  // namespace

TEST_F(ScoringTest, SevenJudgeRuleDropsTheExtremesAndTheMarkFurthestFromTheMean) {
    const int group = addGroup(addEvent(), 7);
    for (const SevenCase& c : kSevenCases) {
        SCOPED_TRACE(c.name);
        const int participant = addParticipant(group);
        addMarks(group, participant, c.marks);
        EXPECT_DOUBLE_EQ(dm().funcPunkteWertung7(participant, false), c.score);
        EXPECT_EQ(notCounting("Wertung", "Teilnehmer_id", participant), c.dropped);
        EXPECT_EQ(scalar(QStringLiteral("select count(*) from Wertung where Teilnehmer_id=%1 and gewertet")
                             .arg(participant))
                      .toInt(),
                  int(c.marks.size() - c.dropped.size()));
    }
}

TEST_F(ScoringTest, SevenJudgeRuleOnTieBreakMarksCountsEmptyMarksAsZero) {
    const int group = addGroup(addEvent(), 7);
    const int participant = addParticipant(group);
    addMarks(group, participant, {5, 5, 5, 5, 5, 5, 5});
    const int entry = addEntry(participant, 1, 1);
    addEntryMarks(group, entry, {9.5, 8.0, QVariant(), 9.0, 8.5, 9.5, 9.0});
    // Slots: empty(0) 8.0 8.5 9.0 9.0 9.5 9.5; middle mean 8.8, 8.0 is furthest.
    EXPECT_DOUBLE_EQ(dm().funcPunkteWertung7(entry, true), 36.0);
    EXPECT_EQ(notCounting("Rittern", "Teilnehmer_Rittern_id", entry), std::vector<double>({0.0, 8.0, 9.5}));
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from Wertung where gewertet")).toInt(), 0);
}

TEST_F(ScoringTest, SevenJudgesWithSeveralRoundsRankTheJudgesTotals) {
    const int group = addGroup(addEvent(), 7, 2);
    const int participant = addParticipant(group);
    // Totals per judge: 16.0 17.0 18.0 18.0 19.0 19.0 20.0 — the first worked example doubled; the
    // judge with 8.0 in round 1 is not the judge with the lowest total.
    addMarks(group, participant, {8.0, 9.0, 9.5, 8.0, 10.0, 9.0, 9.5}, 1);
    addMarks(group, participant, {9.0, 7.0, 8.5, 10.0, 10.0, 10.0, 9.5}, 2);
    EXPECT_DOUBLE_EQ(dm().funcPunkteWertung7(participant, false), 74.0);
    // Judges 2 (16.0), 5 (20.0) and 1 (17.0) are dropped with both of their marks.
    const std::vector<int>& judges = judgesOf(group);
    for (int j = 0; j < 7; ++j) {
        const bool dropped = j == 0 || j == 1 || j == 4;
        EXPECT_EQ(scalar(QStringLiteral("select count(*) from Wertung where Richter_id=%1 and gewertet")
                             .arg(judges[j]))
                      .toInt(),
                  dropped ? 0 : 2)
            << "judge " << j + 1;
    }
}

TEST_F(ScoringTest, SevenJudgesWithThreeRoundsScoreTheSameInEveryOrderOfRows) {
    // Judge totals 29.6 29.3 29.5 29.4 29.7 29.6 29.4. Added up one mark after the other, 29.3 and 29.7
    // come out a little off, and the seven-slot average moves across the five-slot mean 29.5. Rounded to
    // ten decimals they are the totals on paper: the average lies just below the mean, the mean moves
    // down, and the upper 29.6 goes (of two equal totals, the judge entered later).
    const std::vector<std::vector<double>> byJudge = {{9.8, 9.9, 9.9},  {9.8, 9.8, 9.7},  {9.8, 9.9, 9.8},
                                                      {9.9, 9.5, 10.0}, {9.8, 9.9, 10.0}, {10.0, 9.6, 10.0},
                                                      {10.0, 9.8, 9.6}};
    const int group = addGroup(addEvent(), 7, 3);
    const std::vector<int>& judges = judgesOf(group);
    const std::vector<int> participants = addMarksInEightOrders(group, byJudge, 11);
    dm().procAuswertung(group);
    for (int participant : participants) {
        SCOPED_TRACE(participant);
        EXPECT_EQ(score(participant), 117.9);
        EXPECT_EQ(place(participant), 1);
        for (int j = 0; j < 7; ++j)
            EXPECT_EQ(scalar(QStringLiteral("select count(*) from Wertung where Teilnehmer_id=%1 and "
                                            "Richter_id=%2 and gewertet")
                                 .arg(participant)
                                 .arg(judges[j]))
                          .toInt(),
                      j == 1 || j == 4 || j == 5 ? 0 : 3)
                << "judge " << j + 1;
    }
    EXPECT_DOUBLE_EQ(dm().funcPunkteWertung7(participants.back(), false), 117.9);
}

TEST_F(ScoringTest, SevenJudgeRuleRefusesMarksOfMoreThanSevenJudges) {
    const int group = addGroup(addEvent(), 8, 2);
    const int participant = addParticipant(group);
    addMarks(group, participant, {8, 8, 8, 8, 8, 8, 8, 8});
    addMarks(group, participant, {8, 8, 8, 8, 8, 8, 8, 8}, 2);
    try {
        dm().funcPunkteWertung7(participant, false);
        FAIL();
    } catch (const SqlError& e) {
        EXPECT_TRUE(e.text().contains(QStringLiteral("mehr als sieben Preisrichtern")))
            << e.text().toStdString();
    }
}

TEST_F(ScoringTest, SixJudgeRuleDropsTheLowestAndHighestJudgeInEveryRound) {
    const int group = addGroup(addEvent(), 6, 2);
    const int one = addParticipant(group);
    addMarks(group, one, {9.0, 8.0, 10.0, 8.5, 9.5, 9.0});
    EXPECT_DOUBLE_EQ(dm().funcPunkteWertung6(one, false), 36.0);
    EXPECT_EQ(notCounting("Wertung", "Teilnehmer_id", one), std::vector<double>({8.0, 10.0}));

    // Judge totals over two rounds: 17.0 16.5 19.0 18.0 18.5 18.0; judges 2 and 3 go with both marks.
    const int two = addParticipant(group);
    addMarks(group, two, {8.5, 8.0, 9.0, 9.0, 9.0, 9.0}, 1);
    addMarks(group, two, {8.5, 8.5, 10.0, 9.0, 9.5, 9.0}, 2);
    EXPECT_DOUBLE_EQ(dm().funcPunkteWertung6(two, false), 17.0 + 18.0 + 18.5 + 18.0);
    EXPECT_EQ(notCounting("Wertung", "Teilnehmer_id", two), std::vector<double>({8.0, 8.5, 9.0, 10.0}));

    // Six judges assigned, five with marks: three totals count.
    const int five = addParticipant(group);
    addMarks(group, five, {8.0, 9.0, 8.5, 9.5, 10.0});
    EXPECT_DOUBLE_EQ(dm().funcPunkteWertung6(five, false), 27.0);

    const int none = addParticipant(group);
    EXPECT_DOUBLE_EQ(dm().funcPunkteWertung6(none, false), 0.0);
}

TEST_F(ScoringTest, OtherJudgeCountsScoreBySumOrRoundedAverage) {
    struct Case {
        const char* method;
        std::vector<double> round1, round2;
        double score;
    } const cases[] = {
        {"Summe", {8.0, 8.5, 9.0}, {}, 25.5},
        {"Durchschnitt", {8.0, 8.5, 9.0}, {}, 8.5},
        {"summe", {8.0, 8.5, 9.0}, {}, 8.5},                      // the method text is compared exactly
        {"Durchschnitt", {8.1, 8.2}, {}, 8.2},                    // 8.15: half away from zero
        {"Durchschnitt", {8.0, 9.0, 9.0}, {7.0, 7.0, 7.0}, 7.8},  // over all marks, not per judge
        {"Summe", {}, {}, 0.0},
        {"Durchschnitt", {}, {}, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.method) + " " + std::to_string(c.score));
        const int group = addGroup(addEvent(QString::fromLatin1(c.method)), 3, 2);
        const int participant = addParticipant(group);
        addMarks(group, participant, c.round1);
        addMarks(group, participant, c.round2, 2);
        dm().procAuswertung(group);
        EXPECT_DOUBLE_EQ(score(participant), c.score);
        double total = 0;
        for (double m : c.round1) total += m;
        for (double m : c.round2) total += m;
        EXPECT_NEAR(real(QStringLiteral("select WertungAlle from Teilnehmer where id=%1").arg(participant)),
                    total, 1e-9);
        // The flags are left alone.
        EXPECT_EQ(scalar(QStringLiteral("select count(*) from Wertung where gewertet")).toInt(), 0);
    }
}

TEST(SevenJudgeRule, RoundsToTenDecimalsHalfAwayFromZero) {
    EXPECT_EQ(roundTo10Decimals(8.3 - 8.1), roundTo10Decimals(8.5 - 8.3));
    EXPECT_DOUBLE_EQ(roundTo10Decimals(0.00000000005), 0.0000000001);
    EXPECT_DOUBLE_EQ(roundTo10Decimals(-0.00000000005), -0.0000000001);
}
