// The medal table: first, second and third places per club over all groups of the current event.

#include "ScoringSql.h"
#include "data/u_dm.h"

void Tdm::procMedallienspiegel() {
    runAsOneUnit(*this, [&] {
        qryUpdate.execSql(QStringLiteral("delete from tmpMedallienspiegel"));
        if (!tbl_Veranstaltung.isOpen() || tbl_Veranstaltung.recNo() < 0)
            return;
        const int event = tbl_Veranstaltung.value(QStringLiteral("id")).toInt();

        qryAw.setSql(QStringLiteral("select ve1.id as Verein_id\n"
                                    "from Gruppe g, Veranstaltung v, Teilnehmer t,Person p,Verein ve1\n"
                                    "where g.Veranstaltung_id=v.id and g.id=t.Gruppe_id and\n"
                                    "p.id=t.Person_id and p.Verein_id=ve1.id\n"
                                    "and v.Id=%1\ngroup by 1")
                         .arg(event));
        qryAw.open();
        QString script;
        for (int row = 0; row < qryAw.recordCount(); ++row)
            script += QStringLiteral("insert into tmpMedallienspiegel values (%1,%2,0,0,0,0,0);\n")
                          .arg(event)
                          .arg(qryAw.valueAt(row, 0).toInt());
        qryAw.close();
        if (script.isEmpty())
            return;
        qryUpdate.execSql(script);

        // Every club counts, whether or not the event names an organising club. Only places 1 to 3
        // are medals (a place 0 would name no column).
        qryAw.setSql(QStringLiteral("select ve1.id as Verein_id,\n"
                                    "t.Platz, Count(*) as Anzahl,\n"
                                    "CASE WHEN Platz=1 THEN Count(*)*3 WHEN Platz=2 THEN Count(*)*2 "
                                    "WHEN Platz=3 THEN Count(*)*1 ELSE 0 END as Punkte\n"
                                    "from Gruppe g, Veranstaltung v, Teilnehmer t,Person p,Verein ve1\n"
                                    "where g.Veranstaltung_id=v.id and g.id=t.Gruppe_id and\n"
                                    "p.id=t.Person_id and p.Verein_id=ve1.id and t.Platz>=1 and t.Platz<=3\n"
                                    "and v.Id=%1\ngroup by 1,2\norder by 1,2")
                         .arg(event));
        qryAw.open();
        script.clear();
        int club = -1;
        int points = 0;
        int count = 0;
        for (int row = 0; row < qryAw.recordCount(); ++row) {
            const int rowClub = qryAw.valueAt(row, 0).toInt();
            if (rowClub != club) {
                club = rowClub;
                points = 0;
                count = 0;
            }
            const int places = qryAw.valueAt(row, 2).toInt();
            points += qryAw.valueAt(row, 3).toInt();
            count += places;
            script += QStringLiteral(
                          "update tmpMedallienspiegel set Platz%1=%2,Punkte=%3,Anzahl=%4 "
                          "where Veranstaltung_id=%5 and Verein_id=%6;\n")
                          .arg(qryAw.valueAt(row, 1).toInt())
                          .arg(places)
                          .arg(points)
                          .arg(count)
                          .arg(event)
                          .arg(club);
        }
        qryAw.close();
        if (!script.isEmpty())
            qryUpdate.execSql(script);
    });
}
