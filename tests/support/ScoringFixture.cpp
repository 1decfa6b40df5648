/*
 * Fills the data module's database with competition data for scoring tests, partly through
 * CompetitionBuilder and partly through direct SQL. Every builder method returns the new row's id,
 * which the next one takes: an event for its groups, a group for its participants, a participant
 * for marks and entries. The judges made with a group are remembered under the group's id, so
 * marks can only be added to groups that addGroup made. Rows written here bypass the data module's
 * open tables, which is why the event table is refreshed before it is used.
 */
#include "ScoringFixture.h"

#include "CompetitionBuilder.h"
#include "data/u_dm.h"
#include "platform/sql/Statement.h"

#include <QStringList>
#include <algorithm>
#include <random>

void ScoringTest::SetUp() {
    startDataModule();
}

CompetitionBuilder ScoringTest::build() {
    return CompetitionBuilder(dm().Db);
}

int ScoringTest::addClub(const QString& name) {
    return build().club(QString(), name);
}

int ScoringTest::addEvent(const QString& method, int anzRitter, const QString& clubId) {
    // The method is quoted by the statement and the club id is not, so the default "NULL" arrives
    // as an SQL NULL and a number as a number. Method and club go into one arg call, so a percent
    // sign in one is not taken for a placeholder of the other.
    const int event = exec(
        QStringLiteral("insert into Veranstaltung (Bezeichnung, Datum, AnzRitter, Auswertung, Verein_id) "
                       "values ('Gaufest', '2026-05-01', %1, '%2', %3)")
            .arg(anzRitter)
            .arg(method, clubId));
    dm().tbl_Veranstaltung.refresh();
    return event;
}

int ScoringTest::addGroup(int event, int judges, int rounds) {
    const int group = build().group(event, QStringLiteral("Buam"), QString(), rounds);
    // Taking the reference creates the entry, so a group with 0 judges still has an empty list and
    // judgesOf does not throw for it.
    std::vector<int>& ids = m_judges[group];
    for (int nr = 1; nr <= judges; ++nr) {
        const int judge = build().judge(QStringLiteral("Richter %1").arg(nr), QString());
        build().groupJudge(group, judge, nr);
        ids.push_back(judge);
    }
    return group;
}

int ScoringTest::addParticipant(int group, int nr, const QString& clubId, bool withdrawn) {
    // The builder takes 0 for no club; text that is no number also ends up as 0.
    const int club = clubId == QLatin1String("NULL") ? 0 : clubId.toInt();
    return build().dancer(group, nr, QStringLiteral("Tänzer"), QString::number(++m_nextPerson), club,
                          withdrawn);
}

namespace {
QString sqlValue(const QVariant& v) {
    // 17 significant digits bring a double back unchanged, so stored scores can be compared
    // exactly.
    return v.isNull() ? QStringLiteral("NULL") : QString::number(v.toDouble(), 'g', 17);
}
}  // namespace

int ScoringTest::addResult(int group, double score, double total, const QVariant& tieBreak) {
    const int participant = addParticipant(group);
    exec(QStringLiteral("update Teilnehmer set Wertung=%1, WertungAlle=%2, Rittern=%3 where id=%4")
             .arg(sqlValue(score), sqlValue(total), sqlValue(tieBreak))
             .arg(participant));
    return participant;
}

void ScoringTest::addMarks(int group, int participant, const std::vector<double>& marks, int round) {
    const std::vector<int>& judges = judgesOf(group);
    // Marks pair with judges by position. Fewer marks than judges leave the last judges without
    // one; more make at() throw.
    for (size_t i = 0; i < marks.size(); ++i) build().mark(judges.at(i), participant, round, marks[i]);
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

void ScoringTest::addEntryMarks(int group, int entry, const std::vector<QVariant>& marks, int round) {
    const std::vector<int>& judges = judgesOf(group);
    for (size_t i = 0; i < marks.size(); ++i) build().tieBreakMark(judges.at(i), entry, round, marks[i]);
}

void ScoringTest::selectEvent(int event) {
    dm().tbl_Veranstaltung.refresh();
    // A failed ASSERT leaves only this method: the calling test goes on, already marked as failed.
    ASSERT_TRUE(dm().tbl_Veranstaltung.locate({QStringLiteral("id")}, {event}));
}

std::vector<double> ScoringTest::notCounting(const QString& table, const QString& key, int id) {
    Statement statement(
        dm().Db,
        QStringLiteral("select Wertung from %1 where %2=%3 and not gewertet order by Wertung nulls first")
            .arg(table, key)
            .arg(id));
    // A NULL mark reads as 0.0 and, sorted first, stands at the front of the list.
    std::vector<double> marks;
    while (statement.step()) marks.push_back(statement.value(0).toDouble());
    return marks;
}

std::vector<int> ScoringTest::addMarksInEightOrders(int group,
                                                    const std::vector<std::vector<double>>& byJudge,
                                                    unsigned seed) {
    const std::vector<int>& judges = judgesOf(group);
    std::vector<std::pair<size_t, size_t>> rows;  // judge index, round index
    for (size_t j = 0; j < byJudge.size(); ++j)
        for (size_t round = 0; round < byJudge[j].size(); ++round) rows.push_back({j, round});
    std::mt19937 random(seed);
    std::vector<int> participants;
    // Pass 0 enters the rows as built, pass 1 reversed, and passes 2 to 7 shuffle what the pass
    // before left. With two judges and two rounds, pass 0 is (0,0), (0,1), (1,0), (1,1) and pass 1
    // starts with (1,1). The same seed repeats the same orders with the same standard library.
    for (int order = 0; order < 8; ++order) {
        if (order == 1)
            std::reverse(rows.begin(), rows.end());
        else if (order > 1)
            std::shuffle(rows.begin(), rows.end(), random);
        participants.push_back(addParticipant(group));
        for (const auto& [j, round] : rows)
            build().mark(judges[j], participants.back(), int(round) + 1, byJudge[j][round]);
    }
    return participants;
}
