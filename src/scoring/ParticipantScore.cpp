// The scoring rules of one participant or tie-break entry: seven judges, six judges, and the count
// of a group's judges that chooses between them and the evaluation method.

#include "ScoringSql.h"
#include "SevenJudgeRule.h"
#include "data/u_dm.h"
#include "platform/sql/Database.h"
#include "platform/sql/SqlError.h"

#include <algorithm>
#include <vector>

namespace {

// What fills one slot: all marks of one judge added up.
// `rows` picks the marks in the flag statements.
struct SlotMarks {
    QVariant judge;
    double mark = 0.0;
    QString rows;
};

QString judgeCondition(const QVariant& judge) {
    return judge.isNull() ? QStringLiteral("Richter_id is null")
                          : QStringLiteral("Richter_id=%1").arg(judge.toLongLong());
}

// Rows arrive in ascending order of mark. Each judge's marks of all rounds are added first (in
// ascending order, so the total does not depend on the order of entry) and the judges' totals fill
// the slots; with one round they are the marks themselves. Grouping by judge also when there are
// seven rows or fewer: a judge without marks in some round must not split into several slots.
std::vector<SlotMarks> slotMarks(Query& marks, const MarkSource& source, int iId) {
    std::vector<SlotMarks> units;
    for (int row = 0; row < marks.recordCount(); ++row) {
        const QVariant judge = marks.valueAt(row, 1);
        const double mark = marks.valueAt(row, 2).toDouble();
        auto unit =
            std::find_if(units.begin(), units.end(), [&](const SlotMarks& u) { return u.judge == judge; });
        if (unit != units.end())
            unit->mark += mark;
        else
            units.push_back({judge, mark,
                             QStringLiteral("%1 and %2=%3").arg(judgeCondition(judge), source.key).arg(iId)});
    }
    std::stable_sort(units.begin(), units.end(),
                     [](const SlotMarks& a, const SlotMarks& b) { return a.mark < b.mark; });
    return units;
}

}  // namespace

int Tdm::funcGetAnzRichter(int iGrpId) {
    return qry
        .firstValue(QStringLiteral("select Count(*) from Gruppe_Richter where Gruppe_id=%1").arg(iGrpId))
        .toInt();
}

double Tdm::funcPunkteWertung7(int iId, bool bRittern) {
    const MarkSource source = markSource(bRittern);
    Transaction transaction(Db);
    qryGau.close();
    // An empty mark counts as 0.0, also in the order.
    qryGau.setSql(
        QStringLiteral(
            "select id,Richter_id,COALESCE(Wertung,0) as Wertung from %1 where %2=%3 order by Wertung")
            .arg(source.table, source.key)
            .arg(iId));
    qryGau.open();
    const std::vector<SlotMarks> units = slotMarks(qryGau, source, iId);
    qryGau.close();
    if (units.size() > 7)
        throw SqlError(QStringLiteral("Die Wertungen (%1 %2) stammen von mehr als sieben Preisrichtern. "
                                      "Bei sieben Preisrichtern in der Gruppe kann so nicht gewertet werden; "
                                      "bitte die Preisrichter der Gruppe prüfen.")
                           .arg(source.key)
                           .arg(iId));

    std::array<double, 7> sorted{};
    for (size_t s = 0; s < units.size(); ++s) sorted[s] = units[s].mark;
    const SevenSlotResult result = applySevenJudgeRule(sorted);

    // One statement per slot, in slot order; a slot without a mark names id 0, which matches no row.
    QString script;
    for (int s = 0; s < 7; ++s)
        script += QStringLiteral("update %1 set gewertet=%2 where %3;\n")
                      .arg(source.table, result.counts[s] ? QStringLiteral("True") : QStringLiteral("False"),
                           s < int(units.size()) ? units[s].rows : QStringLiteral("id=0"));
    qryGau.execSql(script);
    transaction.commit();
    return result.score;
}

double Tdm::funcPunkteWertung6(int iId, bool bRittern) {
    const MarkSource source = markSource(bRittern);
    Transaction transaction(Db);
    qryGau.execSql(
        QStringLiteral("update %1 set gewertet=True where %2=%3;").arg(source.table, source.key).arg(iId));
    qryGau.setSql(
        QStringLiteral("select Richter_id as id,COALESCE(SUM(Wertung),0) as Wertung from %1 where %2=%3 "
                       "group by Richter_id order by 2")
            .arg(source.table, source.key)
            .arg(iId));
    qryGau.open();
    const int judges = qryGau.recordCount();
    double score = 0.0;
    for (int row = 1; row < judges - 1; ++row) score += qryGau.valueAt(row, 1).toDouble();
    if (judges > 0) {
        const QVariant lowest = qryGau.valueAt(0, 0);
        const QVariant highest = qryGau.valueAt(judges - 1, 0);
        QString script;
        for (const QVariant& judge : {lowest, highest})
            script += QStringLiteral("update %1 set gewertet=False where %2 and %3=%4;\n")
                          .arg(source.table, judgeCondition(judge), source.key)
                          .arg(iId);
        qryGau.execSql(script);
    }
    qryGau.close();
    transaction.commit();
    return score;
}

double Tdm::funcPunkteRitternAlle(int iTeilRittern_id) {
    return totalOfMarks(*this, markSource(true), iTeilRittern_id);
}
