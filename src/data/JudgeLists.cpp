/*
 * Answers from the shared query of the data module. Both judge lists come from one helper that
 * joins an assignment table to the judges' names; the two yes-or-no questions count rows.
 */
#include "JudgeLists.h"

#include "u_dm.h"

namespace JudgeLists {

namespace {

// `source` and `owner` are pasted into the SQL as they are, so each must end with a line break;
// `source` must name the assignment table r1 and the judges r.
QList<Judge> judges(Tdm& dm, const QString& source, const QString& owner) {
    Query& qry = dm.qry;
    qry.close();
    // In SQL a NULL operand makes the whole joined text NULL, hence COALESCE on each part. Without
    // a number the label starts with a blank, which trimmed() removes below.
    qry.setSql(
        QStringLiteral("select COALESCE(CAST(r1.Nr AS TEXT),'')||' '||TRIM(COALESCE(r.Nachname,''))||' '||\n"
                       "TRIM(COALESCE(r.Vorname,'')) as Richter,r.id as Richter_id\n") +
        source + QStringLiteral("where r.id=r1.Richter_id and\n") + owner + QStringLiteral("order by Nr"));
    qry.open();
    QList<Judge> found;
    for (int row = 0; row < qry.recordCount(); ++row)
        found.append({qry.valueAt(row, QStringLiteral("Richter_id")).toInt(),
                      qry.valueAt(row, QStringLiteral("Richter")).toString().trimmed()});
    qry.close();
    return found;
}

}  // namespace

QList<Judge> judgesOfEvent(Tdm& dm, int eventId) {
    return judges(dm, QStringLiteral("from Veranstaltung_Richter r1,Richter r\n"),
                  QStringLiteral("r1.Veranstaltung_id=%1\n").arg(eventId));
}

QList<Judge> judgesOfGroup(Tdm& dm, int groupId) {
    return judges(dm, QStringLiteral("from Gruppe_Richter r1,Richter r\n"),
                  QStringLiteral("r1.Gruppe_id=%1\n").arg(groupId));
}

// Withdrawn participants count too, as the query does not look at Abgesagt.
bool groupHasParticipants(Tdm& dm, int groupId) {
    return dm.qry
               .firstValue(QStringLiteral("select Count(id) from Teilnehmer where Gruppe_id=%1").arg(groupId))
               .toInt() > 0;
}

bool isJudgeOfGroup(Tdm& dm, int judgeId, int groupId) {
    return dm.qry
               .firstValue(QStringLiteral("select Count(id) from Gruppe_Richter where\n"
                                          "Richter_id=%1 and Gruppe_id=%2")
                               .arg(judgeId)
                               .arg(groupId))
               .toInt() > 0;
}

}  // namespace JudgeLists
