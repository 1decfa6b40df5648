#pragma once

#include <QObject>
#include <functional>

class QAction;
class QWidget;
class Tdm;

// The backups of the main window: "Datensicherung" (Ctrl+Alt+B) into a file the user chooses,
// and "Datensicherung zurückspielen".
class BackupActions : public QObject {
    Q_OBJECT
  public:
    // `beforeRestore` leaves whatever shows the data that the restore replaces.
    BackupActions(Tdm& dm, QWidget* window, std::function<void()> beforeRestore);

    QAction* act_Backup = nullptr;
    QAction* act_Restore = nullptr;

    void procBackup();
    void procRestore();
    // "Kranzlwett " + date and time + ".add"
    static QString defaultFileName();

  private:
    Tdm& m_dm;
    QWidget* m_window;
    std::function<void()> m_beforeRestore;
};
