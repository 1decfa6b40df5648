/*
 * Fills the test database with clubs, events, groups, participants, marks and tie-break entries
 * through plain SQL, so that a test states just the rows its case depends on. The add functions
 * hand back what exec returns for their insert, and callers use it as the row's id in later
 * inserts. A group has to exist before its participants, and a participant before its marks or
 * entries. addGroup remembers the judges it creates, and the mark functions pair the i-th mark
 * with the i-th of them.
 */
#include "ScoringFixture.h"

#include "data/u_dm.h"
#include "platform/sql/Statement.h"

#include <QStringList>
#include <algorithm>
#include <random>

void ScoringTest::SetUp() {
    startDataModule();
}

int ScoringTest::addClub(const QString& name) {
    return exec(QStringLiteral("insert into Verein (Bezeichnung) values ('%1')").arg(name));
}

// clubId is put into the SQL without quotes, so it must be a number or the word NULL. It shares
// one arg call with method, so a percent sign and digit inside either text is not taken for a
// placeholder.
int ScoringTest::addEvent(const QString& method, int anzRitter, const QString& clubId) {
    const int event = exec(
        QStringLiteral("insert into Veranstaltung (Bezeichnung, Datum, AnzRitter, Auswertung, Verein_id) "
                       "values ('Gaufest', '2026-05-01', %1, '%2', %3)")
            .arg(anzRitter)
            .arg(method, clubId));
    // The insert went past the table object, which has to be read again to see the new row.
    dm().tbl_Veranstaltung.refresh();
    return event;
}

int ScoringTest::addGroup(int event, int judges, int rounds) {
    const int group =
        exec(QStringLiteral("insert into Gruppe (Bezeichnung, Veranstaltung_id, Sort, Durchgaenge) "
                            "values ('Buam', %1, 0, %2)")
                 .arg(event)
                 .arg(rounds));
    // Filled in the order of Nr, so index i holds the judge with Nr i + 1.
    std::vector<int>& ids = m_judges[group];
    for (int nr = 1; nr <= judges; ++nr) {
        const int judge =
            exec(QStringLiteral("insert into Richter (Nachname) values ('Richter %1')").arg(nr));
        exec(QStringLiteral("insert into Gruppe_Richter (Gruppe_id, Richter_id, Nr) values (%1, %2, %3)")
                 .arg(group)
                 .arg(judge)
                 .arg(nr));
        ids.push_back(judge);
    }
    return group;
}

int ScoringTest::addParticipant(int group, int nr, const QString& clubId, bool withdrawn) {
    const int person =
        exec(QStringLiteral("insert into Person (Nachname, Vorname, Verein_id) values ('Tänzer', '%1', %2)")
                 .arg(++m_nextPerson)
                 .arg(clubId));
    return exec(
        QStringLiteral("insert into Teilnehmer (Person_id, Gruppe_id, Nr, Abgesagt) values (%1, %2, %3, %4)")
            .arg(person)
            .arg(group)
            .arg(nr)
            .arg(withdrawn ? 1 : 0));
}

namespace {
// Seventeen significant digits bring a double back unchanged from text, which tests of exactly
// equal results rely on. A null becomes the bare word NULL, so the placeholders for it carry no
// quotes.
QString sqlValue(const QVariant& v) {
    return v.isNull() ? QStringLiteral("NULL") : QString::number(v.toDouble(), 'g', 17);
}
}  // namespace

// The results are written directly, with no marks behind them, so a tie can be set up without
// working out marks for it.
int ScoringTest::addResult(int group, double score, double total, const QVariant& tieBreak) {
    const int participant = addParticipant(group);
    exec(QStringLiteral("update Teilnehmer set Wertung=%1, WertungAlle=%2, Rittern=%3 where id=%4")
             .arg(sqlValue(score), sqlValue(total), sqlValue(tieBreak))
             .arg(participant));
    return participant;
}

// More marks than judges makes at() throw; with fewer, the remaining judges get no row. The insert
// names no columns, so its values must follow the table's column order.
void ScoringTest::addMarks(int group, int participant, const std::vector<double>& marks, int round) {
    const std::vector<int>& judges = judgesOf(group);
    for (size_t i = 0; i < marks.size(); ++i)
        exec(QStringLiteral("insert into Wertung values (NULL, %1, %2, %3, %4, 0)")
                 .arg(judges.at(i))
                 .arg(participant)
                 .arg(round)
                 .arg(sqlValue(marks[i])));
}

int ScoringTest::addEntry(int participant, int place, int repetition, const QVariant& result,
                          const QVariant& total) {
    return exec(
        QStringLiteral(
            "insert into Teilnehmer_Rittern (Teilnehmer_id, Platz, Wiederholung, Wertung, WertungAlle) "
            "values (%1, %2, %3, %4, %5)")
            .arg(participant)
            .arg(place)
            .arg(repetition)
            .arg(sqlValue(result), sqlValue(total)));
}

// A null mark still gets its row, with NULL as the mark, which is not the same as a judge without
// a row.
void ScoringTest::addEntryMarks(int group, int entry, const std::vector<QVariant>& marks, int round) {
    const std::vector<int>& judges = judgesOf(group);
    for (size_t i = 0; i < marks.size(); ++i)
        exec(QStringLiteral("insert into Rittern (Teilnehmer_Rittern_id, Richter_id, Wertung, Durchgang) "
                            "values (%1, %2, %3, %4)")
                 .arg(entry)
                 .arg(judges.at(i))
                 .arg(sqlValue(marks[i]))
                 .arg(round));
}

void ScoringTest::selectEvent(int event) {
    dm().tbl_Veranstaltung.refresh();
    // A failed assertion leaves only this helper; the calling test is marked as failed but runs
    // on.
    ASSERT_TRUE(dm().tbl_Veranstaltung.locate({QStringLiteral("id")}, {event}));
}

// Sorted by mark, so the result does not depend on insertion order. Rows whose gewertet is still
// NULL are left out, because "not NULL" is not true in SQL.
std::vector<double> ScoringTest::notCounting(const QString& table, const QString& key, int id) {
    Statement statement(dm().Db,
                        QStringLiteral("select Wertung from %1 where %2=%3 and not gewertet order by Wertung")
                            .arg(table, key)
                            .arg(id));
    std::vector<double> marks;
    while (statement.step()) marks.push_back(statement.value(0).toDouble());
    return marks;
}

// Gives eight new participants the same marks in different row orders, so a test can show that the
// order of the rows does not influence the result. Order 0 runs judge by judge, 1 is its reverse,
// and 2 to 7 each shuffle the previous order further. byJudge may not have more lists than the
// group has judges, as the index is unchecked.
std::vector<int> ScoringTest::addMarksInEightOrders(int group,
                                                    const std::vector<std::vector<double>>& byJudge,
                                                    unsigned seed) {
    const std::vector<int>& judges = judgesOf(group);
    std::vector<std::pair<size_t, size_t>> rows;  // judge index, round index
    for (size_t j = 0; j < byJudge.size(); ++j)
        for (size_t round = 0; round < byJudge[j].size(); ++round) rows.push_back({j, round});
    std::mt19937 random(seed);
    std::vector<int> participants;
    for (int order = 0; order < 8; ++order) {
        if (order == 1)
            std::reverse(rows.begin(), rows.end());
        else if (order > 1)
            std::shuffle(rows.begin(), rows.end(), random);
        participants.push_back(addParticipant(group));
        for (const auto& [j, round] : rows)
            exec(QStringLiteral("insert into Wertung values (NULL, %1, %2, %3, %4, 0)")
                     .arg(judges[j])
                     .arg(participants.back())
                     .arg(round + 1)
                     .arg(byJudge[j][round]));
    }
    return participants;
}
