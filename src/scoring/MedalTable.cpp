/*
 * Refills the work table tmpMedallienspiegel for the data module's current event, as one
 * transaction. A first pass inserts a zero row for every club with a participant in the event; a
 * second reads the medals grouped by club and place and updates those rows. Both passes collect
 * their statements in a script while the query is open and run it after closing.
 */
#include "MedalTable.h"

#include "ScoringSql.h"
#include "data/u_dm.h"

void MedalTable::build() {
    runAsOneUnit(m_dm, [&] {
        // Emptied before the check for a current event, so that without one no rows of an earlier
        // event stay behind.
        m_dm.qryUpdate.execSql(QStringLiteral("delete from tmpMedallienspiegel"));
        if (!m_dm.tbl_Veranstaltung.isOpen() || m_dm.tbl_Veranstaltung.recNo() < 0)
            return;
        const int event = m_dm.tbl_Veranstaltung.value(QStringLiteral("id")).toInt();

        m_dm.qryAw.setSql(QStringLiteral("select ve1.id as Verein_id\n"
                                         "from Gruppe g, Veranstaltung v, Teilnehmer t,Person p,Verein ve1\n"
                                         "where g.Veranstaltung_id=v.id and g.id=t.Gruppe_id and\n"
                                         "p.id=t.Person_id and p.Verein_id=ve1.id\n"
                                         "and v.Id=%1\ngroup by 1")
                              .arg(event));
        m_dm.qryAw.open();
        QString script;
        for (int row = 0; row < m_dm.qryAw.recordCount(); ++row)
            script += QStringLiteral("insert into tmpMedallienspiegel values (%1,%2,0,0,0,0,0);\n")
                          .arg(event)
                          .arg(m_dm.qryAw.valueAt(row, 0).toInt());
        m_dm.qryAw.close();
        if (script.isEmpty())
            return;
        // These rows must exist before the second pass, which only updates. A club without medals
        // keeps its zeros.
        m_dm.qryUpdate.execSql(script);

        // Every club counts, whether or not the event names an organising club. Only places 1 to 3
        // are medals (a place 0 would name no column).
        m_dm.qryAw.setSql(
            QStringLiteral("select ve1.id as Verein_id,\n"
                           "t.Platz, Count(*) as Anzahl,\n"
                           "CASE WHEN Platz=1 THEN Count(*)*3 WHEN Platz=2 THEN Count(*)*2 "
                           "WHEN Platz=3 THEN Count(*)*1 ELSE 0 END as Punkte\n"
                           "from Gruppe g, Veranstaltung v, Teilnehmer t,Person p,Verein ve1\n"
                           "where g.Veranstaltung_id=v.id and g.id=t.Gruppe_id and\n"
                           "p.id=t.Person_id and p.Verein_id=ve1.id and t.Platz>=1 and t.Platz<=3\n"
                           "and v.Id=%1\ngroup by 1,2\norder by 1,2")
                .arg(event));
        m_dm.qryAw.open();
        script.clear();
        int club = -1;
        int points = 0;
        int count = 0;
        for (int row = 0; row < m_dm.qryAw.recordCount(); ++row) {
            const int rowClub = m_dm.qryAw.valueAt(row, 0).toInt();
            // The rows come ordered by club, so a new club id starts the running sums anew.
            if (rowClub != club) {
                club = rowClub;
                points = 0;
                count = 0;
            }
            const int places = m_dm.qryAw.valueAt(row, 2).toInt();
            points += m_dm.qryAw.valueAt(row, 3).toInt();
            count += places;
            // Punkte and Anzahl are overwritten with the sums so far, so a club's last row leaves
            // the final ones. Two first places and one third write Platz1=2, Punkte=6, Anzahl=2,
            // then Platz3=1, Punkte=7, Anzahl=3.
            script += QStringLiteral(
                          "update tmpMedallienspiegel set Platz%1=%2,Punkte=%3,Anzahl=%4 "
                          "where Veranstaltung_id=%5 and Verein_id=%6;\n")
                          .arg(m_dm.qryAw.valueAt(row, 1).toInt())
                          .arg(places)
                          .arg(points)
                          .arg(count)
                          .arg(event)
                          .arg(club);
        }
        m_dm.qryAw.close();
        if (!script.isEmpty())
            m_dm.qryUpdate.execSql(script);
    });
}
