/*
 * Reads and writes judge numbers through the shared query. The number is held twice, in the
 * event's assignment and in each group's, and setInGroups() carries it from the first to the
 * second.
 */
#include "JudgeNumbers.h"

#include "NullAsZero.h"
#include "u_dm.h"

// Counts stored rows only: a number just typed must be posted first, or one clash counts as a
// single use.
bool JudgeNumbers::usedTwice(int eventId, int number) {
    return intOrZero(
               m_dm.qry.firstValue(QStringLiteral("select count(*) from Veranstaltung_Richter where Nr=%1\n"
                                                  "and Veranstaltung_id=%2")
                                       .arg(number)
                                       .arg(eventId))) >= 2;
}

int JudgeNumbers::highest(int eventId) {
    return intOrZero(m_dm.qry.firstValue(QStringLiteral("select Max(Nr)\n"
                                                        "from Veranstaltung_Richter\n"
                                                        "where Veranstaltung_id=%1")
                                             .arg(eventId)));
}

// The join to Gruppe confines the change to this event; the judge's groups in other events keep
// their numbers.
void JudgeNumbers::setInGroups(int eventId, int judgeId, int number) {
    m_dm.qry.execSql(QStringLiteral("update Gruppe_Richter set Nr=%1\n"
                                    "from Gruppe g\n"
                                    "where g.id=Gruppe_Richter.Gruppe_id and g.Veranstaltung_id=%2\n"
                                    "and Richter_id=%3")
                         .arg(number)
                         .arg(eventId)
                         .arg(judgeId));
}
