/*
 * Offers four menu actions that copy the database to a file or replace its data from one. Each
 * asks for a file first, and the two that overwrite data also ask for confirmation and then call
 * m_beforeRestore before they touch anything. The server actions pass through onServer first and
 * report their row counts through moveData. The work itself is done by the data module; here are
 * the questions, the wait cursor and the closing message.
 */
#include "BackupActions.h"

#include "data/DatabaseFile.h"
#include "data/u_dm.h"
#include "ui/DbAction.h"
#include "ui/Dialogs.h"
#include "ui/IconCollection.h"
#include "ui/WaitCursor.h"

#include <QAction>
#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QStandardPaths>

namespace {

const QString kFilter = QStringLiteral("KranzlwettEx-Datenbank (*.add)");

// For messages only: shows the path with the platform's separators, so C:/Daten/a.add reads
// C:\Daten\a.add on Windows. The data module is given the unchanged path.
QString quoted(const QString& path) {
    return QStringLiteral("„%1“").arg(QDir::toNativeSeparators(path));
}

}  // namespace

// The window is also the QObject parent, so this object and its actions are deleted with it.
BackupActions::BackupActions(Tdm& dm, QWidget* window, std::function<void()> beforeRestore)
    : QObject(window), m_dm(dm), m_window(window), m_beforeRestore(std::move(beforeRestore)) {
    act_Backup =
        new QAction(IconCollection::icon(QStringLiteral("Save")), QStringLiteral("Datensicherung"), this);
    act_Backup->setObjectName(QStringLiteral("act_Backup"));
    act_Backup->setShortcut(QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_B));
    act_Backup->setToolTip(QStringLiteral("Datensicherung Strg+Alt+B"));
    act_Restore = new QAction(QStringLiteral("Datensicherung zurückspielen"), this);
    act_Restore->setObjectName(QStringLiteral("act_Restore"));
    act_ToServer = new QAction(QStringLiteral("Datenbank auf Server übertragen"), this);
    act_ToServer->setObjectName(QStringLiteral("act_ToServer"));
    act_SaveServerData = new QAction(QStringLiteral("Serverdaten lokal sichern"), this);
    act_SaveServerData->setObjectName(QStringLiteral("act_SaveServerData"));
    // The menu actions run their method inside runAction, with the window passed along. A direct
    // call of the public methods goes without that wrapper.
    connect(act_Backup, &QAction::triggered, this, [this] { runAction(m_window, [this] { procBackup(); }); });
    connect(act_Restore, &QAction::triggered, this,
            [this] { runAction(m_window, [this] { procRestore(); }); });
    connect(act_ToServer, &QAction::triggered, this,
            [this] { runAction(m_window, [this] { procToServer(); }); });
    connect(act_SaveServerData, &QAction::triggered, this,
            [this] { runAction(m_window, [this] { procSaveServerData(); }); });
}

QString BackupActions::defaultFileName() {
    // The time is written with a hyphen, 14:07 as 14-07, because Windows allows no colon in file
    // names. Year first makes the names sort by age. Two backups within one minute are offered the
    // same name.
    return QStringLiteral("Kranzlwett %1.add")
        .arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH-mm")));
}

void BackupActions::procBackup() {
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    const QString target = Dialogs::saveFileName(m_window, QStringLiteral("Datensicherung"),
                                                 QDir(folder).filePath(defaultFileName()), kFilter);
    if (target.isEmpty())
        return;
    {
        // The inner block ends the wait cursor before the message box opens. If backupTo throws,
        // the success message is skipped as well.
        const WaitCursor wait;
        m_dm.backupTo(target);
    }
    Dialogs::information(m_window,
                         QStringLiteral("Die Datensicherung wurde in %1 gespeichert.").arg(quoted(target)));
}

void BackupActions::procRestore() {
    const QString source = Dialogs::openFileName(m_window, QStringLiteral("Datensicherung zurückspielen"),
                                                 m_dm.backupFolder(), kFilter);
    if (source.isEmpty())
        return;
    // Keeps its %1 for the file name, which is filled in below. On a server the text warns that
    // all workplaces are affected, not just this one.
    const QString replaced = m_dm.Db.isServer()
                                 ? QStringLiteral(
                                       "Die Daten auf dem Datenbankserver werden für alle "
                                       "Arbeitsplätze durch die Datensicherung %1 ersetzt.")
                                 : QStringLiteral("Die Daten werden durch die Datensicherung %1 ersetzt.");
    // The file name and the folder are filled into their own halves before these are joined, so a
    // path that itself contains "%1" is not altered by the second replacement.
    if (Dialogs::confirmation(m_window,
                              replaced.arg(quoted(source)) +
                                  QStringLiteral(" Der jetzige Stand bleibt als Datensicherung im Ordner %1 "
                                                 "erhalten.\nDatensicherung zurückspielen?")
                                      .arg(quoted(m_dm.backupFolder()))) != QMessageBox::Yes)
        return;
    // Called after the last chance to cancel, so a user who backs out keeps the present view, and
    // before the restore, while the old data is still there for the views that must be left.
    m_beforeRestore();
    {
        const WaitCursor wait;
        m_dm.restoreBackup(source);
    }
    Dialogs::information(m_window,
                         QStringLiteral("Die Datensicherung %1 wurde zurückgespielt.").arg(quoted(source)));
}

bool BackupActions::onServer() const {
    // The live connection decides. The configuration is looked at only to choose the explanation:
    // a server is configured but the program runs locally, which takes a restart, or no server is
    // configured, which takes an entry in kw.ini.
    if (m_dm.Db.isServer())
        return true;
    if (DatabaseFile(m_dm.programFolder()).isServer())
        Dialogs::information(m_window,
                             QStringLiteral("Das Programm arbeitet gerade mit der lokalen Datenbank, "
                                            "weil der Datenbankserver beim Start nicht erreichbar "
                                            "war. Bitte das Programm neu starten."));
    else
        Dialogs::information(m_window,
                             QStringLiteral("Das Programm arbeitet mit der lokalen Datenbank. Dafür braucht "
                                            "die Datei kw.ini im Abschnitt „Datenbank“ zuerst einen Eintrag "
                                            "„Server“ mit der Verbindung zum Datenbankserver."));
    return false;
}

void BackupActions::procToServer() {
    if (!onServer())
        return;
    // The dialog starts at the path of the local database file, the likely source, but any other
    // file can be chosen.
    const QString source = Dialogs::openFileName(m_window, QStringLiteral("Datenbank auf Server übertragen"),
                                                 DatabaseFile(m_dm.programFolder()).path(), kFilter);
    if (source.isEmpty())
        return;
    if (Dialogs::confirmation(m_window, QStringLiteral("Die Datenbank %1 wird in die Datenbank auf dem "
                                                       "Datenbankserver übertragen; diese muss noch leer "
                                                       "sein.\nDatenbank übertragen?")
                                            .arg(quoted(source))) != QMessageBox::Yes)
        return;
    // The transfer changes the database the program is showing, so the views are left first, as
    // for a restore. Saving the server's data needs no such step, since it writes to a file.
    m_beforeRestore();
    moveData(QStringLiteral("Die Datenbank %1 wurde auf den Datenbankserver übertragen:").arg(quoted(source)),
             [&] { return m_dm.transferToServer(source); });
}

void BackupActions::procSaveServerData() {
    if (!onServer())
        return;
    // Proposes the folder of the local database file, where procBackup proposes the documents
    // folder.
    const QString target = Dialogs::saveFileName(
        m_window, QStringLiteral("Serverdaten lokal sichern"),
        QDir(QFileInfo(DatabaseFile(m_dm.programFolder()).path()).absolutePath()).filePath(defaultFileName()),
        kFilter);
    if (target.isEmpty())
        return;
    // The same backupTo as in procBackup, but here its counts are kept and shown. The lambda may
    // capture the local path by reference because moveData calls it before returning.
    moveData(QStringLiteral("Die Daten des Datenbankservers wurden in %1 gesichert:").arg(quoted(target)),
             [&] { return m_dm.backupTo(target); });
}

void BackupActions::moveData(const QString& done, const std::function<ServerTransfer::Counts()>& move) {
    // Declared outside the block so that the counts outlive the wait cursor, which must be gone
    // when the message opens. An exception from the move leaves before any message.
    ServerTransfer::Counts counts;
    {
        const WaitCursor wait;
        counts = move();
    }
    Dialogs::information(m_window, done + QStringLiteral("\n\n") + ServerTransfer::summary(counts));
}
