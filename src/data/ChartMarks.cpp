/*
 * Fills a query with the marks of one group, one row for each mark with its judge and participant,
 * ordered by judge and then start number.
 */
#include "ChartMarks.h"

#include "platform/sql/Query.h"

namespace ChartMarks {

void showMarksOfGroup(Query& query, int groupId, bool byName) {
    query.close();
    // Either way the first column is called Teilnehmer, so readers need not know the choice.
    // Withdrawn participants (Abgesagt not 0) are left out.
    query.setSql(
        (byName ? QStringLiteral("select TRIM(TRIM(COALESCE(p.Nachname,''))||' "
                                 "'||TRIM(COALESCE(p.Vorname,''))) as Teilnehmer,\n")
                : QStringLiteral("select t.Nr as Teilnehmer,\n")) +
        QStringLiteral(
            "TRIM(COALESCE(r.Nachname,r.Vorname)) as Richter,w.Wertung,\n"
            "t.id as Teilnehmer_id,t.Nr,r.id as Richter_id,r.Vorname as RichterVorname\n"
            "from Teilnehmer t,Wertung w, Person p, Richter r\n"
            "where t.id=w.Teilnehmer_id and t.Person_id=p.id and w.Richter_id=r.id and t.Abgesagt=0 and\n"
            "t.Gruppe_id=:Gruppe_id\n"
            "order by TRIM(COALESCE(r.Nachname,r.Vorname)) collate german,t.Nr,w.Wertung"));
    query.setParam(QStringLiteral("Gruppe_id"), groupId);
    query.open();
}

}  // namespace ChartMarks
