// The scoring rules of one participant or tie-break entry: seven judges, six judges, and the count
// of a group's judges that chooses between them and the evaluation method.

#include "ScoringSql.h"
#include "data/u_dm.h"
#include "platform/sql/Database.h"
#include "platform/sql/Statement.h"

namespace {

std::vector<MarkRow> readMarks(Database& db, const MarkSource& source, int iId) {
    Statement statement(db, QStringLiteral("select %1 from %2 m where m.%3=?1")
                                .arg(markColumns(QStringLiteral("m")), source.table, source.key));
    statement.bind(1, iId);
    std::vector<MarkRow> marks;
    while (statement.step()) marks.push_back(markRow(statement, 0));
    return marks;
}

}  // namespace

int Tdm::funcGetAnzRichter(int iGrpId) {
    return qry
        .firstValue(QStringLiteral("select Count(*) from Gruppe_Richter where Gruppe_id=%1").arg(iGrpId))
        .toInt();
}

double Tdm::funcPunkteWertung7(int iId, bool bRittern) {
    const MarkSource source = markSource(bRittern);
    const std::vector<MarkRow> marks = readMarks(Db, source, iId);
    const RuleOutcome outcome = sevenJudgeOutcome(sevenJudgeTotals(marks, source, iId));
    runAsOneUnit(*this, [&] { writeFlags(Db, source, changedFlags(outcome, marks)); });
    return outcome.score;
}

double Tdm::funcPunkteWertung6(int iId, bool bRittern) {
    const MarkSource source = markSource(bRittern);
    const std::vector<MarkRow> marks = readMarks(Db, source, iId);
    const RuleOutcome outcome = sixJudgeOutcome(judgeTotals(marks, false));
    runAsOneUnit(*this, [&] { writeFlags(Db, source, changedFlags(outcome, marks)); });
    return outcome.score;
}

double Tdm::funcPunkteRitternAlle(int iTeilRittern_id) {
    return totalOfMarks(*this, markSource(true), iTeilRittern_id);
}
