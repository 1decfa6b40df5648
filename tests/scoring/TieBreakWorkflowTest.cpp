// Whole dance-offs as the tie-break workflow runs them: evaluation, analysis, entries with their
// marks, results, the repetition decision, tie-break values and the evaluations after each place.

#include "ScoringFixture.h"
#include "data/u_dm.h"
#include "platform/sql/Statement.h"
#include "scoring/TieBreak.h"

#include <QLocale>
#include <map>

namespace {

const std::vector<double> kAll(double mark) {
    return std::vector<double>(7, mark);
}

}  // namespace

class TieBreakWorkflowTest : public ScoringTest {
  protected:
    void SetUp() override {
        ScoringTest::SetUp();
        // Numbers in statements must not follow the user's locale.
        m_locale = QLocale();
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        const int event = addEvent(QStringLiteral("Summe"), 3);
        selectEvent(event);
        group = addGroup(event, 7);
    }
    void TearDown() override {
        QLocale::setDefault(m_locale);
        ScoringTest::TearDown();
    }

    // A participant with one round of seven marks.
    void dancer(char name, const std::vector<double>& marks) {
        ids[name] = addParticipant(group, int(ids.size()) + 1);
        addMarks(group, ids[name], marks);
    }
    // What the tie-break window sets up for a place: an entry of repetition 1 for every participant now
    // holding the place, a mark row per judge.
    std::vector<int> openPlace(int place) {
        Statement holders(dm().Db, QStringLiteral("select id from Teilnehmer where Gruppe_id=%1 and Platz=%2 "
                                                  "order by Nr")
                                       .arg(group)
                                       .arg(place));
        std::vector<int> participants;
        while (holders.step()) participants.push_back(holders.value(0).toInt());
        for (int participant : participants) entries[{participant, 1}] = addEntry(participant, place, 1);
        return participants;
    }
    // The judges' marks of a repetition, entered, and every entry's result computed.
    void enter(int repetition, const std::map<char, std::vector<double>>& marks) {
        for (const auto& [name, values] : marks) {
            const int entry = entries.at({ids.at(name), repetition});
            const std::vector<int>& judges = judgesOf(group);
            for (size_t j = 0; j < values.size(); ++j)
                exec(QStringLiteral(
                         "update Rittern set Wertung=%1 where Teilnehmer_Rittern_id=%2 and Richter_id=%3")
                         .arg(values[j])
                         .arg(entry)
                         .arg(judges[j]));
            dm().procAuswertenRittern(entry);
        }
    }
    void addMarkRows(int entry) { addEntryMarks(group, entry, std::vector<QVariant>(7, QVariant())); }
    // Closing the tie-break window of a place: tie-break values, then the evaluation.
    void closePlace(int place) {
        TieBreak(dm()).storeTieBreakValues(group, place);
        dm().procAuswertung(group);
    }
    std::string places() {
        std::string text;
        for (const auto& [name, id] : ids)
            text += (text.empty() ? "" : " ") + std::string(1, name) + std::to_string(place(id));
        return text;
    }
    double tieBreakValue(char name) {
        return real(QStringLiteral("select Rittern from Teilnehmer where id=%1").arg(ids.at(name)));
    }

    int group = 0;
    std::map<char, int> ids;
    std::map<std::pair<int, int>, int> entries;  // (participant, repetition) -> entry

  private:
    QLocale m_locale;
};

TEST_F(TieBreakWorkflowTest, TheLosersOfADanceOffNeverPassItsWinner) {
    dancer('A', kAll(10.0));  // 40.0 / 70.0
    dancer('B', kAll(9.8));   // 39.2 / 68.6
    dancer('C', kAll(9.0));   // C, D, E: 36.0 / 63.0
    dancer('D', kAll(9.0));
    dancer('E', kAll(9.0));
    dm().procAuswertung(group);
    ASSERT_EQ(places(), "A1 B2 C3 D3 E3");

    TieBreak tieBreak(dm());
    ASSERT_EQ(tieBreak.analyse(group, 3).places, std::vector<int>({3}));
    ASSERT_EQ(openPlace(3), std::vector<int>({ids['C'], ids['D'], ids['E']}));
    for (char name : {'C', 'D', 'E'}) addMarkRows(entries.at({ids[name], 1}));
    enter(1, {{'C', kAll(9.5)},                              // 38.0 / 66.5
              {'D', {8.0, 9.0, 9.0, 9.0, 9.0, 9.0, 10.0}},   // 36.0 / 63.0
              {'E', {7.0, 9.0, 9.0, 9.0, 9.0, 9.0, 9.0}}});  // 36.0 / 61.0
    EXPECT_FALSE(tieBreak.decideRepetition(group, 3, 1, 3).repeat);
    closePlace(3);
    EXPECT_EQ(places(), "A1 B2 C3 D4 E5");
    dm().procAuswertung(group);  // the end of the workflow
    EXPECT_EQ(places(), "A1 B2 C3 D4 E5");
    // The tie-break values are the results, as the lists show them.
    EXPECT_EQ(tieBreakValue('C'), 38.0);
    EXPECT_EQ(tieBreakValue('D'), 36.0);
    EXPECT_EQ(tieBreakValue('E'), 36.0);

    // Running the workflow again lists the place again and leaves the places as they are.
    const TieBreakAnalysis again = tieBreak.analyse(group, 3);
    EXPECT_EQ(again.places, std::vector<int>({3}));
    closePlace(3);
    dm().procAuswertung(group);
    EXPECT_EQ(places(), "A1 B2 C3 D4 E5");
}

TEST_F(TieBreakWorkflowTest, TheWinnerOfARepetitionStaysAheadOfThoseWhoDanceAgain) {
    dancer('A', kAll(9.0));  // A, B, C: 36.0 / 63.0
    dancer('B', kAll(9.0));
    dancer('C', kAll(9.0));
    dancer('D', kAll(8.0));
    dm().procAuswertung(group);

    TieBreak tieBreak(dm());
    ASSERT_EQ(tieBreak.analyse(group, 3).places, std::vector<int>({1}));
    openPlace(1);
    for (char name : {'A', 'B', 'C'}) addMarkRows(entries.at({ids[name], 1}));
    enter(1, {{'A', kAll(9.5)}, {'B', kAll(9.0)}, {'C', kAll(9.0)}});  // 38.0, 36.0, 36.0

    const RepetitionDecision second = tieBreak.decideRepetition(group, 1, 1, 3);
    ASSERT_TRUE(second.repeat);
    ASSERT_EQ(second.carriedParticipantIds, std::vector<int>({ids['B'], ids['C']}));
    entries[{ids['B'], 2}] = second.newEntryIds[0];
    entries[{ids['C'], 2}] = second.newEntryIds[1];
    enter(2, {{'B', {9.0, 9.0, 9.0, 9.0, 10.0, 10.0, 10.0}}, {'C', kAll(9.0)}});  // 37.0, 36.0
    EXPECT_FALSE(tieBreak.decideRepetition(group, 1, 2, 3).repeat);
    closePlace(1);
    EXPECT_EQ(places(), "A1 B2 C3 D4");
    dm().procAuswertung(group);
    EXPECT_EQ(places(), "A1 B2 C3 D4");
    // The tie-break values add the results of every repetition.
    EXPECT_EQ(tieBreakValue('A'), 38.0);
    EXPECT_EQ(tieBreakValue('B'), 73.0);
    EXPECT_EQ(tieBreakValue('C'), 72.0);
}
