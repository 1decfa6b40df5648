/*
 * Tests the way from a tie to decided places: the analysis finds the places to dance off, the
 * entries are evaluated, a repetition is decided on, and the tie-break values settle the order.
 * Most tests write results straight into the rows, so each step is checked apart from the others;
 * the last one runs the whole sequence from the judges' marks. Two tables of cases hold the rules
 * for analysis and repetition. Their cases share one database, so each builds its own group and
 * compares counts with those taken before.
 */
#include "ScoringFixture.h"
#include "data/u_dm.h"
#include "scoring/TieBreak.h"

#include <map>

namespace {

struct Dancer {
    char name;
    double score, total;
};

// One group before the analysis and what it must report and write. Two dancers are tied when both
// score and total are equal.
struct AnalysisCase {
    // The last place decided by dance-off: a tie for place 3 is listed when n is 3, but not when
    // it is 2.
    int n;
    std::vector<Dancer> dancers;  // best first
    std::string provisional;      // "B2 C2": the provisional places written
    // The first position whose place is written anew after the provisional ones; 0 when there was
    // nothing to write.
    int completedFrom;
    std::string places;  // "A1 B2 C2 D4": every place afterwards
    std::vector<int> danceOff;
};

// In the case with n = 5, provisional places count runs: B and C get 1, D gets 2, E and F get 3.
// Completion from 4 then gives E and F their real place 4 and G place 6, while D lies before it
// and keeps its 2. Places 1 and 4 are danced off, as D is alone. In the case with n = 2, C and D
// come in through B's score of 28 and get place 3, but that lies beyond n, so nothing is danced
// off.
const AnalysisCase kAnalysisCases[] = {
    {3, {{'A', 30, 60}, {'B', 28, 55}, {'C', 28, 55}, {'D', 25, 50}}, "B2 C2", 4, "A1 B2 C2 D4", {2}},
    {3, {{'A', 30, 60}, {'B', 30, 60}, {'C', 28, 55}, {'D', 27, 50}}, "A1 B1", 3, "A1 B1 C3 D4", {1}},
    {3, {{'A', 30, 60}, {'B', 30, 60}, {'C', 30, 60}, {'D', 27, 50}}, "A1 B1 C1", 2, "A1 B1 C1 D4", {1}},
    {3,
     {{'A', 30, 60}, {'B', 30, 60}, {'C', 28, 55}, {'D', 28, 55}},
     "A1 B1 C2 D2",
     3,
     "A1 B1 C3 D3",
     {1, 3}},
    {3, {{'A', 30, 60}, {'B', 28, 56}, {'C', 28, 55}, {'D', 25, 50}}, "", 0, "A1 B2 C3 D4", {}},
    {2, {{'A', 30, 60}, {'B', 28, 56}, {'C', 28, 55}, {'D', 28, 55}}, "C3 D3", 4, "A1 B2 C3 D3", {}},
    {5,
     {{'B', 28, 55}, {'C', 28, 55}, {'D', 26, 50}, {'E', 25, 45}, {'F', 25, 45}, {'G', 20, 40}},
     "B1 C1 D2 E3 F3",
     4,
     "B1 C1 D2 E4 F4 G6",
     {1, 4}},
    {3,
     {{'A', 30, 60}, {'B', 28, 55}, {'C', 26, 50}, {'D', 26, 50}, {'E', 20, 40}},
     "C3 D3",
     5,
     "A1 B2 C3 D3 E5",
     {3}},
    // A tie in the score alone is no candidate run, but takes the next participant in.
    {1, {{'A', 30, 60}, {'B', 30, 59}, {'C', 20, 40}}, "", 0, "A1 B2 C3", {}},
};

}  // namespace

class TieBreakTest : public ScoringTest {
  protected:
    int group = 0;
    // Sorted by name, so placesText lists the dancers alphabetically whatever their places are.
    std::map<char, int> ids;
    std::map<int, char> names;

    // Starts a new event and group on each call and forgets the previous dancers, whose ids would
    // otherwise still appear in placesText. The places written at the end are what a test sees
    // wherever the analysis writes none, as in the cases with no provisional places.
    void addDancers(const std::vector<Dancer>& dancers, int judges = 7) {
        group = addGroup(addEvent(), judges);
        ids.clear();
        names.clear();
        for (const Dancer& d : dancers) {
            ids[d.name] = addResult(group, d.score, d.total);
            names[ids[d.name]] = d.name;
        }
        dm().procPlaetzeEintragen(1, group);  // the evaluation before the tie-break
    }
    std::string placesText() {
        std::string text;
        for (const auto& [name, id] : ids)
            text += (text.empty() ? "" : " ") + std::string(1, name) + std::to_string(place(id));
        return text;
    }
};

TEST_F(TieBreakTest, AnalysisWritesProvisionalPlacesAndListsThePlacesToDanceOff) {
    for (const AnalysisCase& c : kAnalysisCases) {
        SCOPED_TRACE(c.places);
        addDancers(c.dancers);
        const TieBreakAnalysis analysis = TieBreak(dm()).analyse(group, c.n);
        std::string provisional;
        // Joined in the order of the list, so the comparison covers the order of the provisional
        // entries too.
        for (const TieBreakCandidate& p : analysis.provisional)
            provisional += (provisional.empty() ? "" : " ") + std::string(1, names[p.participantId]) +
                           std::to_string(p.place);
        EXPECT_EQ(provisional, c.provisional);
        EXPECT_EQ(analysis.completedFrom, c.completedFrom);
        EXPECT_EQ(placesText(), c.places);
        EXPECT_EQ(analysis.places, c.danceOff);
        // These groups have no tie-break entries, so the places can come only from the tie just
        // found.
        EXPECT_FALSE(analysis.placesFromEarlierEntries);
        EXPECT_FALSE(analysis.noResults);
    }
}

// With n = 2, A and B are in by position, C and D by B's score of 28, and E with 20 stays out.
// Score and total together then split the four into the runs A, B with C, and D.
TEST_F(TieBreakTest, AnalysisReportsCandidatesAndRuns) {
    addDancers({{'A', 30, 60}, {'B', 28, 55}, {'C', 28, 55}, {'D', 28, 50}, {'E', 20, 40}});
    const TieBreakAnalysis analysis = TieBreak(dm()).analyse(group, 2);
    ASSERT_EQ(analysis.candidates.size(), 4u);  // the first two and everyone with B's score
    ASSERT_EQ(analysis.runs.size(), 3u);
    EXPECT_EQ(analysis.runs[0].participantIds, std::vector<int>({ids['A']}));
    EXPECT_EQ(analysis.runs[1].participantIds, std::vector<int>({ids['B'], ids['C']}));
    EXPECT_EQ(analysis.runs[1].place, 2);
    // Position 2 reached N: the place counter stops, and D, differing from C in its total only,
    // stays on the list with place 2 until the completion from place 3 gives it its own.
    EXPECT_EQ(analysis.runs[2].place, 2);
    EXPECT_EQ(analysis.provisional.size(), 3u);
    EXPECT_EQ(analysis.completedFrom, 3);
    // Completion from 3 leaves C on 2, as it is tied with B, and gives D, the fourth in order,
    // place 4.
    EXPECT_EQ(placesText(), "A1 B2 C2 D4 E5");
    EXPECT_EQ(analysis.places, std::vector<int>({2}));
}

// B and C differ in score, so the results alone hold no tie; place 2 can be listed only because of
// the entries.
TEST_F(TieBreakTest, AnalysisOfAGroupDancedOffBeforeListsItsEarlierPlaces) {
    addDancers({{'A', 30, 60}, {'B', 29, 55}, {'C', 28, 55}});
    addEntry(ids['B'], 2, 1, 20.0);
    addEntry(ids['C'], 2, 1, 19.0);
    const TieBreakAnalysis analysis = TieBreak(dm()).analyse(group, 3);
    EXPECT_TRUE(analysis.hasEntries);
    EXPECT_TRUE(analysis.placesFromEarlierEntries);
    EXPECT_EQ(analysis.places, std::vector<int>({2}));
    EXPECT_EQ(placesText(), "A1 B2 C3");
}

// Three ways to end early. Results of zero and a group without participants both count as no
// results, while n of 0 or below does not, although the candidates are empty there too.
TEST_F(TieBreakTest, AnalysisWithoutResultsOrWithoutPlacesToDecideWritesNothing) {
    addDancers({{'A', 0, 0}, {'B', 0, 0}});
    // Clears the places that addDancers has just written, so that any write by the analysis would
    // show.
    exec(QStringLiteral("update Teilnehmer set Platz=NULL"));
    TieBreakAnalysis analysis = TieBreak(dm()).analyse(group, 3);
    EXPECT_TRUE(analysis.noResults);
    EXPECT_TRUE(analysis.candidates.empty());
    EXPECT_TRUE(scalar(QStringLiteral("select Platz from Teilnehmer where id=%1").arg(ids['A'])).isNull());

    EXPECT_TRUE(TieBreak(dm()).analyse(addGroup(addEvent(), 7), 3).noResults);

    addDancers({{'A', 30, 60}, {'B', 30, 60}});
    // Neither of two dancers can be placed fifth, so a 5 that survives proves nothing was written.
    exec(QStringLiteral("update Teilnehmer set Platz=5 where Gruppe_id=%1").arg(group));
    for (int n : {0, -1}) {
        analysis = TieBreak(dm()).analyse(group, n);
        EXPECT_FALSE(analysis.noResults);
        EXPECT_TRUE(analysis.candidates.empty());
        EXPECT_TRUE(analysis.places.empty());
        EXPECT_EQ(placesText(), "A5 B5");
    }
}

// The results come best first, and the positions returned are those that go into the next
// repetition. Only the first run of equal values counts: 20, 20, 18, 18 gives 0 and 1. With no two
// equal, one position is still returned: 1 of three results, 0 of two. The comparison is exact, so
// 20.0 and 19.96 are not a run.
TEST(TieBreakCarry, CarriesTheFirstRunOfEqualResults) {
    const struct {
        std::vector<double> results;
        std::vector<int> carried;
    } cases[] = {
        {{20, 20}, {0, 1}},         {{20, 19, 19}, {1, 2}},
        {{20, 20, 18, 18}, {0, 1}}, {{20, 20, 20}, {0, 1, 2}},
        {{20, 19, 18}, {1}},        {{20}, {0}},
        {{20.0, 19.96}, {0}},       {{}, {}},
    };
    for (const auto& c : cases) EXPECT_EQ(carriedPositions(c.results), c.carried);
    EXPECT_EQ(oneDecimalText(19.96), QStringLiteral("20.0"));
    // As a double, 19.95 lies slightly below its decimal value, so rounding the stored number
    // directly would give 19.9; the text has to round up all the same.
    EXPECT_EQ(oneDecimalText(19.95), QStringLiteral("20.0"));
    EXPECT_EQ(oneDecimalText(19.94), QStringLiteral("19.9"));
}

namespace {

// The entries of one place in repetition 1, and whether they call for a repetition. A null result
// is an entry that has not been evaluated.
struct DecisionCase {
    const char* name;
    int place, n;
    std::vector<QVariant> results;  // of the entries, in start-number order
    bool repeat;
    std::vector<int> carried;  // start numbers (1-based positions above)
};

// With 20.0, 19.5, 19.5 the place matters. Danced for place 3 of 3, only the winner gets a decided
// place, so the tie behind is ignored. Danced for place 2, the next dancer takes place 3, which
// also has to be decided, so numbers 2 and 3 repeat. 19.96 and 20.0 both read 20.0 and cause a
// repetition, yet only number 2 is carried, because carrying compares exact values. A result of
// 0.0 is treated like a missing one.
const DecisionCase kDecisionCases[] = {
    {"last place decided, equal leaders", 3, 3, {20.0, 20.0}, true, {1, 2}},
    {"last place decided, leaders differ", 3, 3, {20.0, 19.5, 19.5}, false, {}},
    {"place below N, equal behind", 2, 3, {20.0, 19.5, 19.5}, true, {2, 3}},
    {"place below N, all differ", 2, 3, {20.0, 19.5, 19.0}, false, {}},
    {"equal at one decimal only", 2, 3, {19.96, 20.0}, true, {2}},
    {"an entry without marks stays out", 2, 3, {20.0, QVariant()}, false, {}},
    {"an entry without marks stays out, place N", 3, 3, {0.0, 20.0}, false, {}},
    {"no results at all", 1, 3, {QVariant(), QVariant()}, false, {}},
    {"no place is decided by tie-break", 1, 0, {20.0, 20.0}, false, {}},
};

}  // namespace

TEST_F(TieBreakTest, RepetitionDecisionComparesOneDecimalAndCarriesExactlyEqualEntries) {
    for (const DecisionCase& c : kDecisionCases) {
        SCOPED_TRACE(c.name);
        // Three judges and two rounds, which is where the six mark rows expected below come from.
        const int group = addGroup(addEvent(), 3, 2);
        std::vector<int> participants;
        for (size_t i = 0; i < c.results.size(); ++i) {
            participants.push_back(addParticipant(group, int(i) + 1));
            addEntry(participants.back(), c.place, 1, c.results[i]);
        }
        // Entries of the earlier cases are still in the table, so only the difference counts.
        const int entriesBefore = scalar(QStringLiteral("select count(*) from Teilnehmer_Rittern")).toInt();
        const RepetitionDecision decision = TieBreak(dm()).decideRepetition(group, c.place, 1, c.n);
        EXPECT_EQ(decision.repeat, c.repeat);
        std::vector<int> carried;
        for (int id : decision.carriedParticipantIds)
            carried.push_back(
                int(std::find(participants.begin(), participants.end(), id) - participants.begin()) + 1);
        EXPECT_EQ(carried, c.carried);
        // One new entry for each dancer carried, and none at all when nothing is repeated.
        EXPECT_EQ(scalar(QStringLiteral("select count(*) from Teilnehmer_Rittern")).toInt() - entriesBefore,
                  int(c.carried.size()));
        for (int entry : decision.newEntryIds) {
            // The new entry belongs to the next repetition of the same place.
            EXPECT_EQ(scalar(QStringLiteral(
                                 "select Wiederholung || '/' || Platz from Teilnehmer_Rittern where id=%1")
                                 .arg(entry))
                          .toString(),
                      QStringLiteral("2/%1").arg(c.place));
            // A mark row per judge and round, empty until entered.
            EXPECT_EQ(scalar(QStringLiteral("select count(*) from Rittern where Teilnehmer_Rittern_id=%1 and "
                                            "Wertung is null and gewertet is null")
                                 .arg(entry))
                          .toInt(),
                      6);
            // Six rows could also belong to a single judge; this adds that three different judges
            // and round 2 occur.
            EXPECT_EQ(scalar(QStringLiteral(
                                 "select count(distinct Richter_id) || '/' || max(Durchgang) from Rittern "
                                 "where Teilnehmer_Rittern_id=%1")
                                 .arg(entry))
                          .toString(),
                      QStringLiteral("3/2"));
        }
    }
}

// The dancer with number 9 is inserted before number 2 and both have 18.0, so insertion order and
// start-number order disagree. The sorted results are 21, 18, 18, of which positions 1 and 2 are
// carried.
TEST_F(TieBreakTest, RepetitionCarriesEqualResultsInStartNumberOrder) {
    const int group = addGroup(addEvent(), 3);
    const int late = addParticipant(group, 9);
    const int early = addParticipant(group, 2);
    const int best = addParticipant(group, 5);
    addEntry(late, 1, 3, 18.0);
    addEntry(early, 1, 3, 18.0);
    addEntry(best, 1, 3, 21.0);
    const RepetitionDecision decision = TieBreak(dm()).decideRepetition(group, 1, 3, 3);
    ASSERT_TRUE(decision.repeat);
    EXPECT_EQ(decision.newRepetition, 4);
    ASSERT_EQ(decision.entries.size(), 3u);
    EXPECT_EQ(decision.entries[0].participantId, best);
    EXPECT_EQ(decision.entries[1].participantId, early);
    EXPECT_EQ(decision.carriedParticipantIds, std::vector<int>({early, late}));
}

// WertungAlle adds up all marks, while Wertung depends on how many judges there are. Of seven, the
// two lowest and the highest drop out: 8.0, 8.5 and 10.0 go, and 9.0 + 9.0 + 9.5 + 9.5 makes 37.0.
TEST_F(ScoringTest, TieBreakEntryResultFollowsTheGroupsJudgeCount) {
    const int seven = addGroup(addEvent(), 7);
    const int entry7 = addEntry(addParticipant(seven), 1, 1);
    addEntryMarks(seven, entry7, {9.5, 8.0, 10.0, 9.0, 8.5, 9.5, 9.0});
    dm().procAuswertenRittern(entry7);
    EXPECT_DOUBLE_EQ(real(QStringLiteral("select Wertung from Teilnehmer_Rittern where id=%1").arg(entry7)),
                     37.0);
    EXPECT_DOUBLE_EQ(
        real(QStringLiteral("select WertungAlle from Teilnehmer_Rittern where id=%1").arg(entry7)), 63.5);

    // Of six judges, the lowest and the highest drop out. The empty mark counts as 0 and is the
    // lowest, so 8.0 + 8.5 + 9.0 + 9.5 remains.
    const int six = addGroup(addEvent(), 6);
    const int entry6 = addEntry(addParticipant(six), 1, 1);
    addEntryMarks(six, entry6, {9.0, 8.0, 10.0, 8.5, 9.5, QVariant()});
    dm().procAuswertenRittern(entry6);
    // Totals: empty(0) 8.0 8.5 9.0 9.5 10.0
    EXPECT_DOUBLE_EQ(real(QStringLiteral("select Wertung from Teilnehmer_Rittern where id=%1").arg(entry6)),
                     35.0);
    EXPECT_DOUBLE_EQ(
        real(QStringLiteral("select WertungAlle from Teilnehmer_Rittern where id=%1").arg(entry6)), 45.0);

    // With three judges nothing drops out, and both columns hold the same value. The sum is 8.5 +
    // 9.0 = 17.5; the average divides by the two marks given, and 8.75 is stored as 8.8.
    for (const auto& [method, expected] : {std::pair{"Summe", 17.5}, std::pair{"Durchschnitt", 8.8}}) {
        const int three = addGroup(addEvent(QString::fromLatin1(method)), 3);
        const int entry = addEntry(addParticipant(three), 1, 1);
        addEntryMarks(three, entry, {8.5, QVariant(), 9.0});  // the empty mark is left out
        dm().procAuswertenRittern(entry);
        EXPECT_DOUBLE_EQ(
            real(QStringLiteral("select Wertung from Teilnehmer_Rittern where id=%1").arg(entry)), expected);
        EXPECT_DOUBLE_EQ(
            real(QStringLiteral("select WertungAlle from Teilnehmer_Rittern where id=%1").arg(entry)),
            expected);
    }
}

// The value covers all repetitions of the place asked for: 19.0 and 20.0 give 39.0 as a sum and
// 19.5 as an average. A dancer with entries for another place only is not touched.
TEST_F(ScoringTest, TieBreakValuesAddOrAverageTheResultsOfEveryRepetition) {
    for (const auto& [method, first, second] :
         {std::tuple{"Summe", 39.0, 20.0}, std::tuple{"Durchschnitt", 19.5, 20.0}}) {
        const int group = addGroup(addEvent(QString::fromLatin1(method)), 3);
        const int a = addParticipant(group, 1);
        const int b = addParticipant(group, 2);
        const int other = addParticipant(group, 3);
        addEntry(a, 2, 1, 19.0);
        addEntry(a, 2, 2, 20.0);
        addEntry(b, 2, 1, 20.0);
        addEntry(other, 1, 1, 25.0);
        const int unmarked = addParticipant(group, 4);
        addEntry(unmarked, 2, 1);
        // A value set beforehand shows that an entry without a result leaves the stored one alone
        // instead of clearing it.
        exec(QStringLiteral("update Teilnehmer set Rittern=7 where id=%1").arg(unmarked));
        TieBreak(dm()).storeTieBreakValues(group, 2);
        EXPECT_DOUBLE_EQ(real(QStringLiteral("select Rittern from Teilnehmer where id=%1").arg(a)), first);
        EXPECT_DOUBLE_EQ(real(QStringLiteral("select Rittern from Teilnehmer where id=%1").arg(b)), second);
        EXPECT_TRUE(scalar(QStringLiteral("select Rittern from Teilnehmer where id=%1").arg(other)).isNull());
        EXPECT_DOUBLE_EQ(real(QStringLiteral("select Rittern from Teilnehmer where id=%1").arg(unmarked)),
                         7.0);
    }
}

TEST_F(ScoringTest, ATieForFirstPlaceIsDancedOffAndDecidesThePlaces) {
    const int group = addGroup(addEvent(), 7);
    const int a = addParticipant(group, 1);
    const int b = addParticipant(group, 2);
    const int c = addParticipant(group, 3);
    // The first two dancers get the same seven marks in opposite order, so score and total are
    // equal whichever marks drop out.
    addMarks(group, a, {8.0, 8.5, 9.0, 9.0, 9.5, 9.5, 10.0});
    addMarks(group, b, {10.0, 9.5, 9.5, 9.0, 9.0, 8.5, 8.0});
    addMarks(group, c, {7.0, 7.0, 7.0, 7.0, 7.0, 7.0, 7.0});
    dm().procAuswertung(group);
    ASSERT_EQ(place(a), 1);
    ASSERT_EQ(place(b), 1);

    TieBreak tieBreak(dm());
    const TieBreakAnalysis analysis = tieBreak.analyse(group, 3);
    ASSERT_EQ(analysis.places, std::vector<int>({1}));
    // What the tie-break window sets up: an entry per tied participant, a mark row per judge.
    const int entryA = addEntry(a, 1, 1);
    const int entryB = addEntry(b, 1, 1);
    // By the rule for seven judges these make 9.0 four times, 36.0, against 9.0 + 9.0 + 9.5 + 9.5
    // = 37.0 for the other entry.
    addEntryMarks(group, entryA, {9.0, 9.0, 9.0, 9.0, 9.0, 9.0, 9.0});
    addEntryMarks(group, entryB, {9.0, 9.5, 9.0, 9.5, 9.0, 9.5, 9.0});
    dm().procAuswertenRittern(entryA);
    dm().procAuswertenRittern(entryB);
    EXPECT_FALSE(tieBreak.decideRepetition(group, 1, 1, 3).repeat);
    // Has to come before the evaluation, which separates the tied dancers by these stored values;
    // without them both would stay on place 1.
    tieBreak.storeTieBreakValues(group, 1);
    dm().procAuswertung(group);
    EXPECT_EQ(place(b), 1);
    EXPECT_EQ(place(a), 2);
    EXPECT_EQ(place(c), 3);
    // Asked again, the analysis finds the same tie in score and total and lists the place again;
    // the evaluation that ends the workflow restores the decided order from the tie-break values.
    EXPECT_EQ(tieBreak.analyse(group, 3).places, std::vector<int>({1}));
    // The analysis has written the shared place over the decided one, so a further evaluation must
    // follow each analysis.
    EXPECT_EQ(place(a), 1);
    dm().procAuswertung(group);
    EXPECT_EQ(place(a), 2);
}
