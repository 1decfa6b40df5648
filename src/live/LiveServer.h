#pragma once

#include <QHostAddress>
#include <QString>
#include <QThread>

class Database;
class LiveState;
class QObject;

// The read-only web server of the live pages. It runs on a thread of its own with its own read-only
// connection to the database, so that the program's own work never waits for a phone.
// Only GET; only the pages' own names; requests, headers and connections are bounded.
class LiveServer {
  public:
    static constexpr int kMaxConnections = 500;
    static constexpr int kMaxRequestBytes = 16 * 1024;
    static constexpr int kMaxHeaders = 64;
    // A connection that completes no request for this long is closed.
    static constexpr int kIdleMs = 5000;

    explicit LiveServer(const LiveState& state);
    ~LiveServer();
    LiveServer(const LiveServer&) = delete;
    LiveServer& operator=(const LiveServer&) = delete;

    // Serves the pages of that database (the file or the server) on that address and port (0: a
    // free one), reading on a connection of its own. Throws std::runtime_error with the German text
    // when it cannot.
    void start(const Database& database, const QHostAddress& address, quint16 port);
    void stop();
    bool isRunning() const { return m_worker != nullptr; }
    // The port served on; 0 while stopped.
    quint16 port() const { return m_port; }

  private:
    struct Worker;
    const LiveState& m_state;
    QThread m_thread;
    QObject* m_context = nullptr;  // lives on the server thread
    Worker* m_worker = nullptr;
    quint16 m_port = 0;
};
