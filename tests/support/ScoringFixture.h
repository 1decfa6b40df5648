#pragma once

#include "CompetitionBuilder.h"
#include "ProgramFolderFixture.h"

#include <QVariant>
#include <map>
#include <vector>

// A real data module on a fresh database, with small builders for events, groups with their
// judges, participants, marks and tie-break entries.
class ScoringTest : public ProgramFolderTest {
  protected:
    void SetUp() override;

    CompetitionBuilder build();
    double real(const QString& sql) { return scalar(sql).toDouble(); }

    int addClub(const QString& name);
    int addEvent(const QString& method = QStringLiteral("Summe"), int anzRitter = 3,
                 const QString& clubId = "NULL");
    // A group with `judges` judges of its own, numbered 1 to `judges`.
    int addGroup(int event, int judges, int rounds = 1);
    const std::vector<int>& judgesOf(int group) const { return m_judges.at(group); }
    // A participant; clubId "NULL" for a person without a club.
    int addParticipant(int group, int nr = 0, const QString& clubId = QStringLiteral("NULL"),
                       bool withdrawn = false);
    // A participant with stored results, as an evaluation leaves them.
    int addResult(int group, double score, double total, const QVariant& tieBreak = {});
    // One mark per judge of the participant's group, in judge order, for one round.
    void addMarks(int group, int participant, const std::vector<double>& marks, int round = 1);
    // Eight participants with the same marks (by judge, then round), each entered in another order of
    // rows: as given, reversed, then shuffled with `seed`.
    std::vector<int> addMarksInEightOrders(int group, const std::vector<std::vector<double>>& byJudge,
                                           unsigned seed);
    int addEntry(int participant, int place, int repetition, const QVariant& result = {},
                 const QVariant& total = {});
    // One tie-break mark per judge; an empty QVariant is an empty mark.
    void addEntryMarks(int group, int entry, const std::vector<QVariant>& marks, int round = 1);
    // Places the data module's current event row on the event.
    void selectEvent(int event);

    // Values of stored rows.
    int place(int participant) {
        return scalar(QStringLiteral("select Platz from Teilnehmer where id=%1").arg(participant)).toInt();
    }
    double score(int participant) {
        return real(QStringLiteral("select Wertung from Teilnehmer where id=%1").arg(participant));
    }
    // The marks of a participant (or entry) that do not count, ascending.
    std::vector<double> notCounting(const QString& table, const QString& key, int id);

  private:
    std::map<int, std::vector<int>> m_judges;
    int m_nextPerson = 0;
};
