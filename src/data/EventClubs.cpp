/*
 * Unregisters a club from an event by deleting its Veranstaltung_Verein row, without touching
 * Verein.
 */
#include "EventClubs.h"

#include "u_dm.h"

void removeClubFromEvent(Tdm& dm, int clubId, int eventId) {
    dm.qry.execSql(
        QStringLiteral("delete from Veranstaltung_Verein where\nVerein_id=%1\nand Veranstaltung_id=%2")
            .arg(clubId)
            .arg(eventId));
}
