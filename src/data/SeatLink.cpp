/*
 * Turns the database server's notifications into Qt signals. start() installs the change notices
 * and begins listening; from then on poll(), woken by the socket or by a timer, reads what has
 * arrived. Scoreboard moves are passed on at once, while row changes gather in m_changes until
 * tellChanges() sends them together. When poll() finds the connection gone, lose() swaps polling
 * for a retry timer, and retry() swaps back. On a database file start() returns before any timer
 * runs.
 */
#include "SeatLink.h"

#include "platform/sql/Database.h"
#include "platform/sql/Engine.h"
#include "platform/sql/SqlDialect.h"
#include "platform/sql/SqlError.h"

#include <QSocketNotifier>
#include <utility>

namespace {

// First field of a scoreboard payload. The sending and the receiving seat compare this text, so a
// change here must reach every seat at once.
const QString kScoreboard = QStringLiteral("Anzeigetafel");

// Notifications that arrive while a statement runs wait in the connection without waking the socket.
constexpr int kPollMs = 100;
constexpr int kRetryMs = 1000;
// Seats keying marks at full speed send hundreds of changes a second; the windows read again at
// most this often.
constexpr int kGatherMs = 100;

}  // namespace

SeatLink::SeatLink(Database& db, QObject* parent) : QObject(parent), m_db(db) {
    m_poll.setInterval(kPollMs);
    connect(&m_poll, &QTimer::timeout, this, &SeatLink::poll);
    m_retry.setInterval(kRetryMs);
    connect(&m_retry, &QTimer::timeout, this, &SeatLink::retry);
    m_gather.setInterval(kGatherMs);
    m_gather.setSingleShot(true);
    connect(&m_gather, &QTimer::timeout, this, &SeatLink::tellChanges);
}

SeatLink::~SeatLink() = default;

void SeatLink::start() {
    stop();
    if (!m_db.isServer())
        return;
    for (const QString& statement : SqlDialect::serverChangeNotices()) m_db.exec(statement);
    m_db.engine().listen(QLatin1String(SqlDialect::kChangeChannel));
    m_connected = true;
    watchSocket();
    m_poll.start();
}

void SeatLink::stop() {
    m_poll.stop();
    m_retry.stop();
    m_gather.stop();
    m_changes.clear();
    m_socket.reset();
}

void SeatLink::watchSocket() {
    // The old notifier watches the old socket number, which means nothing after a reconnect, so it
    // goes first.
    m_socket.reset();
    const int socket = m_db.engine().notificationSocket();
    // Without a usable socket the poll timer alone brings the notifications in.
    if (socket < 0)
        return;
    m_socket = std::make_unique<QSocketNotifier>(socket, QSocketNotifier::Read);
    connect(m_socket.get(), &QSocketNotifier::activated, this, &SeatLink::poll);
}

void SeatLink::announceScoreboard(int groupId, int currentNr, int nextNr) {
    if (!m_db.isServer() || !m_connected)
        return;
    m_db.engine().notify(
        QLatin1String(SqlDialect::kChangeChannel),
        QStringLiteral("%1:%2:%3:%4").arg(kScoreboard).arg(groupId).arg(currentNr).arg(nextNr));
}

void SeatLink::poll() {
    if (!m_connected || !m_db.isOpen())
        return;
    Engine& engine = m_db.engine();
    const QList<Engine::Notification> arrived = engine.takeNotifications();
    // Checked after the read, which may itself reveal the loss. Notices read in that round are
    // dropped; the blanket change that retry() emits covers them.
    if (!engine.isConnected()) {
        lose();
        return;
    }
    for (const Engine::Notification& notice : arrived) {
        // "Anzeigetafel:7:12:13" becomes scoreboardMoved(7, 12, 13). "Wertung:7" is kept once as
        // the change (Wertung, 7), however often it arrives. Payloads with another number of
        // fields are ignored.
        const QStringList parts = notice.payload.split(QLatin1Char(':'));
        if (parts.first() == kScoreboard && parts.size() == 4)
            emit scoreboardMoved(parts[1].toInt(), parts[2].toInt(), parts[3].toInt());
        else if (const std::pair change{parts[0], parts.value(1).toInt()};
                 parts.size() == 2 && !m_changes.contains(change))
            m_changes << change;
    }
    // A running timer is not started again: under a steady stream of changes each restart would
    // put the signal off further.
    if (!m_changes.isEmpty() && !m_gather.isActive())
        m_gather.start();
}

void SeatLink::tellChanges() {
    // The list is emptied before the first signal, so a receiver that causes another poll() fills
    // a fresh list and not the one being walked.
    const QList<std::pair<QString, int>> changes = std::exchange(m_changes, {});
    for (const auto& [table, group] : changes) emit changed(table, group);
}

void SeatLink::lose() {
    m_connected = false;
    m_socket.reset();
    m_poll.stop();
    m_retry.start();
    emit connectionLost();
}

void SeatLink::retry() {
    if (!m_db.reconnect())
        return;
    m_retry.stop();
    m_connected = true;
    watchSocket();
    m_poll.start();
    emit connectionRestored();
    // What the other seats did meanwhile went unheard.
    emit changed(QString(), 0);
}
