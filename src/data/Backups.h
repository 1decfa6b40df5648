#pragma once

#include <QMap>
#include <QString>
#include <QStringList>
#include <QThreadPool>

class Tdm;

// Backups of the database: on demand, automatic during a competition, and back again.
class Backups {
  public:
    explicit Backups(Tdm& dm) : m_dm(dm) {}

    // The folder of the automatic backups: "Sicherung" beside the database.
    QString folder() const;
    // A consistent copy of the whole database, taken while the program works on.
    void copyTo(const QString& target);
    // An automatic backup into the backup folder on a connection of its own in the background; a
    // failure is reported through the data module's errorRaised. Keeps the last 30 within 1 GB.
    void startAutomatic();
    // Waits until the background backups are done.
    void waitForDone();
    // Replaces the database by the backup `source` after checking that it is ours; the current file
    // is kept as a backup in the backup folder first. The data module restarts on the file.
    void restore(const QString& source);
    // Removes what interrupted backups and restores left behind.
    void removeLeftovers();

  private:
    Tdm& m_dm;
    QThreadPool m_pool;  // one background backup at a time
};
