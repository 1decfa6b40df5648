/*
 * Acts on the event table's current row: a new event stays unposted for its editor, a lock change
 * is posted at once.
 */
#include "Events.h"

#include "MarkJournal.h"
#include "u_dm.h"

void Events::insertEvent() {
    Table& events = m_dm.tbl_Veranstaltung;
    events.insert();
    events.setValue(QStringLiteral("AnzRitter"), 3);
    events.setValue(QStringLiteral("Auswertung"), QStringLiteral("Summe"));
    events.setValue(QStringLiteral("ListenMitNamen"), false);
    events.setValue(QStringLiteral("MarkMin"), 0.0);
    events.setValue(QStringLiteral("MarkMax"), 10.0);
}

void Events::toggleLock() {
    Table& events = m_dm.tbl_Veranstaltung;
    events.edit();
    events.setValue(QStringLiteral("Locked"), !events.value(QStringLiteral("Locked")).toBool());
    events.post();
}

void Events::deleteEvent() {
    Table& events = m_dm.tbl_Veranstaltung;
    Transaction transaction(m_dm.Db);
    // The id is read and the journal cleared while the row is still current. One transaction keeps
    // both deletions together.
    MarkJournal::removeEvent(m_dm.Db, events.value(QStringLiteral("id")).toInt());
    events.remove();
    transaction.commit();
}
