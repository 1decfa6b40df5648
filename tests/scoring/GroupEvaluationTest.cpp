/*
 * Checks how a group's results become stored places, on two levels. The placement tests store
 * finished scores, totals and tie-break values and call procPlaetzeEintragen alone, so ranking is
 * tested apart from scoring. The other tests enter marks and call procAuswertung, which scores the
 * participants, flags the counting marks and then places the group. Outcomes are read back from
 * the database, and in one test also from the shared participants table object, whose filter and
 * index the evaluation resets.
 */
#include "ScoringFixture.h"
#include "data/u_dm.h"
#include "platform/sql/SqlError.h"

namespace {

// One participant as stored before placing (score, total, tieBreak) together with what placing
// must write (place, marked).
struct Ranked {
    double score, total;
    // A QVariant, so that a row can hold an empty value as well as 0; both must rank alike.
    QVariant tieBreak;
    int place;
    bool marked;  // AnzeigeAlle
};

}  // namespace

// Feeds results straight to the placing step, without marks. The number of judges still matters,
// because it decides whether equal scores are marked in AnzeigeAlle.
class PlacementTest : public ScoringTest {
  protected:
    // Stores the rows (in an order other than the ranking), places them and checks every row.
    void expectPlaces(int judges, const std::vector<Ranked>& rows, int fromPlace = 1) {
        const int group = addGroup(addEvent(), judges);
        std::vector<int> ids(rows.size());
        // Inserted from last to first, so ids ascend against the expected ranking and placing by
        // insertion order would fail. Writing to ids[i] keeps each id paired with its row.
        for (int i = int(rows.size()) - 1; i >= 0; --i)
            ids[i] = addResult(group, rows[i].score, rows[i].total, rows[i].tieBreak);
        dm().procPlaetzeEintragen(fromPlace, group);
        for (size_t i = 0; i < rows.size(); ++i) {
            SCOPED_TRACE("row " + std::to_string(i));
            EXPECT_EQ(place(ids[i]), rows[i].place);
            EXPECT_EQ(
                scalar(QStringLiteral("select AnzeigeAlle from Teilnehmer where id=%1").arg(ids[i])).toBool(),
                rows[i].marked);
        }
    }
};

// Equal scores are marked even where the total separates them: 36.5 with total 61.0 has place 2 to
// itself, yet carries the mark like the two that share place 3. The shared place uses up place 4,
// so 35.0 comes fifth.
TEST_F(PlacementTest, RanksByScoreThenTotalThenTieBreakAndMarksEqualScoresWithSixOrSevenJudges) {
    // The worked example of a seven-judge group.
    const std::vector<Ranked> example = {{37.0, 61.5, 0, 1, false},
                                         {36.5, 61.0, 0, 2, true},
                                         {36.5, 60.0, 0, 3, true},
                                         {36.5, 60.0, 0, 3, true},
                                         {35.0, 59.0, 0, 5, false}};
    expectPlaces(7, example);
    std::vector<Ranked> sixJudges = example;
    expectPlaces(6, sixJudges);
    std::vector<Ranked> threeJudges = example;
    // With three judges the places stay the same, but equal scores are no longer marked.
    for (Ranked& r : threeJudges) r.marked = false;
    expectPlaces(3, threeJudges);

    // Competition ranking with the tie-break value as third key; an empty one ranks as 0.
    expectPlaces(3, {{30, 60, 2.0, 1, false},
                     {30, 60, 1.0, 2, false},
                     {30, 60, 1.0, 2, false},
                     {30, 60, 1.0, 2, false},
                     {30, 60, 0.0, 5, false},
                     {30, 60, QVariant(), 5, false},
                     {20, 40, QVariant(), 7, false}});
}

// Ranking still covers the whole group: d and e tie behind three better results and share place 4,
// the first place that may be written.
TEST_F(PlacementTest, WritesOnlyPlacesFromTheGivenPlaceOn) {
    const int group = addGroup(addEvent(), 7);
    const int a = addResult(group, 30, 60);
    const int b = addResult(group, 29, 60);
    const int c = addResult(group, 28, 60);
    const int d = addResult(group, 27, 60);
    const int e = addResult(group, 27, 60);
    // No participant can rank ninth among five, so a 9 left afterwards proves the place was not
    // written.
    exec(QStringLiteral("update Teilnehmer set Platz=9"));
    dm().procPlaetzeEintragen(4, group);
    EXPECT_EQ(place(a), 9);
    EXPECT_EQ(place(b), 9);
    EXPECT_EQ(place(c), 9);
    EXPECT_EQ(place(d), 4);
    EXPECT_EQ(place(e), 4);
}

TEST_F(ScoringTest, EvaluatingAGroupWithoutMarksPutsEveryoneOnPlaceOne) {
    const int group = addGroup(addEvent(), 7);
    const int a = addParticipant(group, 1);
    // A withdrawn participant without marks is treated like the others here: both have score 0 and
    // tie.
    const int b = addParticipant(group, 2, "NULL", true);
    dm().procAuswertung(group);
    for (int p : {a, b}) {
        EXPECT_EQ(place(p), 1);
        EXPECT_DOUBLE_EQ(score(p), 0.0);
        EXPECT_TRUE(scalar(QStringLiteral("select AnzeigeAlle from Teilnehmer where id=%1").arg(p)).toBool());
    }
    // A group without participants is no error.
    dm().procAuswertung(addGroup(addEvent(), 7));
}

TEST_F(ScoringTest, EvaluationScoresEveryParticipantAndPlacesWithdrawnOnesLast) {
    const int group = addGroup(addEvent(), 7);
    const int best = addParticipant(group, 1);
    const int second = addParticipant(group, 2);
    const int withdrawn = addParticipant(group, 3, "NULL", true);
    // Gets no marks at all, unlike the withdrawn one, whose marks are all 0; both end with score 0
    // and share place 3.
    const int empty = addParticipant(group, 4);
    addMarks(group, second, {8.0, 8.5, 9.0, 9.0, 9.5, 9.5, 10.0});
    addMarks(group, best, {9.0, 9.5, 9.0, 9.5, 9.5, 9.5, 10.0});
    addMarks(group, withdrawn, {0, 0, 0, 0, 0, 0, 0});
    dm().procAuswertung(group);
    // Of 9, 9, 9.5, 9.5, 9.5, 9.5, 10 the four 9.5 count, giving 38.0; the total over all seven
    // marks is 66.0.
    EXPECT_DOUBLE_EQ(score(best), 38.0);
    EXPECT_DOUBLE_EQ(real(QStringLiteral("select WertungAlle from Teilnehmer where id=%1").arg(best)), 66.0);
    EXPECT_DOUBLE_EQ(score(second), 37.0);
    EXPECT_EQ(place(best), 1);
    EXPECT_EQ(place(second), 2);
    EXPECT_EQ(place(withdrawn), 3);
    EXPECT_EQ(place(empty), 3);
    // The seven flag statements went to the marks.
    EXPECT_EQ(notCounting("Wertung", "Teilnehmer_id", second), std::vector<double>({8.0, 8.5, 10.0}));
}

TEST_F(ScoringTest, EqualMarksInAnotherOrderGiveTheSameStoredScore) {
    // Added up in these orders, the second set gives 32.2 and 32.199999999999996.
    const std::vector<std::vector<double>> orders[] = {{{8.1, 8.2, 8.3, 8.4}, {8.4, 8.3, 8.2, 8.1}},
                                                       {{8.3, 9.5, 7.3, 7.1}, {8.3, 9.5, 7.1, 7.3}}};
    for (const auto& pair : orders) {
        const int group = addGroup(addEvent(), 4);
        const int first = addParticipant(group, 1);
        const int second = addParticipant(group, 2);
        addMarks(group, first, pair[0]);
        addMarks(group, second, pair[1]);
        dm().procAuswertung(group);
        // Compared exactly, not with EXPECT_DOUBLE_EQ: a difference in the last binary digit would
        // already split the shared place.
        EXPECT_EQ(score(first), score(second));
        EXPECT_EQ(real(QStringLiteral("select WertungAlle from Teilnehmer where id=%1").arg(first)),
                  real(QStringLiteral("select WertungAlle from Teilnehmer where id=%1").arg(second)));
        EXPECT_EQ(place(first), 1);
        EXPECT_EQ(place(second), 1);
    }
}

// The marks make a and b equal again in score and total, and their stored tie-break values are
// both 40. Only the second entries separate them, 34.5 against 34.0; the first entries (33 against
// 34), or the sums of both, would put b ahead.
TEST_F(ScoringTest, ParticipantsEqualInEveryRepetitionAreOrderedByTheirLatestTieBreakTotal) {
    const int group = addGroup(addEvent(), 7);
    const int a = addResult(group, 30, 60, 40.0);
    const int b = addResult(group, 30, 60, 40.0);
    const int c = addResult(group, 25, 50);
    addMarks(group, a, std::vector<double>(7, 8.0));
    addMarks(group, b, std::vector<double>(7, 8.0));
    addMarks(group, c, std::vector<double>(7, 7.0));
    addEntry(a, 1, 1, 20.0, 33.0);
    addEntry(a, 1, 2, 20.0, 34.5);
    addEntry(b, 1, 1, 20.0, 34.0);
    addEntry(b, 1, 2, 20.0, 34.0);

    // The totals of the latest entries decide at once; the tie-break values stay as stored.
    dm().procAuswertung(group);
    EXPECT_EQ(place(a), 1);
    EXPECT_EQ(place(b), 2);
    EXPECT_EQ(place(c), 3);
    EXPECT_DOUBLE_EQ(real(QStringLiteral("select Rittern from Teilnehmer where id=%1").arg(a)), 40.0);
    EXPECT_DOUBLE_EQ(real(QStringLiteral("select Rittern from Teilnehmer where id=%1").arg(b)), 40.0);
    EXPECT_TRUE(scalar(QStringLiteral("select Rittern from Teilnehmer where id=%1").arg(c)).isNull());
    // The participants table object is left unfiltered on its index PLATZ.
    Table& participants = dm().tbl_Teilnehmer;
    // Set beforehand so that the check below shows the evaluation removing a filter, not merely
    // finding none.
    participants.setFilter(QStringLiteral("Gruppe_id=%1").arg(group));
    dm().procAuswertung(group);
    EXPECT_TRUE(participants.filter().isEmpty());
    EXPECT_EQ(participants.indexName(), QStringLiteral("PLATZ"));
    // Finding b with place 2 through the table object shows that it holds the newly stored places,
    // not the rows it read earlier.
    ASSERT_TRUE(participants.locate({QStringLiteral("id")}, {b}));
    EXPECT_EQ(participants.value(QStringLiteral("Platz")).toInt(), 2);
}

TEST_F(ScoringTest, AFailingEvaluationChangesNothing) {
    // Seven judges now, but marks of eight: the scoring refuses, and what was already scored is undone.
    const int group = addGroup(addEvent(), 8, 2);
    const int fine = addParticipant(group, 1);
    const int broken = addParticipant(group, 2);
    addMarks(group, fine, {8, 8, 8, 8, 8, 8, 8});
    addMarks(group, broken, {8, 8, 8, 8, 8, 8, 8, 8});
    addMarks(group, broken, {8, 8, 8, 8, 8, 8, 8, 8}, 2);
    // Only the assignment to the group goes; the judge's marks for the second participant stay, so
    // there are eight marks per round for seven judges.
    exec(QStringLiteral("delete from Gruppe_Richter where Richter_id=%1").arg(judgesOf(group).back()));
    // Recognisable old values: the undo must bring back exactly these, not zeros or empty fields.
    exec(QStringLiteral("update Teilnehmer set Wertung=5, Platz=7"));
    EXPECT_THROW(dm().procAuswertung(group), SqlError);
    EXPECT_DOUBLE_EQ(score(fine), 5.0);
    EXPECT_EQ(place(fine), 7);
    // The flags on the marks belong to the same transaction as scores and places, so none may
    // remain set.
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from Wertung where gewertet")).toInt(), 0);
    EXPECT_FALSE(dm().Db.inTransaction());

    // With the judge assigned again, the same objects evaluate the group.
    exec(QStringLiteral("insert into Gruppe_Richter (Gruppe_id, Richter_id, Nr) values (%1, %2, 8)")
             .arg(group)
             .arg(judgesOf(group).back()));
    dm().procAuswertung(group);
    // With eight judges all marks count: 2 rounds of 8 marks at 8.0 make 128. The other
    // participant has only seven marks in one round and comes second.
    EXPECT_DOUBLE_EQ(score(broken), 128.0);
    EXPECT_EQ(place(broken), 1);
    EXPECT_EQ(place(fine), 2);
}
