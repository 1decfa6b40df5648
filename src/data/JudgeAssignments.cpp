/*
 * Builds each statement from integer ids and runs it on the data module's one shared query. Reads
 * copy their result out and close the query before returning; whatever a caller had open there is
 * replaced. An event's judges are the source, and a group's assignments are a separate copy with
 * their own numbers.
 */
#include "JudgeAssignments.h"

#include "u_dm.h"

QList<int> judgesOfEvent(Tdm& dm, int eventId) {
    Query& qry = dm.qry;
    qry.setSql(QStringLiteral("select Richter_id from Veranstaltung_Richter where Veranstaltung_id=%1")
                   .arg(eventId));
    qry.open();
    QList<int> judges;
    for (int row = 0; row < qry.recordCount(); ++row) judges << qry.valueAt(row, 0).toInt();
    qry.close();
    return judges;
}

int judgeCountOfEvent(Tdm& dm, int eventId) {
    Query& qry = dm.qry;
    qry.setSql(
        QStringLiteral("select Count(*) from Veranstaltung_Richter where Veranstaltung_id=%1").arg(eventId));
    qry.open();
    // Count(*) without grouping gives one row even for an event without judges, so row 0 can be
    // read unchecked.
    const int count = qry.valueAt(0, 0).toInt();
    qry.close();
    return count;
}

void removeJudgeFromEvent(Tdm& dm, int judgeId, int eventId) {
    dm.qry.execSql(
        QStringLiteral("delete from Veranstaltung_Richter where\nRichter_id=%1\nand Veranstaltung_id=%2")
            .arg(judgeId)
            .arg(eventId));
}

// Only adds rows: assignments the group already has are neither removed nor looked at.
void copyEventJudgesToGroup(Tdm& dm, int groupId, int eventId) {
    dm.qry.execSql(
        QStringLiteral(
            "insert into Gruppe_Richter (Richter_id,Gruppe_id,Nr)\n"
            "select Richter_id,%1,Nr from Veranstaltung_Richter where Veranstaltung_id=%2 order by Nr")
            .arg(groupId)
            .arg(eventId));
}

void removeJudgeFromGroup(Tdm& dm, int judgeId, int groupId) {
    dm.qry.execSql(QStringLiteral("delete from Gruppe_Richter where\nRichter_id=%1\nand Gruppe_id=%2")
                       .arg(judgeId)
                       .arg(groupId));
}

// The position in the list decides the number: {12, 5} gives judge 12 number 1 and judge 5 number
// 2. An id not assigned to the group matches no row but still uses up its number.
void numberGroupJudges(Tdm& dm, int groupId, const QList<int>& judgeIds) {
    QStringList statements;
    for (int i = 0; i < judgeIds.size(); ++i)
        statements << QStringLiteral("update Gruppe_Richter set Nr=%1 where Gruppe_id=%2 and Richter_id=%3;")
                          .arg(i + 1)
                          .arg(groupId)
                          .arg(judgeIds[i]);
    dm.qry.execSql(statements.join('\n'));
}
