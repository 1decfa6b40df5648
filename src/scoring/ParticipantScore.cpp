/*
 * Scores one participant or tie-break entry by the seven- or six-judge rule: its mark rows are
 * read, totalled per judge and handed to the rule, and the resulting flags are written back as one
 * unit. The score itself is only returned; storing it is left to the caller.
 */
#include "ParticipantScore.h"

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

int ParticipantScore::judgesOfGroup(int iGrpId) {
    return m_dm.qry
        .firstValue(QStringLiteral("select Count(*) from Gruppe_Richter where Gruppe_id=%1").arg(iGrpId))
        .toInt();
}

double ParticipantScore::sevenJudgeScore(int iId, bool bRittern) {
    const MarkSource source = markSource(bRittern);
    const std::vector<MarkRow> marks = readMarks(m_dm.Db, source, iId);
    // Marks from more than seven judges throw here, before any flag is written.
    const RuleOutcome outcome = sevenJudgeOutcome(sevenJudgeTotals(marks, source, iId));
    runAsOneUnit(m_dm, [&] { writeFlags(m_dm.Db, source, changedFlags(outcome, marks)); });
    return outcome.score;
}

double ParticipantScore::sixJudgeScore(int iId, bool bRittern) {
    const MarkSource source = markSource(bRittern);
    const std::vector<MarkRow> marks = readMarks(m_dm.Db, source, iId);
    const RuleOutcome outcome = sixJudgeOutcome(judgeTotals(marks, false));
    runAsOneUnit(m_dm, [&] { writeFlags(m_dm.Db, source, changedFlags(outcome, marks)); });
    return outcome.score;
}

double ParticipantScore::tieBreakTotal(int iTeilRittern_id) {
    // Sums the marks whatever `gewertet` says, so those dropped by a rule are included.
    return totalOfMarks(m_dm, markSource(true), iTeilRittern_id);
}
