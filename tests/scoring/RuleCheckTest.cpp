// Cases worked out by hand from the scoring rules, beyond the examples the other tests take over.

#include "ScoringFixture.h"
#include "data/u_dm.h"
#include "platform/sql/Statement.h"
#include "scoring/SevenJudgeRule.h"
#include "scoring/TieBreak.h"

#include <algorithm>
#include <map>
#include <tuple>

namespace {

struct MarksCase {
    const char* name;
    std::vector<std::vector<double>> rounds;  // per round, one mark per judge in judge order
    double score;
    std::vector<double> notCounting;  // ascending
};

// Seven judges, one round. Marks fill the slots in ascending order, missing ones are 0.0 slots after
// the highest real mark; slots 0 and 6 are dropped, then slot 1 or 5 by the distances of their marks
// from the five-mark mean (ten decimals), ties moved by 0.01 towards the seven-mark average.
const MarksCase kSevenCases[] = {
    // mean 8.5 equals the average exactly (all halves): moves up, slot 1 goes
    {"symmetric marks", {{7.0, 7.5, 8.0, 8.5, 9.0, 9.5, 10.0}}, 35.0, {7.0, 7.5, 10.0}},
    {"equal distances, mean above the average",
     {{5.0, 8.0, 8.5, 9.0, 9.5, 10.0, 10.0}},
     35.0,
     {5.0, 10.0, 10.0}},
    // the mean moves to 8.99: dLow -0.01, dHigh 0.01, slot 5 goes
    {"five equal middle marks, low outlier", {{8.0, 9.0, 9.0, 9.0, 9.0, 9.0, 9.2}}, 36.0, {8.0, 9.0, 9.2}},
    // 8.3-8.1 and 8.5-8.3 differ in binary; at ten decimals both are 0.2
    {"distances equal after rounding, mean above the average",
     {{5.0, 8.1, 8.2, 8.3, 8.4, 8.5, 9.0}},
     33.0,
     {5.0, 8.5, 9.0}},
    {"distances equal after rounding, mean below the average",
     {{8.0, 8.1, 8.2, 8.3, 8.4, 8.5, 10.0}},
     33.4,
     {8.0, 8.1, 10.0}},
    // 58.1 / 7 is 8.3 on paper, but the binary sum divided by 7, unrounded, lies below the mean 8.3:
    // the mean moves down and slot 5 goes
    {"average equal on paper, below in binary", {{7.3, 8.1, 8.2, 8.3, 8.4, 8.5, 9.3}}, 33.0, {7.3, 8.5, 9.3}},
    {"equal marks on both sides", {{9.5, 8.5, 9.0, 9.5, 9.0, 8.5, 9.0}}, 36.5, {8.5, 8.5, 9.5}},
    // slots 7.0 8.0 8.0 9.0 9.5 0 0: mean 6.9, dLow -1.1 > dHigh -6.9, slot 1 goes
    {"five marks", {{9.5, 8.0, 7.0, 9.0, 8.0}}, 26.5, {7.0, 8.0}},
    // the highest real mark sits in slot 5 and goes; slot 6 is an empty 0.0
    {"six marks", {{10.0, 8.0, 9.0, 8.5, 9.5, 9.0}}, 36.0, {8.0, 10.0}},
    // slots 9 0 0 0 0 0 0: mean 0, equal distances, average 9/7 above: the mean moves up, slot 1 goes
    {"one mark", {{9.0}}, 0.0, {9.0}},
    // a negative mark sorts first; slots -2 9 0 0 0 0 0: dLow -7.2, dHigh -1.8
    {"a negative mark", {{9.0, -2.0}}, 9.0, {-2.0}},
    // judge totals 17.0 17.1 18.5 18.5 15.0 19.5 18.0: slots 15 | 17 17.1 18 18.5 18.5 | 19.5, mean 17.82,
    // dLow 0.82 > dHigh 0.68: judge 1 goes with both marks
    {"two rounds: judge totals",
     {{8.0, 8.5, 9.0, 9.5, 7.0, 10.0, 9.0}, {9.0, 8.6, 9.5, 9.0, 8.0, 9.5, 9.0}},
     72.1,
     {7.0, 8.0, 8.0, 9.0, 9.5, 10.0}},
    // six marks of three judges: totals 16 (judge 3) 17 19 fill slots 0 to 2, slot 5 is an empty 0.0
    // and goes; marks one by one would drop 7.0, 8.0 and an empty slot and score 37.0
    {"two rounds, three judges with marks", {{8.0, 9.5, 7.0}, {9.0, 9.5, 9.0}}, 36.0, {7.0, 9.0}},
};

// Six judges: each judge's marks of all rounds are added; the judges with the lowest and the highest
// total are dropped with all their marks; fewer than three judges with marks score 0.
const MarksCase kSixCases[] = {
    // totals 17.0 19.0 16.5 18.0 17.0 18.5: judges 3 and 2 go, although 7.0 and 10.0 are the extreme marks
    {"two rounds: judge totals",
     {{8.0, 9.5, 8.5, 9.0, 10.0, 9.0}, {9.0, 9.5, 8.0, 9.0, 7.0, 9.5}},
     70.5,
     {8.0, 8.5, 9.5, 9.5}},
    {"five judges with marks", {{8.0, 10.0, 9.0, 8.5, 9.5}}, 27.0, {8.0, 10.0}},
    {"two judges with marks", {{9.0, 8.0}}, 0.0, {8.0, 9.0}},
    {"one judge with marks", {{9.0}}, 0.0, {9.0}},
    {"no marks", {}, 0.0, {}},
    {"a negative mark", {{8.0, -1.0, 8.5, 9.0, 9.5, 10.0}}, 35.0, {-1.0, 10.0}},
};

struct MethodCase {
    const char* name;
    int judges;
    const char* method;
    std::vector<std::vector<double>> rounds;
    double score, total;
};

// Any other number of judges: the sum of all marks for exactly "Summe", otherwise their average over
// all judges and rounds rounded to one decimal; the total is always the plain sum. The event's own
// judge count (7 here) plays no part.
const MethodCase kMethodCases[] = {
    {"sum", 3, "Summe", {{8.0, 8.4, 9.0}}, 25.4, 25.4},
    {"average, rounded", 3, "Durchschnitt", {{8.0, 8.4, 9.0}}, 8.5, 25.4},
    {"the method is case-sensitive", 3, "summe", {{8.0, 8.4, 9.0}}, 8.5, 25.4},
    {"an empty method averages", 3, "", {{8.0, 8.4, 9.0}}, 8.5, 25.4},
    {"average over all rounds", 3, "Durchschnitt", {{8.0, 8.4, 9.0}, {7.0, 7.5, 9.9}}, 8.3, 49.8},
    {"five judges", 5, "Summe", {{8.0, 8.0, 8.0, 8.0, 9.0}}, 41.0, 41.0},
    {"eight judges", 8, "Summe", {{8.0, 8.0, 8.0, 8.0, 8.0, 8.0, 8.0, 10.0}}, 66.0, 66.0},
    {"no marks", 3, "Durchschnitt", {}, 0.0, 0.0},
};

// A participant of a group by stored results: name, score, total and tie-break value (empty: none).
struct Result {
    char name;
    double score, total;
    QVariant tieBreak = {};
};

}  // namespace

class RuleCheckTest : public ScoringTest {
  protected:
    std::map<char, int> ids;

    int addMarkedParticipant(int group, const std::vector<std::vector<double>>& rounds) {
        const int participant = addParticipant(group);
        for (size_t r = 0; r < rounds.size(); ++r) addMarks(group, participant, rounds[r], int(r) + 1);
        return participant;
    }
    // Every flag empty, so that both the counting and the struck-out marks must be written.
    void clearFlags(const QString& table, const QString& key, int id) {
        exec(QStringLiteral("update %1 set gewertet=NULL where %2=%3").arg(table, key).arg(id));
    }
    int counting(const QString& table, const QString& key, int id) {
        return scalar(
                   QStringLiteral("select count(*) from %1 where %2=%3 and gewertet").arg(table, key).arg(id))
            .toInt();
    }
    int addResults(const std::vector<Result>& results, int judges = 7, int event = 0) {
        const int group = addGroup(event ? event : addEvent(), judges);
        ids.clear();
        for (const Result& r : results) ids[r.name] = addResult(group, r.score, r.total, r.tieBreak);
        return group;
    }
    // "A1 B2 C2": every named participant with its stored place.
    std::string places() {
        std::string text;
        for (const auto& [name, id] : ids)
            text += (text.empty() ? "" : " ") + std::string(1, name) + std::to_string(place(id));
        return text;
    }
    // The names of the participants with AnzeigeAlle set.
    std::string marked() {
        std::string text;
        for (const auto& [name, id] : ids)
            if (scalar(QStringLiteral("select AnzeigeAlle from Teilnehmer where id=%1").arg(id)).toBool())
                text += name;
        return text;
    }
    QVariant tieBreakValue(char name) {
        return scalar(QStringLiteral("select Rittern from Teilnehmer where id=%1").arg(ids.at(name)));
    }
};

TEST_F(RuleCheckTest, SevenJudgeRuleFlagsEverySlot) {
    const int group = addGroup(addEvent(), 7, 2);
    for (const MarksCase& c : kSevenCases) {
        SCOPED_TRACE(c.name);
        const int participant = addMarkedParticipant(group, c.rounds);
        clearFlags("Wertung", "Teilnehmer_id", participant);
        EXPECT_DOUBLE_EQ(dm().funcPunkteWertung7(participant, false), c.score);
        EXPECT_EQ(notCounting("Wertung", "Teilnehmer_id", participant), c.notCounting);
        const int marks = int(c.rounds.size() * c.rounds.front().size());
        EXPECT_EQ(counting("Wertung", "Teilnehmer_id", participant), marks - int(c.notCounting.size()));
    }
}

TEST_F(RuleCheckTest, SevenJudgeRuleAddsADuplicateMarkRowIntoItsJudgesTotal) {
    // Judge totals 10.0 (8.0 + 2.0) 8.5 9.0 9.0 9.5 9.5 10.0: mean of the middle five 9.4, a judge with
    // 10.0 in slot 5 goes; both judges with 10.0 are dropped, whichever order they come in.
    const int group = addGroup(addEvent(), 7);
    const int participant = addMarkedParticipant(group, {{8.0, 8.5, 9.0, 9.0, 9.5, 9.5, 10.0}});
    addMarks(group, participant, {2.0});
    EXPECT_DOUBLE_EQ(dm().funcPunkteWertung7(participant, false), 37.0);
    EXPECT_EQ(notCounting("Wertung", "Teilnehmer_id", participant),
              std::vector<double>({2.0, 8.0, 8.5, 10.0}));
}

TEST_F(RuleCheckTest, SixJudgeRuleDropsTheJudgesWithTheLowestAndHighestTotal) {
    const int group = addGroup(addEvent(), 6, 2);
    for (const MarksCase& c : kSixCases) {
        SCOPED_TRACE(c.name);
        const int participant = addMarkedParticipant(group, c.rounds);
        EXPECT_DOUBLE_EQ(dm().funcPunkteWertung6(participant, false), c.score);
        EXPECT_EQ(notCounting("Wertung", "Teilnehmer_id", participant), c.notCounting);
        const int marks = c.rounds.empty() ? 0 : int(c.rounds.size() * c.rounds.front().size());
        EXPECT_EQ(counting("Wertung", "Teilnehmer_id", participant), marks - int(c.notCounting.size()));
    }
}

TEST_F(RuleCheckTest, OtherJudgeCountsScoreBySumOrRoundedAverageAndLeaveTheFlags) {
    for (const MethodCase& c : kMethodCases) {
        SCOPED_TRACE(c.name);
        const int event = addEvent(c.method);
        exec(QStringLiteral("update Veranstaltung set AnzRichter=7 where id=%1").arg(event));
        selectEvent(event);
        const int group = addGroup(event, c.judges, 2);
        const int participant = addMarkedParticipant(group, c.rounds);
        exec(QStringLiteral("update Wertung set gewertet=True where Teilnehmer_id=%1 and Richter_id=%2")
                 .arg(participant)
                 .arg(judgesOf(group).front()));
        dm().procAuswertung(group);
        EXPECT_EQ(score(participant), c.score);
        EXPECT_EQ(real(QStringLiteral("select WertungAlle from Teilnehmer where id=%1").arg(participant)),
                  c.total);
        EXPECT_EQ(counting("Wertung", "Teilnehmer_id", participant),
                  c.rounds.empty() ? 0 : int(c.rounds.size()));
        EXPECT_EQ(place(participant), 1);
    }
}

TEST_F(RuleCheckTest, EvaluationStoresScoresAndTotalsAndPlacesTheGroup) {
    // Seven judges: A 37.0 and B 36.5 (8.5 9.0 9.5 9.5 count), both 63.5 in total; C, withdrawn with
    // marks of 0, shares the last place with D, who has no marks at all.
    const int group = addGroup(addEvent(), 7);
    ids['A'] = addMarkedParticipant(group, {{8.0, 8.5, 9.0, 9.0, 9.5, 9.5, 10.0}});
    ids['B'] = addMarkedParticipant(group, {{8.5, 8.5, 8.5, 9.0, 9.5, 9.5, 10.0}});
    ids['C'] = addParticipant(group, 0, QStringLiteral("NULL"), true);
    addMarks(group, ids['C'], {0, 0, 0, 0, 0, 0, 0});
    ids['D'] = addParticipant(group);
    dm().procAuswertung(group);
    EXPECT_EQ(score(ids['A']), 37.0);
    EXPECT_EQ(score(ids['B']), 36.5);
    EXPECT_EQ(real(QStringLiteral("select WertungAlle from Teilnehmer where id=%1").arg(ids['B'])), 63.5);
    EXPECT_EQ(score(ids['C']), 0.0);
    EXPECT_EQ(places(), "A1 B2 C3 D3");
    EXPECT_EQ(marked(), "CD");
}

TEST_F(RuleCheckTest, EqualMarksInAnotherOrderTieExactly) {
    // Added in entry order, 7.4 + 8.8 + 9.7 + 9.5 is 35.400000000000006 and the reverse 35.4 in binary;
    // stored with fifteen significant digits both are 35.4 and share the place.
    const int event = addEvent();
    selectEvent(event);
    const int group = addGroup(event, 4);
    ids['A'] = addMarkedParticipant(group, {{7.4, 8.8, 9.7, 9.5}});
    ids['B'] = addMarkedParticipant(group, {{9.5, 9.7, 8.8, 7.4}});
    dm().procAuswertung(group);
    EXPECT_EQ(score(ids['A']), 35.4);
    EXPECT_EQ(score(ids['B']), 35.4);
    EXPECT_EQ(places(), "A1 B1");
}

TEST_F(RuleCheckTest, AFailingEvaluationOrTieBreakStepChangesNothing) {
    const int group = addGroup(addEvent(), 7);
    ids['A'] = addMarkedParticipant(group, {{8.0, 8.5, 9.0, 9.0, 9.5, 9.5, 10.0}});
    ids['B'] = addMarkedParticipant(group, {{9.0, 9.5, 9.0, 9.0, 9.0, 9.0, 9.0}});
    // A ranks first: its score, its flags and its place are written before B's place is refused.
    refuseWrites(QStringLiteral("update of Platz on Teilnehmer"), QStringLiteral("new.id=%1").arg(ids['B']));
    EXPECT_ANY_THROW(dm().procAuswertung(group));
    allowWrites();
    EXPECT_TRUE(scalar(QStringLiteral("select Wertung from Teilnehmer where id=%1").arg(ids['A'])).isNull());
    EXPECT_TRUE(scalar(QStringLiteral("select Platz from Teilnehmer where id=%1").arg(ids['A'])).isNull());
    EXPECT_EQ(counting("Wertung", "Teilnehmer_id", ids['A']), 0);

    // The second carried entry's mark rows are refused: neither new entry stays.
    addEntry(ids['A'], 1, 1, 20.0);
    addEntry(ids['B'], 1, 1, 20.0);
    refuseWrites(QStringLiteral("insert on Rittern"),
                 QStringLiteral("(select count(*) from Teilnehmer_Rittern where Wiederholung=2)>1"));
    EXPECT_ANY_THROW(TieBreak(dm()).decideRepetition(group, 1, 1, 3));
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from Teilnehmer_Rittern where Wiederholung=2")).toInt(),
              0);
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from Rittern")).toInt(), 0);
}

namespace {

struct PlacementCase {
    const char* name;
    int judges;
    std::vector<Result> results;
    std::string places;
    std::string marked;  // AnzeigeAlle set
};

// Ranking by score, total, tie-break value (empty ranks as 0), all descending; equal triples share a
// place and the next place is the position (1, 2, 2, 4). With six or seven judges, every participant
// whose score equals the one before it is marked together with that one.
const PlacementCase kPlacementCases[] = {
    {"shared place, then a score tie settled by the total",
     7,
     {{'A', 36, 60}, {'B', 35, 61}, {'C', 35, 61}, {'D', 35, 60}, {'E', 34, 70}},
     "A1 B2 C2 D4 E5",
     "BCD"},
    {"three share place 2",
     6,
     {{'A', 9, 20}, {'B', 8, 20}, {'C', 8, 20}, {'D', 8, 20}, {'E', 7, 30}},
     "A1 B2 C2 D2 E5",
     "BCD"},
    {"an empty tie-break value ranks as 0",
     6,
     {{'A', 30, 60}, {'B', 30, 60, 0.0}, {'C', 30, 60, 2.0}},
     "A2 B2 C1",
     "ABC"},
    {"the tie-break value is the third key",
     7,
     {{'A', 30, 60, 5.0}, {'B', 30, 60, 7.0}, {'C', 30, 60, 7.0}, {'D', 30, 61, 0.0}},
     "A4 B2 C2 D1",
     "ABCD"},
    {"nobody marked with three judges",
     3,
     {{'A', 30, 60}, {'B', 30, 59}, {'C', 30, 59}, {'D', 29, 70}},
     "A1 B2 C2 D4",
     ""},
    {"all without marks", 7, {{'A', 0, 0}, {'B', 0, 0}, {'C', 0, 0}}, "A1 B1 C1", "ABC"},
    {"a single participant", 7, {{'A', 30, 60}}, "A1", ""},
};

}  // namespace

TEST_F(RuleCheckTest, PlacesShareInCompetitionRankingAndMarkEqualScores) {
    for (const PlacementCase& c : kPlacementCases) {
        SCOPED_TRACE(c.name);
        const int group = addResults(c.results, c.judges);
        exec(QStringLiteral("update Teilnehmer set AnzeigeAlle=True where Gruppe_id=%1").arg(group));
        dm().procPlaetzeEintragen(1, group);
        EXPECT_EQ(places(), c.places);
        EXPECT_EQ(marked(), c.marked);
    }
}

TEST_F(RuleCheckTest, PlacesAreWrittenOnlyFromTheGivenPlaceOn) {
    // Computed places A1 B2 C2 D4 E5; the stored 9s below the given place stay, the marks are set anyway.
    const struct {
        int abPlatz;
        std::string places;
    } cases[] = {{1, "A1 B2 C2 D4 E5"}, {3, "A9 B9 C9 D4 E5"}, {5, "A9 B9 C9 D9 E5"}, {6, "A9 B9 C9 D9 E9"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.abPlatz);
        const int group =
            addResults({{'A', 30, 60}, {'B', 29, 58}, {'C', 29, 58}, {'D', 27, 50}, {'E', 26, 50}});
        exec(QStringLiteral("update Teilnehmer set Platz=9 where Gruppe_id=%1").arg(group));
        dm().procPlaetzeEintragen(c.abPlatz, group);
        EXPECT_EQ(places(), c.places);
        EXPECT_EQ(marked(), "BC");
    }
}

TEST_F(RuleCheckTest, ParticipantsLeftEqualByATieBreakAreOrderedByTheirTieBreakTotals) {
    // A, B, C danced off place 1 with equal results: their tie-break totals order them at once, and
    // their tie-break values stay. G and H are equal in result and total too: they share place 4 and
    // get their totals as tie-break values. D and E share place 6 without any tie-break entry; F has an
    // entry but its own place.
    const int group = addResults({{'A', 30, 60, 5.0},
                                  {'B', 30, 60, 5.0},
                                  {'C', 30, 60, 5.0},
                                  {'D', 20, 40},
                                  {'E', 20, 40},
                                  {'F', 10, 20, 3.0},
                                  {'G', 25, 50, 4.0},
                                  {'H', 25, 50, 4.0}});
    addEntry(ids['A'], 1, 1, 5.0, 40.0);
    addEntry(ids['B'], 1, 1, 5.0, 42.0);
    addEntry(ids['C'], 1, 1, 5.0, 41.0);
    addEntry(ids['F'], 8, 1, 3.0, 30.0);
    addEntry(ids['G'], 4, 1, 4.0, 35.0);
    addEntry(ids['H'], 4, 1, 4.0, 35.0);
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        dm().procPlaetzeEintragen(1, group);
        EXPECT_EQ(places(), "A3 B1 C2 D6 E6 F8 G4 H4");
        EXPECT_EQ(tieBreakValue('A'), 5.0);
        EXPECT_EQ(tieBreakValue('B'), 5.0);
        EXPECT_EQ(tieBreakValue('C'), 5.0);
        EXPECT_TRUE(tieBreakValue('D').isNull());
        EXPECT_TRUE(tieBreakValue('E').isNull());
        EXPECT_EQ(tieBreakValue('F'), 3.0);
        EXPECT_EQ(tieBreakValue('G'), 35.0);
        EXPECT_EQ(tieBreakValue('H'), 35.0);
    }
}

namespace {

struct AnalysisCase {
    int n;
    std::vector<Result> results;  // best first
    std::string provisional;
    int completedFrom;
    std::string places;
    std::vector<int> danceOff;
};

// Candidates: the first N and all with the N-th one's score. Runs of neighbours equal in score and total
// share the place counter c, which moves on while the position is below N; a lone candidate at the head
// leaves the list and the position restarts at 0. A last candidate differing in score and total leaves;
// the rest is written and places are completed from c + 1. Then every place up to N held twice is danced off.
const AnalysisCase kAnalysisCases[] = {
    {3,
     {{'A', 30, 60}, {'B', 29, 58}, {'C', 28, 55}, {'D', 28, 55}, {'E', 28, 55}, {'F', 20, 40}},
     "C3 D3 E3",
     4,
     "A1 B2 C3 D3 E3 F6",
     {3}},
    {3,
     {{'A', 30, 60}, {'B', 30, 60}, {'C', 29, 58}, {'D', 28, 55}, {'E', 28, 55}},
     "A1 B1",
     3,
     "A1 B1 C3 D4 E4",
     {1}},
    // C differs from B in its total only: it stays with place 1 until the completion gives it 3
    {2, {{'A', 30, 60}, {'B', 30, 60}, {'C', 30, 59}}, "A1 B1 C1", 2, "A1 B1 C3", {1}},
    // after A leaves the head, the position restarts: B and C get place 1 and the completion corrects them
    {1, {{'A', 30, 60}, {'B', 30, 59}, {'C', 30, 59}}, "B1 C1", 2, "A1 B2 C2", {}},
    {4,
     {{'A', 30, 60}, {'B', 29, 58}, {'C', 29, 58}, {'D', 28, 50}, {'E', 27, 49}, {'F', 27, 49}},
     "B2 C2",
     5,
     "A1 B2 C2 D4 E5 F5",
     {2}},
    {5, {{'A', 30, 60}, {'B', 30, 60}, {'C', 29, 58}}, "A1 B1", 4, "A1 B1 C3", {1}},
    {3,
     {{'A', 30, 60}, {'B', 30, 60}, {'C', 30, 60}, {'D', 30, 60}, {'E', 30, 60}},
     "A1 B1 C1 D1 E1",
     2,
     "A1 B1 C1 D1 E1",
     {1}},
    {3, {{'A', 30, 60}, {'B', 30, 59}, {'C', 30, 59}, {'D', 29, 50}}, "B2 C2", 4, "A1 B2 C2 D4", {2}},
};

}  // namespace

TEST_F(RuleCheckTest, TieBreakAnalysisFindsThePlacesToDanceOff) {
    for (const AnalysisCase& c : kAnalysisCases) {
        SCOPED_TRACE(c.places);
        const int group = addResults(c.results);
        dm().procPlaetzeEintragen(1, group);
        const TieBreakAnalysis analysis = TieBreak(dm()).analyse(group, c.n);
        std::string provisional;
        for (const TieBreakCandidate& p : analysis.provisional)
            for (const auto& [name, id] : ids)
                if (id == p.participantId)
                    provisional +=
                        (provisional.empty() ? "" : " ") + std::string(1, name) + std::to_string(p.place);
        EXPECT_EQ(provisional, c.provisional);
        EXPECT_EQ(analysis.completedFrom, c.completedFrom);
        EXPECT_EQ(places(), c.places);
        EXPECT_EQ(analysis.places, c.danceOff);
    }
}

TEST_F(RuleCheckTest, TieBreakAnalysisWithoutTiesListsEarlierPlacesOnce) {
    const int group = addResults({{'A', 30, 60}, {'B', 29, 58}, {'C', 28, 55}, {'D', 27, 50}});
    dm().procPlaetzeEintragen(1, group);
    addEntry(ids['C'], 3, 1, 20.0);
    addEntry(ids['D'], 3, 1, 19.0);
    addEntry(ids['A'], 1, 1, 21.0);
    addEntry(ids['B'], 1, 1, 20.0);
    addEntry(ids['A'], 1, 2, 22.0);
    const TieBreakAnalysis analysis = TieBreak(dm()).analyse(group, 3);
    EXPECT_EQ(analysis.places, std::vector<int>({1, 3}));
    EXPECT_TRUE(analysis.placesFromEarlierEntries);
    EXPECT_EQ(places(), "A1 B2 C3 D4");
}

TEST_F(RuleCheckTest, TieBreakEntryResultFollowsTheGroupsRule) {
    const struct {
        const char* name;
        int judges;
        const char* method;
        std::vector<std::vector<QVariant>> rounds;
        double result, total;
    } cases[] = {
        {"seven judges", 7, "Summe", {{8.0, 8.5, 9.0, 9.0, 9.5, 9.5, 10.0}}, 37.0, 63.5},
        // judge totals as in the seven-judge example with two rounds
        {"seven judges, two rounds",
         7,
         "Summe",
         {{8.0, 8.5, 9.0, 9.5, 7.0, 10.0, 9.0}, {9.0, 8.6, 9.5, 9.0, 8.0, 9.5, 9.0}},
         72.1,
         123.6},
        {"six judges, an empty mark is the lowest",
         6,
         "Summe",
         {{QVariant(), 8.5, 9.0, 9.0, 9.5, 10.0}},
         36.0,
         46.0},
        {"three judges, sum without the empty mark", 3, "Summe", {{8.0, QVariant(), 9.0}}, 17.0, 17.0},
        // the rounded average is both the result and the total
        {"three judges, average of the marks given", 3, "Durchschnitt", {{8.0, QVariant(), 8.4}}, 8.2, 8.2},
        {"three judges, all empty", 3, "Durchschnitt", {{QVariant(), QVariant(), QVariant()}}, 0.0, 0.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const int event = addEvent(c.method);
        selectEvent(event);
        const int group = addGroup(event, c.judges, 2);
        const int entry = addEntry(addParticipant(group), 1, 1);
        for (size_t r = 0; r < c.rounds.size(); ++r) addEntryMarks(group, entry, c.rounds[r], int(r) + 1);
        dm().procAuswertenRittern(entry);
        EXPECT_EQ(real(QStringLiteral("select Wertung from Teilnehmer_Rittern where id=%1").arg(entry)),
                  c.result);
        EXPECT_EQ(real(QStringLiteral("select WertungAlle from Teilnehmer_Rittern where id=%1").arg(entry)),
                  c.total);
    }
}

namespace {

struct RepetitionCase {
    const char* name;
    int n, place, repetition;
    std::vector<double> results;  // of the latest repetition's entries, in start-number order
    bool repeat;
    std::vector<int> carried;  // start numbers
};

// Results above 0, best first, compared at one decimal: below N any row equal to the one before it (the
// first to 0.0), from N on the first two. The carry starts at the first exactly equal pair ending before
// the last entry (else the last-but-one) and takes the exactly equal run from there plus the one after it.
const RepetitionCase kRepetitionCases[] = {
    {"below N, a tie further down", 3, 1, 1, {21.0, 20.0, 19.0, 19.0, 18.0}, true, {3, 4}},
    {"at N, a tie behind the leaders", 3, 3, 1, {20.0, 19.0, 19.0}, false, {}},
    {"beyond N, equal leaders", 2, 3, 1, {20.0, 20.0}, true, {1, 2}},
    // equal at one decimal: a repetition, but nothing is exactly equal, so only the last-but-one dances
    {"at N, equal at one decimal", 3, 3, 1, {20.04, 19.96}, true, {1}},
    {"below N, equal at one decimal", 3, 1, 1, {20.0, 19.96, 18.0}, true, {2}},
    // an entry with result 0 stays out of the decision but is carried behind an equal pair
    {"below N, equal leaders and an entry without result", 3, 2, 1, {20.0, 0.0, 20.0}, true, {1, 3}},
    {"below N, one result", 3, 2, 1, {20.0, 0.0}, false, {}},
    {"below N, a first result that shows as 0.0", 3, 1, 1, {0.04}, true, {1}},
    {"only the latest repetition counts", 3, 3, 2, {21.0, 20.0}, false, {}},
};

}  // namespace

TEST_F(RuleCheckTest, RepetitionDecisionAndCarry) {
    for (const RepetitionCase& c : kRepetitionCases) {
        SCOPED_TRACE(c.name);
        const int group = addGroup(addEvent(QStringLiteral("Summe"), c.n), 3, 2);
        std::vector<int> participants;
        for (size_t i = 0; i < c.results.size(); ++i) {
            participants.push_back(addParticipant(group, int(i) + 1));
            addEntry(participants.back(), c.place, c.repetition, c.results[i]);
            if (c.repetition > 1)
                addEntry(participants.back(), c.place, c.repetition - 1, 22.0);
            addEntry(participants.back(), c.place + 1, c.repetition, 20.0);  // another place: no part in it
        }
        const RepetitionDecision decision =
            TieBreak(dm()).decideRepetition(group, c.place, c.repetition, c.n);
        EXPECT_EQ(decision.repeat, c.repeat);
        std::vector<int> carried;
        Statement created(dm().Db,
                          QStringLiteral("select t.Nr, r.Platz, r.id from Teilnehmer_Rittern r, "
                                         "Teilnehmer t where r.Teilnehmer_id=t.id and t.Gruppe_id=%1 "
                                         "and r.Wiederholung=%2 order by t.Nr")
                              .arg(group)
                              .arg(c.repetition + 1));
        while (created.step()) {
            carried.push_back(created.value(0).toInt());
            EXPECT_EQ(created.value(1).toInt(), c.place);
            const int entry = created.value(2).toInt();
            EXPECT_EQ(scalar(QStringLiteral("select count(*) from Rittern where Teilnehmer_Rittern_id=%1 and "
                                            "Wertung is null and gewertet is null")
                                 .arg(entry))
                          .toInt(),
                      6);
            EXPECT_EQ(scalar(QStringLiteral("select count(distinct Durchgang) from Rittern where "
                                            "Teilnehmer_Rittern_id=%1")
                                 .arg(entry))
                          .toInt(),
                      2);
        }
        EXPECT_EQ(carried, c.carried);
    }
}

TEST_F(RuleCheckTest, TieBreakValuesAddOrAverageTheResultsOfThePlace) {
    for (const char* method : {"Summe", "Durchschnitt"}) {
        SCOPED_TRACE(method);
        const int event = addEvent(method);
        selectEvent(event);
        const int group =
            addResults({{'A', 30, 60}, {'B', 30, 60}, {'C', 30, 60}, {'D', 30, 60, 3.0}}, 3, event);
        addEntry(ids['A'], 2, 1, 20.0);
        addEntry(ids['A'], 2, 2, 21.0);
        addEntry(ids['A'], 2, 3, 21.5);
        addEntry(ids['A'], 1, 1, 15.0);  // another place
        addEntry(ids['B'], 2, 1, 20.0);
        addEntry(ids['C'], 1, 1, 15.0);
        addEntry(ids['D'], 2, 1);  // no result
        TieBreak(dm()).storeTieBreakValues(group, 2);
        EXPECT_EQ(tieBreakValue('A'), QStringLiteral("Summe") == method ? 62.5 : 20.8);
        EXPECT_EQ(tieBreakValue('B'), 20.0);
        EXPECT_TRUE(tieBreakValue('C').isNull());
        EXPECT_EQ(tieBreakValue('D'), 3.0);
    }
}

TEST_F(RuleCheckTest, MedalTableCountsPlacesOfAllGroupsWithoutAnOrganisingClub) {
    const int x = addClub("X"), y = addClub("Y"), z = addClub("Z"), q = addClub("Q");
    const auto sx = QString::number(x), sy = QString::number(y), sz = QString::number(z),
               sq = QString::number(q);
    const int event = addEvent();  // no organising club
    const int first = addGroup(event, 3), second = addGroup(event, 3);
    const std::vector<std::tuple<int, QString, int, bool>> placed = {
        {first, sx, 1, false},    {first, sy, 2, false},  {first, sy, 2, false},
        {first, sz, 4, false},    {second, sx, 3, false}, {second, sz, 1, false},
        {second, "-1", 2, false}, {second, sx, 3, true},  {second, "NULL", 1, false},
    };
    for (const auto& [group, club, platz, withdrawn] : placed)
        exec(QStringLiteral("update Teilnehmer set Platz=%1 where id=%2")
                 .arg(platz)
                 .arg(addParticipant(group, 0, club, withdrawn)));
    addParticipant(second, 0, sq);  // not placed yet
    const int otherEvent = addEvent();
    exec(QStringLiteral("update Teilnehmer set Platz=1 where id=%1")
             .arg(addParticipant(addGroup(otherEvent, 3), 0, sx)));
    selectEvent(otherEvent);
    dm().procMedallienspiegel();
    selectEvent(event);
    dm().procMedallienspiegel();

    std::map<int, std::vector<int>> rows;
    Statement table(dm().Db, QStringLiteral("select Verein_id, Platz1, Platz2, Platz3, Anzahl, Punkte, "
                                            "Veranstaltung_id from tmpMedallienspiegel"));
    while (table.step()) {
        EXPECT_EQ(table.value(6).toInt(), event);
        rows[table.value(0).toInt()] = {table.value(1).toInt(), table.value(2).toInt(),
                                        table.value(3).toInt(), table.value(4).toInt(),
                                        table.value(5).toInt()};
    }
    const std::map<int, std::vector<int>> expected = {
        {x, {1, 0, 2, 3, 5}}, {y, {0, 2, 0, 2, 4}}, {z, {1, 0, 0, 1, 3}}, {q, {0, 0, 0, 0, 0}}};
    EXPECT_EQ(rows, expected);
}

TEST(RoundTo10Decimals, RoundsHalfAwayFromZero) {
    EXPECT_EQ(roundTo10Decimals(8.12345678904), 8.123456789);
    EXPECT_EQ(roundTo10Decimals(8.12345678906), 8.1234567891);
    EXPECT_EQ(roundTo10Decimals(-8.12345678906), -8.1234567891);
    EXPECT_EQ(roundTo10Decimals(0.00000000005), 0.0000000001);
    EXPECT_EQ(roundTo10Decimals(-0.00000000005), -0.0000000001);
    EXPECT_EQ(roundTo10Decimals(0.20000000000000107), 0.2);
}
