#pragma once

#include <QList>
#include <QObject>
#include <QTimer>
#include <memory>

class Database;
class QSocketNotifier;

// The link between the seats working on one database server. What another seat changed arrives
// here as signals within a fraction of a second; a lost connection is noticed and made anew by
// itself. On the database file there is one program, and the link stays idle.
class SeatLink : public QObject {
    Q_OBJECT
  public:
    explicit SeatLink(Database& db, QObject* parent = nullptr);
    ~SeatLink() override;

    // On a server: the change triggers where they are missing, and listening to them. Throws SqlError.
    void start();
    void stop();
    bool isConnected() const { return m_connected; }

    // Tells the other seats where this seat's scoreboard stands.
    void announceScoreboard(int groupId, int currentNr, int nextNr);
    // Takes in what has arrived; the link does it by itself every few tenths of a second.
    void poll();

  signals:
    // Another seat changed rows of `table` ("Wertung", "Teilnehmer", ...) of the group; told once
    // for all that came within a tenth of a second. After a reconnect, when anything may have
    // changed, the table is empty and the group 0.
    void changed(const QString& table, int groupId);
    // Another seat's scoreboard moved: the group, the start numbers on stage and preparing (0 for none).
    void scoreboardMoved(int groupId, int currentNr, int nextNr);
    void connectionLost();
    void connectionRestored();

  private:
    void watchSocket();
    void lose();
    void retry();
    void tellChanges();

    Database& m_db;
    std::unique_ptr<QSocketNotifier> m_socket;
    QTimer m_poll;
    QTimer m_retry;
    QTimer m_gather;
    QList<std::pair<QString, int>> m_changes;
    bool m_connected = true;
};
