// Evaluating a group: every participant's score and total, then the places in ranking order.
//
// The group is read in one pass and written with prepared statements and id sets; what ends up in
// the database is what the statement-by-statement sequence of the rules gives.

#include "GroupEvaluation.h"

#include "GroupRanking.h"
#include "GroupStatus.h"
#include "ParticipantScore.h"
#include "ScoringSql.h"
#include "data/DataChecks.h"
#include "data/MarkJournal.h"
#include "data/ReplacedTieBreak.h"
#include "data/u_dm.h"
#include "platform/sql/Engine.h"
#include "platform/sql/SqlText.h"
#include "platform/sql/Statement.h"

#include <algorithm>
#include <map>

namespace {

struct ParticipantMarks {
    qint64 id = 0;
    std::vector<MarkRow> marks;
    int given = 0;  // marks that are not empty
};

// Every participant of the group with its marks, in one read.
std::vector<ParticipantMarks> readGroupMarks(Database& db, int iGrId) {
    Statement statement(db, QStringLiteral("select t.id,%1 from Teilnehmer t left join Wertung w on "
                                           "w.Teilnehmer_id=t.id where t.Gruppe_id=?1 order by t.id,w.id")
                                .arg(markColumns(QStringLiteral("w"))));
    statement.bind(1, iGrId);
    std::vector<ParticipantMarks> participants;
    while (statement.step()) {
        const qint64 id = statement.int64(0);
        if (participants.empty() || participants.back().id != id)
            participants.push_back({id, {}, 0});
        const MarkRow row = markRow(statement, 1);
        if (row.id == 0)  // no marks at all
            continue;
        participants.back().marks.push_back(row);
        participants.back().given += row.given ? 1 : 0;
    }
    return participants;
}

// The plain sum of the marks in the order the engine's SUM adds them (by row); an empty mark adds 0.
double sumOfMarks(const std::vector<MarkRow>& marks) {
    double sum = 0.0;
    for (const MarkRow& m : marks) sum += m.mark;
    return sum;
}

}  // namespace

void GroupEvaluation::evaluate(int iGrId) {
    // A mark that is no number would otherwise surface as a raw engine text naming nobody.
    DataChecks(m_dm).checkMarksAreNumbers(iGrId);
    runAsOneUnitOfGroup(m_dm, iGrId, [&] {
        const std::map<qint64, int> placesBefore = MarkJournal::places(m_dm.Db, iGrId);
        const int judges = ParticipantScore(m_dm).judgesOfGroup(iGrId);
        const bool sum = sumMethod(m_dm, iGrId);
        const MarkSource source = markSource(false);
        // The average is rounded by the engine's ROUND, as the evaluation-method query does it.
        Statement roundAverage(m_dm.Db, QStringLiteral("select ROUND(?1,1)"));
        // The numbers are bound as the text the statement would carry (15 significant digits), which the
        // engine converts like a literal: equal marks added in another order give the same stored score,
        // and ties stay ties.
        // A row whose values stay is left alone: on a long history rewriting the indexed scores costs
        // more than the whole evaluation.
        Statement store(m_dm.Db,
                        QStringLiteral("update Teilnehmer set Wertung=?1,WertungAlle=?2 where id=?3 and "
                                       "not (Wertung %1 ?1 and WertungAlle %1 ?2)")
                            .arg(m_dm.Db.engine().nullSafeEqual()));
        RuleOutcome flags;
        for (const ParticipantMarks& p : readGroupMarks(m_dm.Db, iGrId)) {
            const double total = sumOfMarks(p.marks);
            double score = total;
            if (judges == 7 || judges == 6) {
                const RuleOutcome outcome =
                    judges == 7 ? sevenJudgeOutcome(sevenJudgeTotals(p.marks, source, int(p.id)))
                                : sixJudgeOutcome(judgeTotals(p.marks, false));
                score = outcome.score;
                const RuleOutcome changed = changedFlags(outcome, p.marks);
                flags.counting.insert(flags.counting.end(), changed.counting.begin(), changed.counting.end());
                flags.notCounting.insert(flags.notCounting.end(), changed.notCounting.begin(),
                                         changed.notCounting.end());
            } else if (!sum) {
                score = 0.0;
                if (p.given > 0) {
                    roundAverage.bind(1, total / p.given);
                    roundAverage.step();
                    score = roundAverage.value(0).toDouble();
                    roundAverage.reset();
                }
            }
            store.bind(1, sqlNumber(score));
            store.bind(2, sqlNumber(total));
            store.bind(3, p.id);
            store.exec();
            store.reset();
        }
        writeFlags(m_dm.Db, source, flags);
        enterPlaces(1, iGrId);
        MarkJournal(m_dm.Db, m_dm.seatName()).noteEvaluation(iGrId, placesBefore);
        storeResultNote(m_dm, iGrId);
    });
}

void GroupEvaluation::showTotals(int iId, int iId1) {
    m_dm.qryUpdate.execSql(QStringLiteral("update Teilnehmer set AnzeigeAlle=True where id=%1;\n"
                                          "update Teilnehmer set AnzeigeAlle=True where id=%2;")
                               .arg(iId)
                               .arg(iId1));
}

void GroupEvaluation::enterPlaces(int iAbPlatz, int iGrId) {
    runAsOneUnitOfGroup(m_dm, iGrId, [&] {
        const int judges = ParticipantScore(m_dm).judgesOfGroup(iGrId);
        const bool marksNeighbours = judges == 6 || judges == 7;

        std::vector<RankedParticipant> ranked =
            rankGroup(m_dm.Db, iGrId, sumMethod(m_dm, iGrId)).participants;

        // Competition ranking: equal participants share a place, the next place is the position.
        Statement storePlace(
            m_dm.Db, QStringLiteral("update Teilnehmer set Platz=?1 where id=?2 and not (Platz %1 ?1)")
                         .arg(m_dm.Db.engine().nullSafeEqual()));
        std::vector<qint64> equalScores;
        std::vector<bool> placeWritten(ranked.size(), false);
        for (size_t i = 0; i < ranked.size(); ++i) {
            const RankedParticipant& r = ranked[i];
            if (marksNeighbours && i > 0 && r.score == ranked[i - 1].score) {
                if (equalScores.empty() || equalScores.back() != ranked[i - 1].id)
                    equalScores.push_back(ranked[i - 1].id);
                equalScores.push_back(r.id);
            }
            if (r.place >= iAbPlatz) {
                storePlace.bind(1, r.place);
                storePlace.bind(2, r.id);
                storePlace.exec();
                storePlace.reset();
                placeWritten[i] = true;
            }
        }
        // The reset and the marks in one pass over the group's rows.
        m_dm.Db.exec(
            QStringLiteral(
                "update Teilnehmer set AnzeigeAlle=%1 where Gruppe_id=%2 and not (AnzeigeAlle %3 %1)")
                .arg(equalScores.empty()
                         ? QStringLiteral("False")
                         : QStringLiteral("CASE WHEN %1 THEN True ELSE False END").arg(idList(equalScores)))
                .arg(iGrId)
                .arg(m_dm.Db.engine().nullSafeEqual()));

        // Participants whom a tie-break left exactly equal (same place, same tie-break value) get the
        // total of all marks of their latest tie-break entry as tie-break value, as the lists show it.
        // Their order among themselves already followed those totals above.
        // Index PLATZ order: an empty place first, equal places by id.
        std::vector<std::tuple<bool, int, qint64, double>> byPlace;
        for (size_t i = 0; i < ranked.size(); ++i) {
            const RankedParticipant& r = ranked[i];
            byPlace.emplace_back(placeWritten[i] || !r.storedPlace.isNull(),
                                 placeWritten[i] ? r.place : r.storedPlace.toInt(), r.id, r.tieBreakValue);
        }
        std::sort(byPlace.begin(), byPlace.end());
        std::vector<qint64> leftEqual;
        int previousPlace = 0;
        double previousValue = 0.0;
        qint64 previousId = byPlace.empty() ? 0 : std::get<2>(byPlace.front());
        for (const auto& [known, place, id, value] : byPlace) {
            if (place == previousPlace && value == previousValue) {
                leftEqual.push_back(previousId);
                leftEqual.push_back(id);
            }
            previousPlace = place;
            previousValue = value;
            previousId = id;
        }
        if (!leftEqual.empty())
            m_dm.Db.exec(QStringLiteral("update Teilnehmer set Rittern=\n"
                                        "(select tr.WertungAlle from Teilnehmer_Rittern tr where "
                                        "tr.Teilnehmer_id=Teilnehmer.id and %2 "
                                        "order by tr.id desc limit 1)\n"
                                        "where %1 and exists (select 1 from Teilnehmer_Rittern tr where "
                                        "tr.Teilnehmer_id=Teilnehmer.id and %2)")
                             .arg(idList(leftEqual), notReplacedTieBreak(QStringLiteral("tr"))));
        showByPlace(m_dm);
    });
}
