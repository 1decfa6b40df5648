/*
 * Copies the open event and the scoreboard's current and next dancer from the data module's
 * cursors into a snapshot every 250 milliseconds.
 */
#include "LivePublisher.h"

#include "LiveState.h"
#include "data/u_dm.h"

namespace {

// A closed cursor or one without a current record gives 0, meaning none.
int idOf(const Cursor& cursor, const char* field) {
    return cursor.isOpen() && cursor.recNo() >= 0 ? cursor.value(QLatin1String(field)).toInt() : 0;
}

}  // namespace

LivePublisher::LivePublisher(Tdm& dm, LiveState& state, QObject* parent)
    : QObject(parent), m_dm(dm), m_state(state) {
    m_timer.setInterval(250);
    connect(&m_timer, &QTimer::timeout, this, &LivePublisher::publishNow);
    m_timer.start();
    // Publishes at once instead of waiting for the first tick.
    publishNow();
}

void LivePublisher::publishNow() {
    LiveSnapshot snapshot;
    snapshot.eventId = idOf(m_dm.tbl_Veranstaltung, "id");
    // Without a scoreboard only the event is published.
    if (m_dm.bMonitorCreated && m_dm.qry_DispGrpAktuell.isOpen()) {
        snapshot.groupId = idOf(m_dm.tbl_GruppeDisplay, "id");
        snapshot.currentNr = idOf(m_dm.qry_DispGrpAktuell, "Nr");
        // Past the last dancer the scoreboard shows no next one.
        if (!m_dm.qry_DispGrpVorbereiten.eof())
            snapshot.nextNr = idOf(m_dm.qry_DispGrpVorbereiten, "Nr");
    }
    m_state.publish(snapshot);
}
