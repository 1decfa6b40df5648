#pragma once

#include "LiveServer.h"
#include "LiveState.h"

#include <QHostAddress>
#include <QImage>
#include <QString>
#include <memory>

class Database;
class LivePublisher;
class Tdm;

// The live results as the program offers them: the settings in kw.ini, the server that serves them
// and the state of the competition it publishes. Lives as long as the main window.
class LiveResults {
  public:
    struct Settings {
        bool enabled = false;
        int port = 8080;
        QString address;            // empty: every network
        bool onScoreboard = false;  // the QR code in a corner of the scoreboard's start panel
    };

    explicit LiveResults(Tdm& dm);
    ~LiveResults();

    const Settings& settings() const { return m_settings; }
    // Stores the settings and starts, moves or stops the server. Throws std::runtime_error with the
    // German text when the server cannot start; the settings are stored all the same.
    void apply(const Settings& settings);
    bool isRunning() const { return m_server.isRunning(); }
    // The address to type on a phone; empty while the server is stopped.
    QString url() const;
    // Writes the pages of the event into the folder, linked to each other by relative names.
    // Throws std::runtime_error with the German text.
    void savePages(const QString& folder) const;
    // The QR code for the scoreboard's start panel; null while it is not to be shown there.
    QImage scoreboardQrCode() const;
    // Takes the main window's event and the scoreboard's state at once.
    void publishNow();

    // The address a phone reaches this computer by: the chosen one, or for every network the first
    // address of a running network that is not this computer's own loopback.
    static QHostAddress offeredAddress(const QString& chosen);

  private:
    void start();
    Tdm& m_dm;
    Settings m_settings;
    LiveState m_state;
    LiveServer m_server{m_state};
    std::unique_ptr<LivePublisher> m_publisher;
};

// Writes the event's pages as files into the folder. Throws std::runtime_error with the German text.
void saveStaticPages(Database& db, int eventId, const QString& folder);
