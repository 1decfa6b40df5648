#pragma once

#include "data/ServerTransfer.h"

#include <QObject>
#include <functional>

class QAction;
class QWidget;
class Tdm;

// The backups of the main window: "Datensicherung" (Ctrl+Alt+B) into a file the user chooses,
// "Datensicherung zurückspielen", and on a database server the moves between it and a local file.
class BackupActions : public QObject {
    Q_OBJECT
  public:
    // `beforeRestore` leaves whatever shows the data that the restore replaces.
    BackupActions(Tdm& dm, QWidget* window, std::function<void()> beforeRestore);

    QAction* act_Backup = nullptr;
    QAction* act_Restore = nullptr;
    QAction* act_ToServer = nullptr;
    QAction* act_SaveServerData = nullptr;

    void procBackup();
    void procRestore();
    void procToServer();
    void procSaveServerData();
    // "Kranzlwett " + date and time + ".add"
    static QString defaultFileName();

  private:
    // Runs `move` under the wait cursor and says `done` with the rows of each table it moved.
    void moveData(const QString& done, const std::function<ServerTransfer::Counts()>& move);
    // False, after saying why, when the program does not work with a database server.
    bool onServer() const;

    Tdm& m_dm;
    QWidget* m_window;
    std::function<void()> m_beforeRestore;
};
