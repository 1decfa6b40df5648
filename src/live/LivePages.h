#pragma once

#include "LiveState.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>

class Database;

// The result pages for phones and laptops: the event with its groups, a group's start order and
// result, the overall result and the medal table, with their style sheet. They show only what the
// printed lists show. Every page links the others by relative file names, so the same pages work
// from the server and from a folder.
class LivePages {
  public:
    enum class Mode { Live, Static };
    struct Page {
        QByteArray contentType;
        QByteArray body;
    };

    LivePages(Database& db, Mode mode) : m_db(db), m_mode(mode) {}

    // The page of that file name ("index.html", "gruppe-12.html", "style.css", …) for the event of the
    // snapshot; none for any other name.
    std::optional<Page> page(const QString& name, const LiveSnapshot& state) const;
    // Every file name of the event's pages.
    QStringList pageNames(int eventId) const;

  private:
    QString eventPage(const LiveSnapshot& state) const;
    QString groupPage(int groupId, const LiveSnapshot& state) const;
    QString overallPage(const LiveSnapshot& state) const;
    QString medalPage(const LiveSnapshot& state) const;
    QString frame(const QString& title, const QString& content, const LiveSnapshot& state) const;
    QString eventHeading(int eventId) const;
    QString resultTable(int groupId) const;
    bool belongsToEvent(int groupId, int eventId) const;

    Database& m_db;
    Mode m_mode;
};

// The token that changes whenever what the pages show may have changed: another connection's commit
// or a step of the scoreboard.
QByteArray liveStand(Database& db, const LiveSnapshot& state);
