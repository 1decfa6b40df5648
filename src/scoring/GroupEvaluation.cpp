// Evaluating a group: every participant's score and total, then the places in ranking order.
//
// The group is read in one pass and written with prepared statements and id sets; what ends up in
// the database is what the statement-by-statement sequence of the rules gives.

#include "ScoringSql.h"
#include "data/u_dm.h"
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

void Tdm::procAuswertung(int iGrId) {
    // A mark that is no number would otherwise surface as a raw engine text naming nobody.
    checkMarksAreNumbers(iGrId);
    runAsOneUnit(*this, [&] {
        const int judges = funcGetAnzRichter(iGrId);
        const bool sum = sumMethod(*this, iGrId);
        const MarkSource source = markSource(false);
        // The average is rounded by the engine's ROUND, as the evaluation-method query does it.
        Statement roundAverage(Db, QStringLiteral("select ROUND(?1,1)"));
        // The numbers are bound as the text the statement would carry (15 significant digits), which the
        // engine converts like a literal: equal marks added in another order give the same stored score,
        // and ties stay ties.
        // A row whose values stay is left alone: on a long history rewriting the indexed scores costs
        // more than the whole evaluation.
        Statement store(Db, QStringLiteral("update Teilnehmer set Wertung=?1,WertungAlle=?2 where id=?3 and "
                                           "(Wertung is not ?1 or WertungAlle is not ?2)"));
        RuleOutcome flags;
        for (const ParticipantMarks& p : readGroupMarks(Db, iGrId)) {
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
        writeFlags(Db, source, flags);
        procPlaetzeEintragen(1, iGrId);
    });
}

void Tdm::procSetAnzeigeAlle(int iId, int iId1) {
    qryUpdate.execSql(QStringLiteral("update Teilnehmer set AnzeigeAlle=True where id=%1;\n"
                                     "update Teilnehmer set AnzeigeAlle=True where id=%2;")
                          .arg(iId)
                          .arg(iId1));
}

namespace {

// A participant as placement sees it. `tieBreak` is the third ranking key: for a participant who
// danced in a tie-break, its result in each repetition, first repetition first, then the total of the
// marks of its latest tie-break entry; otherwise its stored tie-break value (empty ranks as 0).
struct Ranked {
    qint64 id = 0;
    double score = 0.0;
    double total = 0.0;
    double tieBreakValue = 0.0;  // `Rittern` as stored
    std::vector<double> tieBreak;
    QVariant storedPlace;
    int place = 0;
    bool placeWritten = false;

    bool sameRank(const Ranked& o) const {
        return score == o.score && total == o.total && tieBreak == o.tieBreak;
    }
    bool ranksBefore(const Ranked& o) const {
        if (score != o.score)
            return score > o.score;
        if (total != o.total)
            return total > o.total;
        if (tieBreak != o.tieBreak)
            return tieBreak > o.tieBreak;
        return id < o.id;
    }
};

std::vector<Ranked> readRanked(Database& db, int iGrId) {
    Statement statement(
        db, QStringLiteral("select id,Wertung,WertungAlle,Rittern,Platz from Teilnehmer where Gruppe_id=?1"));
    statement.bind(1, iGrId);
    std::vector<Ranked> participants;
    while (statement.step()) {
        Ranked r;
        r.id = statement.int64(0);
        r.score = statement.value(1).toDouble();
        r.total = statement.value(2).toDouble();
        r.tieBreakValue = statement.value(3).toDouble();
        r.tieBreak = {r.tieBreakValue};
        r.storedPlace = statement.value(4);
        participants.push_back(r);
    }
    return participants;
}

// The tie-break results of the group's participants, repetition by repetition, with the value the
// tie-break values are made of (the sum, or the average rounded to one decimal), and the total of
// each participant's latest entry. Repetitions order only those who were carried into them together,
// because only those have results for them; whoever is still equal after the last one is ordered by
// that total. Participants without entries keep their stored tie-break value.
void readTieBreakOrder(Database& db, int iGrId, bool sum, std::vector<Ranked>& participants) {
    Statement statement(
        db, QStringLiteral("select r.Teilnehmer_id,r.Wiederholung,%1,"
                           "(select x.WertungAlle from Teilnehmer_Rittern x "
                           "where x.Teilnehmer_id=r.Teilnehmer_id order by x.id desc limit 1) "
                           "from Teilnehmer_Rittern r, Teilnehmer t "
                           "where r.Teilnehmer_id=t.id and t.Gruppe_id=?1 "
                           "group by 1,2 order by 1,2")
                .arg(sum ? QStringLiteral("SUM(r.Wertung)") : QStringLiteral("Round(AVG(r.Wertung),1)")));
    statement.bind(1, iGrId);
    std::map<qint64, std::vector<double>> orders;
    std::map<qint64, double> latestTotals;
    while (statement.step()) {
        const qint64 id = statement.int64(0);
        orders[id].push_back(statement.value(2).toDouble());
        latestTotals[id] = statement.value(3).toDouble();
    }
    for (Ranked& r : participants) {
        const auto order = orders.find(r.id);
        if (order == orders.end())
            continue;
        r.tieBreak = order->second;
        r.tieBreak.push_back(latestTotals[r.id]);
    }
}

}  // namespace

void Tdm::procPlaetzeEintragen(int iAbPlatz, int iGrId) {
    runAsOneUnit(*this, [&] {
        const int judges = funcGetAnzRichter(iGrId);
        const bool marksNeighbours = judges == 6 || judges == 7;

        std::vector<Ranked> ranked = readRanked(Db, iGrId);
        readTieBreakOrder(Db, iGrId, sumMethod(*this, iGrId), ranked);
        std::sort(ranked.begin(), ranked.end(),
                  [](const Ranked& a, const Ranked& b) { return a.ranksBefore(b); });

        // Competition ranking: equal participants share a place, the next place is the position.
        Statement storePlace(
            Db, QStringLiteral("update Teilnehmer set Platz=?1 where id=?2 and Platz is not ?1"));
        std::vector<qint64> equalScores;
        for (size_t i = 0; i < ranked.size(); ++i) {
            Ranked& r = ranked[i];
            r.place = i > 0 && r.sameRank(ranked[i - 1]) ? ranked[i - 1].place : int(i) + 1;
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
                r.placeWritten = true;
            }
        }
        // The reset and the marks in one pass over the group's rows.
        Db.exec(
            QStringLiteral(
                "update Teilnehmer set AnzeigeAlle=%1 where Gruppe_id=%2 and AnzeigeAlle is not %1")
                .arg(equalScores.empty()
                         ? QStringLiteral("False")
                         : QStringLiteral("CASE WHEN %1 THEN True ELSE False END").arg(idList(equalScores)))
                .arg(iGrId));

        // Participants whom a tie-break left exactly equal (same place, same tie-break value) get the
        // total of all marks of their latest tie-break entry as tie-break value, as the lists show it.
        // Their order among themselves already followed those totals above.
        std::vector<Ranked*> byPlace;
        for (Ranked& r : ranked) byPlace.push_back(&r);
        // Index PLATZ order: an empty place first, equal places by id.
        const auto placeKey = [](const Ranked* r) {
            const bool known = r->placeWritten || !r->storedPlace.isNull();
            return std::tuple(known, r->placeWritten ? r->place : r->storedPlace.toInt(), r->id);
        };
        std::sort(byPlace.begin(), byPlace.end(),
                  [&](const Ranked* a, const Ranked* b) { return placeKey(a) < placeKey(b); });
        std::vector<qint64> leftEqual;
        int previousPlace = 0;
        double previousValue = 0.0;
        qint64 previousId = byPlace.empty() ? 0 : byPlace.front()->id;
        for (const Ranked* r : byPlace) {
            const int place = std::get<1>(placeKey(r));
            if (place == previousPlace && r->tieBreakValue == previousValue) {
                leftEqual.push_back(previousId);
                leftEqual.push_back(r->id);
            }
            previousPlace = place;
            previousValue = r->tieBreakValue;
            previousId = r->id;
        }
        if (!leftEqual.empty())
            Db.exec(
                QStringLiteral("update Teilnehmer set Rittern=\n"
                               "(select tr.WertungAlle from Teilnehmer_Rittern tr where "
                               "tr.Teilnehmer_id=Teilnehmer.id order by tr.id desc limit 1)\n"
                               "where %1 and exists "
                               "(select 1 from Teilnehmer_Rittern tr where tr.Teilnehmer_id=Teilnehmer.id)")
                    .arg(idList(leftEqual)));
        showByPlace(*this);
    });
}
