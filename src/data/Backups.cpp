/*
 * Copies the database into backups and puts backups back, both for a local file and for a database
 * server. Copying runs beside the program's work, while replacing data needs the data module
 * closed and started again around the change. Automatic backups go one after another through a
 * pool with a single thread, and restore and transfer wait for that pool before they touch the
 * data. Errors reach the caller as SqlError, those of the background through the data module's
 * errorRaised signal.
 */
#include "Backups.h"

#include "BackupFolder.h"
#include "DatabaseFile.h"
#include "QuotedPath.h"
#include "platform/sql/DatabaseBackup.h"
#include "platform/sql/SqlError.h"
#include "u_dm.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <cstdio>

namespace {

// Sorts by time; the milliseconds keep two backups of one second apart.
QString timeStamp() {
    return QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH-mm-ss-zzz"));
}

// The server's data into the file `target`, on a connection of its own: the program's connection
// goes on meanwhile. Safe on a worker thread.
ServerTransfer::Counts saveServerData(const QString& programFolder, const QString& connection,
                                      const QString& target) {
    Database server;
    server.connectServer(connection);
    const DatabaseFile file(programFolder);
    return ServerTransfer(file).toFile(server, target);
}

void makeFolder(const QString& folder) {
    if (!QDir().mkpath(folder))
        throw SqlError(QStringLiteral("Der Ordner %1 für die Datensicherungen kann nicht angelegt werden.")
                           .arg(quotedPath(folder)));
}

}  // namespace

QString Backups::databaseFile() const {
    // On a server Db.path() is not the place to look, so the local database file beside the
    // program decides where the backup folder is.
    return m_dm.Db.isServer() ? DatabaseFile(m_dm.programFolder()).path() : m_dm.Db.path();
}

QString Backups::folder() const {
    return QDir(QFileInfo(databaseFile()).absolutePath()).filePath(QStringLiteral("Sicherung"));
}

void Backups::removeLeftovers() {
    BackupFolder::removeLeftovers(folder());
    // A restore killed before its switch: the database opened fine, so its copy is not needed.
    const QFileInfo database(databaseFile());
    for (const QFileInfo& file :
         database.dir().entryInfoList({database.fileName() + QStringLiteral(".rueck"),
                                       database.fileName() + QStringLiteral(".rueck.tmp*")},
                                      QDir::Files))
        QFile::remove(file.absoluteFilePath());
}

ServerTransfer::Counts Backups::copyTo(const QString& target) {
    if (!m_dm.Db.isOpen())
        throw SqlError(QStringLiteral("Es ist keine Datenbank geöffnet, die gesichert werden könnte."));
    // Only the server way has rows to count; the file way below returns empty counts.
    if (m_dm.Db.isServer())
        return saveServerData(m_dm.programFolder(), DatabaseFile(m_dm.programFolder()).serverConnection(),
                              target);
    DatabaseBackup::copy(m_dm.Db.path(), target);
    return {};
}

void Backups::startAutomatic() {
    if (!m_dm.Db.isOpen())
        return;
    // Everything the worker needs is read here and copied into the task, so the background thread
    // does not use the data module's open connection.
    const QString source = m_dm.Db.path();
    const QString folder = this->folder();
    const QString programFolder = m_dm.programFolder();
    QString connection;
    if (m_dm.Db.isServer()) {
        try {
            connection = DatabaseFile(programFolder).serverConnection();
        } catch (const SqlError& e) {
            // This still runs on the caller's thread, so the signal can be emitted directly,
            // unlike in the worker below.
            emit m_dm.errorRaised(e.text());
            return;
        }
    }
    // With one thread a second backup queues behind the first, so clearing leftovers cannot hit
    // the unfinished copy of another backup from this pool.
    m_pool.setMaxThreadCount(1);
    m_pool.start([&dm = m_dm, source, folder, programFolder, connection] {
        try {
            makeFolder(folder);
            BackupFolder::removeLeftovers(folder);
            const QString target =
                QFileInfo(QDir(folder).filePath(QStringLiteral("Kranzlwett %1.add").arg(timeStamp())))
                    .absoluteFilePath();
            // An empty connection text stands for a local database file.
            if (connection.isEmpty())
                DatabaseBackup::copy(source, target);
            else
                saveServerData(programFolder, connection, target);
            // Reached only when the copy succeeded: a failed backup throws past this line and
            // costs no older one.
            BackupFolder::prune(folder, target);
        } catch (const SqlError& e) {
            // Hands the message to the data module's own thread, so that the receivers of
            // errorRaised do not run on the worker.
            QMetaObject::invokeMethod(
                &dm, [&dm, text = e.text()] { emit dm.errorRaised(text); }, Qt::QueuedConnection);
        }
    });
}

void Backups::waitForDone() {
    m_pool.waitForDone();
}

void Backups::restore(const QString& source) {
    const QString path = m_dm.Db.path();
    if (!m_dm.Db.isOpen())
        throw SqlError(QStringLiteral("Es ist keine Datenbank geöffnet, die ersetzt werden könnte."));
    if (!m_dm.Db.isServer() && QFileInfo(source).canonicalFilePath() == QFileInfo(path).canonicalFilePath())
        throw SqlError(QStringLiteral("Die Datei %1 ist die Datenbank selbst und keine Datensicherung.")
                           .arg(quotedPath(source)));
    // An empty reason means the backup can be used. The check comes before any change, so a
    // refused file leaves database and backup folder as they were.
    const QString reason = DatabaseBackup::unsoundReason(source, m_dm.backupSchema());
    if (!reason.isEmpty())
        throw SqlError(QStringLiteral("Die Datei %1 %2 Die Datenbank wurde nicht verändert.")
                           .arg(quotedPath(source), reason));
    // A background backup still running would otherwise read the database while it is being
    // replaced.
    waitForDone();
    // What the database holds now stays as a backup too.
    const QString folder = this->folder();
    makeFolder(folder);
    const QString keep = QDir(folder).filePath(QStringLiteral("Kranzlwett %1.add").arg(timeStamp()));
    if (m_dm.Db.isServer()) {
        copyTo(keep);
        restoreOnServer(source);
        return;
    }
    // Both copies are made while the data module is still open. If either fails, the exception
    // leaves with the database untouched and the program working on.
    DatabaseBackup::copy(path, keep);
    // The backup is copied beside the database first, so that the switch is one rename.
    const QString incoming = path + QStringLiteral(".rueck");
    DatabaseBackup::copy(source, incoming);

    m_dm.DataModuleDestroy();
    // SQLite's write-ahead log and its index belong to the old file; left beside the new one, they
    // could be taken for its own.
    for (const char* companion : {"-wal", "-shm"}) QFile::remove(path + QLatin1String(companion));
    const bool moved =
        std::rename(QFile::encodeName(incoming).constData(), QFile::encodeName(path).constData()) == 0;
    if (!moved)
        QFile::remove(incoming);
    // The data module starts again before a failed switch is reported, so the program goes on with
    // the old database.
    m_dm.DataModuleCreate();
    if (!moved)
        throw SqlError(
            QStringLiteral("Die Datensicherung %1 konnte nicht an die Stelle der Datenbank %2 treten; die "
                           "Datenbank wurde nicht verändert.")
                .arg(quotedPath(source), quotedPath(path)));
}

void Backups::restoreOnServer(const QString& source) {
    const DatabaseFile file(m_dm.programFolder());
    Database server;
    // Connected before the data module closes: if the server cannot be reached, the exception
    // leaves while the program is still running on its data.
    server.connectServer(file.serverConnection());
    restartingDataModule([&] { ServerTransfer(file).replaceOnServer(source, server); });
}

ServerTransfer::Counts Backups::transferToServer(const QString& source) {
    if (!m_dm.Db.isServer())
        throw SqlError(QStringLiteral("Das Programm arbeitet nicht mit einem Datenbankserver."));
    const DatabaseFile file(m_dm.programFolder());
    Database server;
    server.connectServer(file.serverConnection());
    // Queued backups finish first, so none of them reads the server while rows are being copied
    // in.
    waitForDone();
    ServerTransfer::Counts counts;
    restartingDataModule([&] { counts = ServerTransfer(file).toServer(source, server); });
    return counts;
}

void Backups::restartingDataModule(const std::function<void()>& change) {
    m_dm.DataModuleDestroy();
    try {
        change();
    } catch (const SqlError&) {
        // The data module starts again on what the server holds, which the change left as it was.
        m_dm.DataModuleCreate();
        // Thrown on only after the restart, so the caller reports the error with a working data
        // module.
        throw;
    }
    m_dm.DataModuleCreate();
}
