// Results that hold after marks are corrected late or a dance-off is interrupted: the real sequence
// of evaluation, tie-break analysis, the tie-break window's entries and mark rows, stored marks,
// results, repetition decisions, tie-break values and the evaluations after each place.

#include "ScoringFixture.h"
#include "data/MarkJournal.h"
#include "data/MarkRows.h"
#include "data/u_dm.h"
#include "platform/sql/Statement.h"
#include "scoring/GroupStatus.h"
#include "scoring/TieBreak.h"

#include <QLocale>
#include <QSysInfo>
#include <map>

namespace {

struct Stopped {};

}  // namespace

class CorrectionTest : public ScoringTest {
  protected:
    void SetUp() override {
        ScoringTest::SetUp();
        m_locale = QLocale();
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    }
    void TearDown() override {
        QLocale::setDefault(m_locale);
        ScoringTest::TearDown();
    }

    void newGroup(int judges, int rounds, int placesByDanceOff) {
        const int event = addEvent(QStringLiteral("Summe"), placesByDanceOff);
        selectEvent(event);
        group = addGroup(event, judges, rounds);
        n = placesByDanceOff;
        ids.clear();
        script.clear();
    }
    // A dancer with its marks, judge by judge, round after round.
    void dancer(const std::string& name, const std::vector<double>& marks) {
        ids[name] = addParticipant(group, int(ids.size()) + 1);
        const size_t judges = judgesOf(group).size();
        for (size_t round = 0; round * judges < marks.size(); ++round)
            addMarks(group, ids[name],
                     std::vector<double>(marks.begin() + long(round * judges),
                                         marks.begin() + long((round + 1) * judges)),
                     int(round) + 1);
    }
    std::string places() {
        std::map<int, std::string> byNr;
        for (const auto& [name, id] : ids) byNr[id] = name + std::to_string(place(id));
        std::string text;
        for (const auto& [id, entry] : byNr) text += (text.empty() ? "" : " ") + entry;
        return text;
    }
    // A mark row of the dancer: judge number 1..n, round from 1.
    int markOf(const std::string& name, int judge, int round) {
        return scalar(QStringLiteral("select id from Wertung where Teilnehmer_id=%1 and Richter_id=%2 and "
                                     "Durchgang=%3")
                          .arg(ids.at(name))
                          .arg(judgesOf(group).at(judge - 1))
                          .arg(round))
            .toInt();
    }

    // "Rittern durchführen" as an operator resumes it: for every place the analysis lists, the
    // window's entries and mark rows, then from the latest repetition on the marks that are not
    // entered yet (from `script`, by dancer and repetition), every entry's result and the decision;
    // after the place its tie-break values and an evaluation, at the end one more. With `stopAfter`
    // the program ends after that many steps.
    void runTieBreaks(int stopAfter = 0) {
        int steps = 0;
        const auto step = [&] {
            if (++steps == stopAfter)
                throw Stopped();
        };
        TieBreak tieBreak(dm());
        const std::vector<int> listed = tieBreak.analyse(group, n).places;
        step();
        for (int place : listed) {
            MarkRows(dm()).createTieBreakRows(group, place, 1);
            step();
            for (int repetition = latestRepetition(place);; ++repetition) {
                enterMissingMarks(place, repetition);
                step();
                if (!tieBreak.decideRepetition(group, place, repetition, n).repeat)
                    break;
                step();
            }
            tieBreak.storeTieBreakValues(group, place);
            step();
            dm().procAuswertung(group);
            step();
        }
        dm().procAuswertung(group);
    }
    int latestRepetition(int place) {
        return scalar(QStringLiteral("select COALESCE(max(tr.Wiederholung),1) from Teilnehmer_Rittern tr, "
                                     "Teilnehmer t where tr.Teilnehmer_id=t.id and t.Gruppe_id=%1 and "
                                     "tr.Platz=%2 and tr.id not in (select Teilnehmer_Rittern_id from "
                                     "ReplacedTieBreak)")
                          .arg(group)
                          .arg(place))
            .toInt();
    }
    void enterMissingMarks(int place, int repetition) {
        Statement entries(dm().Db,
                          QStringLiteral("select tr.id,tr.Teilnehmer_id from Teilnehmer_Rittern tr, "
                                         "Teilnehmer t where tr.Teilnehmer_id=t.id and t.Gruppe_id=%1 "
                                         "and tr.Platz=%2 and tr.Wiederholung=%3 and tr.id not in "
                                         "(select Teilnehmer_Rittern_id from ReplacedTieBreak)")
                              .arg(group)
                              .arg(place)
                              .arg(repetition));
        std::vector<std::pair<int, int>> list;
        while (entries.step()) list.emplace_back(entries.value(0).toInt(), entries.value(1).toInt());
        for (const auto& [entry, participant] : list) {
            std::string name;
            for (const auto& [n, id] : ids)
                if (id == participant)
                    name = n;
            Statement marks(dm().Db, QStringLiteral("select r.id,COALESCE(r.Wertung,0) from Rittern r, "
                                                    "Gruppe_Richter gr where r.Teilnehmer_Rittern_id=%1 and "
                                                    "gr.Richter_id=r.Richter_id and gr.Gruppe_id=%2 "
                                                    "order by r.Durchgang,gr.Nr")
                                         .arg(entry)
                                         .arg(group));
            std::vector<std::pair<int, double>> rows;
            while (marks.step()) rows.emplace_back(marks.value(0).toInt(), marks.value(1).toDouble());
            const bool entered =
                std::any_of(rows.begin(), rows.end(), [](const auto& r) { return r.second != 0; });
            const auto given = script.find({name, repetition});
            if (!entered && given != script.end())
                for (size_t i = 0; i < rows.size(); ++i)
                    MarkRows(dm()).storeTieBreakMark(rows[i].first, given->second.at(i));
            dm().procAuswertenRittern(entry);
        }
    }
    int entriesAt(int place, bool replaced) {
        return scalar(
                   QStringLiteral("select count(*) from Teilnehmer_Rittern tr, Teilnehmer t where "
                                  "tr.Teilnehmer_id=t.id and t.Gruppe_id=%1 and tr.Platz=%2 and tr.id %3 in "
                                  "(select Teilnehmer_Rittern_id from ReplacedTieBreak)")
                       .arg(group)
                       .arg(place)
                       .arg(replaced ? QString() : QStringLiteral("not")))
            .toInt();
    }

    int group = 0;
    int n = 3;
    std::map<std::string, int> ids;
    // Tie-break marks by dancer and repetition, judge by judge, round after round.
    std::map<std::pair<std::string, int>, std::vector<double>> script;

  private:
    QLocale m_locale;
};

// Three judges, two rounds, "Summe", three places danced off. Both ties are danced off; then a
// correction brings a third dancer level with a danced-off tie, or pulls one up into the other.
class LateCorrectionTest : public CorrectionTest {
  protected:
    void SetUp() override {
        CorrectionTest::SetUp();
        newGroup(3, 2, 3);
        dancer("Oettl", {9.0, 9.0, 8.5, 9.0, 8.5, 9.0});        // 53.0
        dancer("Woehrl", {8.5, 9.0, 9.0, 9.0, 9.0, 8.5});       // 53.0
        dancer("Roessle", {8.5, 8.5, 9.0, 9.0, 8.5, 8.5});      // 52.0
        dancer("Kuesswetter", {9.0, 8.5, 8.5, 8.5, 8.5, 9.0});  // 52.0
        dancer("Freiherr", {8.6, 8.6, 8.6, 8.6, 8.6, 8.5});     // 51.5
        dm().procAuswertung(group);
        ASSERT_EQ(places(), "Oettl1 Woehrl1 Roessle3 Kuesswetter3 Freiherr5");
        script = {{{"Woehrl", 1}, {4.5, 4.5, 4.4, 4.4, 4.4, 4.4}},        // 26.6
                  {{"Oettl", 1}, {4.4, 4.4, 4.4, 4.4, 4.4, 4.4}},         // 26.4
                  {{"Roessle", 1}, {4.3, 4.3, 4.3, 4.3, 4.3, 4.3}},       // 25.8
                  {{"Kuesswetter", 1}, {4.3, 4.3, 4.3, 4.3, 4.3, 4.2}}};  // 25.7
        runTieBreaks();
        ASSERT_EQ(places(), "Oettl2 Woehrl1 Roessle3 Kuesswetter4 Freiherr5");
        ASSERT_EQ(groupStatus(dm(), group).state, GroupStatus::State::Final);
    }
};

TEST_F(LateCorrectionTest, ADancerCorrectedLevelWithADancedOffTieDancesItAgainWithThem) {
    ASSERT_TRUE(MarkRows(dm()).storeMark(markOf("Freiherr", 1, 1), 9.1));  // 52.0
    dm().procAuswertung(group);
    // His equals danced without him: their order does not hold against him.
    EXPECT_EQ(places(), "Oettl2 Woehrl1 Roessle3 Kuesswetter3 Freiherr3");
    const GroupStatus status = groupStatus(dm(), group);
    EXPECT_EQ(status.state, GroupStatus::State::Provisional);
    EXPECT_EQ(status.reasons, QStringList{QStringLiteral("Rittern um Platz 3 ausstehend")});

    TieBreak tieBreak(dm());
    const TieBreakAnalysis analysis = tieBreak.analyse(group, 3);
    EXPECT_EQ(analysis.places, std::vector<int>({1, 3}));
    EXPECT_EQ(analysis.replacedEntries, 2);
    // The window of place 3 sets up all three as if the tie had been there from the start.
    MarkRows(dm()).createTieBreakRows(group, 3, 1);
    EXPECT_EQ(entriesAt(3, false), 3);
    EXPECT_EQ(entriesAt(3, true), 2) << "the earlier entries stay, marked as replaced";
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from Rittern r, Teilnehmer_Rittern tr where "
                                    "r.Teilnehmer_Rittern_id=tr.id and tr.Teilnehmer_id=%1")
                         .arg(ids["Freiherr"]))
                  .toInt(),
              6);
    EXPECT_EQ(tieBreak.replacedEntries(group, 3).first, 2);

    script[{"Freiherr", 1}] = {4.4, 4.3, 4.3, 4.3, 4.3, 4.3};  // 25.9
    runTieBreaks();
    EXPECT_EQ(places(), "Oettl2 Woehrl1 Roessle4 Kuesswetter5 Freiherr3");
    EXPECT_EQ(groupStatus(dm(), group).state, GroupStatus::State::Final);
}

TEST_F(LateCorrectionTest, ACorrectionAtPlaceOnePullsInAThirdDancer) {
    ASSERT_TRUE(MarkRows(dm()).storeMark(markOf("Roessle", 1, 1), 9.5));  // 53.0
    dm().procAuswertung(group);
    EXPECT_EQ(places(), "Oettl1 Woehrl1 Roessle1 Kuesswetter4 Freiherr5");
    EXPECT_EQ(groupStatus(dm(), group).reasons, QStringList{QStringLiteral("Rittern um Platz 1 ausstehend")});

    script[{"Roessle", 1}] = {4.6, 4.5, 4.5, 4.5, 4.5, 4.5};  // 27.1
    runTieBreaks();
    EXPECT_EQ(places(), "Oettl3 Woehrl2 Roessle1 Kuesswetter4 Freiherr5");
    EXPECT_EQ(entriesAt(1, true), 2);
    EXPECT_EQ(groupStatus(dm(), group).state, GroupStatus::State::Final);
}

TEST_F(LateCorrectionTest, ACorrectionThatSplitsOrKeepsASubsetNeedsNoNewDanceOff) {
    // Küßwetter falls behind: Rößle alone at 3, nothing new to dance.
    ASSERT_TRUE(MarkRows(dm()).storeMark(markOf("Kuesswetter", 1, 1), 8.8));  // 51.8
    dm().procAuswertung(group);
    EXPECT_EQ(places(), "Oettl2 Woehrl1 Roessle3 Kuesswetter4 Freiherr5");
    EXPECT_EQ(groupStatus(dm(), group).state, GroupStatus::State::Final);
    const TieBreakAnalysis analysis = TieBreak(dm()).analyse(group, 3);
    EXPECT_EQ(analysis.replacedEntries, 0);
    runTieBreaks();
    EXPECT_EQ(places(), "Oettl2 Woehrl1 Roessle3 Kuesswetter4 Freiherr5");
}

// Seven judges, three dancers tied at place 1. Repetition 1 decides no. 1 and carries nos. 2 and 3
// into repetition 2; the program ends after any step of the sequence, and "Rittern durchführen"
// run again ends as if it had run through.
TEST_F(CorrectionTest, AnInterruptedDanceOffEndsAsIfItHadRunThrough) {
    for (int stopAfter = 1; stopAfter <= 9; ++stopAfter) {
        SCOPED_TRACE(stopAfter);
        newGroup(7, 1, 3);
        dancer("A", std::vector<double>(7, 9.0));
        dancer("B", std::vector<double>(7, 9.0));
        dancer("C", std::vector<double>(7, 9.0));
        dancer("D", std::vector<double>(7, 8.0));
        script = {{{"A", 1}, std::vector<double>(7, 9.0)},
                  {{"B", 1}, std::vector<double>(7, 8.0)},
                  {{"C", 1}, std::vector<double>(7, 8.0)},
                  {{"B", 2}, std::vector<double>(7, 8.5)},
                  {{"C", 2}, std::vector<double>(7, 8.0)}};
        dm().procAuswertung(group);
        try {
            runTieBreaks(stopAfter);
        } catch (const Stopped&) {
            stopDataModule();
            startDataModule();
            selectEvent(
                scalar(QStringLiteral("select Veranstaltung_id from Gruppe where id=%1").arg(group)).toInt());
            if (stopAfter <= 4) {
                EXPECT_EQ(groupStatus(dm(), group).reasons,
                          QStringList{QStringLiteral("Rittern um Platz 1 ausstehend")});
            }
            EXPECT_EQ(TieBreak(dm()).analyse(group, 3).places, std::vector<int>({1}));
            runTieBreaks();
        }
        EXPECT_EQ(places(), "A1 B2 C3 D4");
        EXPECT_GT(real(QStringLiteral("select Rittern from Teilnehmer where id=%1").arg(ids["A"])), 0);
        EXPECT_EQ(groupStatus(dm(), group).state, GroupStatus::State::Final);
    }
}

// A judge's list skipped, or a mark never confirmed, keeps the result provisional and says which.
TEST_F(CorrectionTest, MissingMarksKeepTheResultProvisional) {
    newGroup(3, 2, 3);
    for (int nr = 1; nr <= 4; ++nr) ids[std::to_string(nr)] = addParticipant(group, nr);
    const int withdrawn = addParticipant(group, 5, QStringLiteral("NULL"), true);
    EXPECT_EQ(groupStatus(dm(), group).text(), QStringLiteral("noch nicht gewertet"));

    MarkRows rows(dm());
    ASSERT_EQ(rows.createGroupRows(group), 3 * 5 * 2);
    EXPECT_EQ(groupStatus(dm(), group).state, GroupStatus::State::NotScored) << "rows of 0 are no marks";
    // Every mark but judge 2's list of round 2; a mark of 0 that was typed counts as entered.
    Statement marks(dm().Db,
                    QStringLiteral("select w.id,gr.Nr,w.Durchgang,t.Nr from Wertung w, Gruppe_Richter gr, "
                                   "Teilnehmer t where w.Richter_id=gr.Richter_id and "
                                   "gr.Gruppe_id=t.Gruppe_id and w.Teilnehmer_id=t.id and t.id<>%1 "
                                   "and t.Gruppe_id=%2 order by w.id")
                        .arg(withdrawn)
                        .arg(group));
    std::vector<std::pair<int, double>> toStore;
    while (marks.step())
        if (!(marks.value(1).toInt() == 2 && marks.value(2).toInt() == 2))
            toStore.emplace_back(marks.value(0).toInt(),
                                 toStore.empty() ? 0.0 : 6.0 + marks.value(3).toInt());
    for (const auto& [id, value] : toStore) rows.storeMark(id, value);
    dm().procAuswertung(group);

    const GroupStatus status = groupStatus(dm(), group);
    EXPECT_EQ(status.state, GroupStatus::State::Provisional);
    EXPECT_EQ(status.reasons,
              QStringList{QStringLiteral("Wertungen fehlen: Richter 2, Durchgang 2 (4 Teilnehmer)")});
    EXPECT_EQ(resultNote(dm(), group), QStringLiteral("Vorläufiges Ergebnis"));
    EXPECT_EQ(
        scalar(QStringLiteral("select Note from GroupResultNote where Gruppe_id=%1").arg(group)).toString(),
        QStringLiteral("Vorläufiges Ergebnis"));
}

// Every store of a mark is in the journal: the first as its entry, a change as a correction; the
// next evaluation notes the places the corrections changed, and the group's lists are a corrected
// version from then on.
TEST_F(CorrectionTest, TheJournalKeepsEntriesCorrectionsAndTheirPlaces) {
    newGroup(3, 1, 3);
    ids["A"] = addParticipant(group, 1);
    ids["B"] = addParticipant(group, 2);
    MarkRows rows(dm());
    rows.createGroupRows(group);
    const auto mark = [&](const std::string& name, int judge) { return markOf(name, judge, 1); };
    for (int judge = 1; judge <= 3; ++judge) {
        rows.storeMark(mark("A", judge), 9.0);
        rows.storeMark(mark("B", judge), 8.0);
    }
    rows.storeMark(mark("B", 1), 8.0);  // stored again unchanged: no correction
    dm().procAuswertung(group);
    EXPECT_EQ(places(), "A1 B2");
    EXPECT_EQ(resultNote(dm(), group), QString());
    EXPECT_EQ(
        column(QStringLiteral("select Kind as x from MarkJournal where Gruppe_id=%1 order by id").arg(group)),
        QStringLiteral("entry,entry,entry,entry,entry,entry,evaluated"));

    rows.storeMark(mark("B", 2), 9.5);
    rows.storeMark(mark("B", 3), 9.5);   // B 27.0, A 27.0 → equal: place 1 shared
    rows.storeMark(mark("B", 3), 10.0);  // B 27.5
    dm().procAuswertung(group);
    EXPECT_EQ(places(), "A2 B1");
    EXPECT_EQ(column(QStringLiteral("select Kind||':'||printf('%.1f',OldValue)||'>'||printf('%.1f',NewValue) "
                                    "as x from MarkJournal "
                                    "where Gruppe_id=%1 and Kind in ('correction','place') order by id")
                         .arg(group)),
              QStringLiteral(
                  "correction:8.0>9.5,correction:8.0>9.5,correction:9.5>10.0,place:1.0>2.0,place:2.0>1.0"));
    EXPECT_TRUE(resultNote(dm(), group).startsWith(QStringLiteral("Berichtigte Fassung vom ")));
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from MarkJournal where Gruppe_id=%1 and "
                                    "(Computer is null or UserName is null)")
                         .arg(group))
                  .toInt(),
              0);
    // Without "Arbeitsplatz" in kw.ini the seat is the computer.
    EXPECT_EQ(
        column(QStringLiteral("select distinct Seat as x from MarkJournal where Gruppe_id=%1").arg(group)),
        QSysInfo::machineHostName());

    // The event's journal goes with the event.
    const int event =
        scalar(QStringLiteral("select Veranstaltung_id from Gruppe where id=%1").arg(group)).toInt();
    MarkJournal::removeEvent(dm().Db, event);
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from MarkJournal where Veranstaltung_id=%1").arg(event))
                  .toInt(),
              0);
}
