#pragma once

#include "ServerTransfer.h"

#include <QMap>
#include <QString>
#include <QStringList>
#include <QThreadPool>
#include <functional>

class Tdm;

// Backups of the database: on demand, automatic during a competition, and back again. On a
// database server a backup is a database file with the server's data, made on a connection of its
// own, and the backups stay on this computer.
class Backups {
  public:
    explicit Backups(Tdm& dm) : m_dm(dm) {}

    // The folder of the automatic backups: "Sicherung" beside the database, on a server beside the
    // local database file.
    QString folder() const;
    // A consistent copy of the whole database, taken while the program works on. On a server the
    // rows of each table it holds; none on the file.
    ServerTransfer::Counts copyTo(const QString& target);
    // An automatic backup into the backup folder on a connection of its own in the background; a
    // failure is reported through the data module's errorRaised. Keeps the last 30 within 1 GB.
    void startAutomatic();
    // Waits until the background backups are done.
    void waitForDone();
    // Replaces the database by the backup `source` after checking that it is ours; the current data
    // are kept as a backup in the backup folder first. The data module restarts afterwards.
    void restore(const QString& source);
    // Copies the database file `source` into the server database the program works on, which must
    // hold none of the program's rows; the data module restarts afterwards. Throws SqlError.
    ServerTransfer::Counts transferToServer(const QString& source);
    // Removes what interrupted backups and restores left behind.
    void removeLeftovers();

  private:
    // The database file; on a server the local one beside the program.
    QString databaseFile() const;
    void restoreOnServer(const QString& source);
    // Runs `change` on the server's data with the data module closed, and starts it again after.
    void restartingDataModule(const std::function<void()>& change);

    Tdm& m_dm;
    QThreadPool m_pool;  // one background backup at a time
};
