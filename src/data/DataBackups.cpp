// Backups of the database: on demand, automatic during a competition, and back again.

#include "BackupFolder.h"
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
    // Dashes separate hours, minutes and seconds because Windows allows no colon in a file name.
    return QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH-mm-ss-zzz"));
}

QString quoted(const QString& path) {
    return QStringLiteral("„%1“").arg(QDir::toNativeSeparators(path));
}

}  // namespace

QString Tdm::backupFolder() const {
    return QDir(QFileInfo(Db.path()).absolutePath()).filePath(QStringLiteral("Sicherung"));
}

void Tdm::removeBackupLeftovers() {
    BackupFolder::removeLeftovers(backupFolder());
    // A restore killed before its switch: the database opened fine, so its copy is not needed.
    const QFileInfo database(Db.path());
    for (const QFileInfo& file :
         database.dir().entryInfoList({database.fileName() + QStringLiteral(".rueck"),
                                       database.fileName() + QStringLiteral(".rueck.tmp*")},
                                      QDir::Files))
        QFile::remove(file.absoluteFilePath());
}

void Tdm::backupTo(const QString& target) {
    if (!Db.isOpen())
        throw SqlError(QStringLiteral("Es ist keine Datenbank geöffnet, die gesichert werden könnte."));
    DatabaseBackup::copy(Db.path(), target);
}

void Tdm::backupAfterChange() {
    if (!Db.isOpen())
        return;
    // Path and folder are read on the calling thread and captured by value, so the worker does not
    // touch Db.
    const QString source = Db.path();
    const QString folder = backupFolder();
    // With one thread the jobs run one after another: no job clears leftovers or prunes while
    // another is still copying.
    m_backups.setMaxThreadCount(1);
    m_backups.start([this, source, folder] {
        try {
            if (!QDir().mkpath(folder))
                throw SqlError(
                    QStringLiteral("Der Ordner %1 für die Datensicherungen kann nicht angelegt werden.")
                        .arg(quoted(folder)));
            BackupFolder::removeLeftovers(folder);
            const QString target =
                QFileInfo(QDir(folder).filePath(QStringLiteral("Kranzlwett %1.add").arg(timeStamp())))
                    .absoluteFilePath();
            DatabaseBackup::copy(source, target);
            // A failed copy throws past this line, so old backups are thinned out only once the
            // new one exists.
            BackupFolder::prune(folder, target);
        } catch (const SqlError& e) {
            // The worker does not emit the signal itself; queued, the call runs in the thread this
            // object lives in.
            QMetaObject::invokeMethod(
                this, [this, text = e.text()] { emit errorRaised(text); }, Qt::QueuedConnection);
        }
    });
}

void Tdm::waitForBackups() {
    m_backups.waitForDone();
}

// The checks and both copies come before DataModuleDestroy, so a failure in them leaves the open
// database as it was.
void Tdm::restoreBackup(const QString& source) {
    const QString path = Db.path();
    if (path.isEmpty())
        throw SqlError(QStringLiteral("Es ist keine Datenbank geöffnet, die ersetzt werden könnte."));
    // Canonical paths are compared so that a link or a relative path to the database is recognised
    // too.
    if (QFileInfo(source).canonicalFilePath() == QFileInfo(path).canonicalFilePath())
        throw SqlError(QStringLiteral("Die Datei %1 ist die Datenbank selbst und keine Datensicherung.")
                           .arg(quoted(source)));
    const QString reason = DatabaseBackup::unsoundReason(source, backupSchema());
    if (!reason.isEmpty())
        throw SqlError(QStringLiteral("Die Datei %1 %2 Die Datenbank wurde nicht verändert.")
                           .arg(quoted(source), reason));
    // An automatic backup still running reads the very file that is about to be replaced.
    waitForBackups();
    // What the database holds now stays as a backup too.
    const QString folder = backupFolder();
    if (!QDir().mkpath(folder))
        throw SqlError(QStringLiteral("Der Ordner %1 für die Datensicherungen kann nicht angelegt werden.")
                           .arg(quoted(folder)));
    DatabaseBackup::copy(path, QDir(folder).filePath(QStringLiteral("Kranzlwett %1.add").arg(timeStamp())));
    // The backup is copied beside the database first, so that the switch is one rename.
    const QString incoming = path + QStringLiteral(".rueck");
    DatabaseBackup::copy(source, incoming);

    // The connection has to go before the files beneath it are removed and replaced.
    DataModuleDestroy();
    // These files belong to the old database; SQLite would otherwise take the old log for that of
    // the restored file.
    for (const char* companion : {"-wal", "-shm"}) QFile::remove(path + QLatin1String(companion));
    // QFile::rename would refuse here, because the target exists.
    const bool moved =
        std::rename(QFile::encodeName(incoming).constData(), QFile::encodeName(path).constData()) == 0;
    if (!moved)
        QFile::remove(incoming);
    // The data module is created again whether or not the switch succeeded, and only then is a
    // failure reported.
    DataModuleCreate();
    if (!moved)
        throw SqlError(
            QStringLiteral("Die Datensicherung %1 konnte nicht an die Stelle der Datenbank %2 treten; die "
                           "Datenbank wurde nicht verändert.")
                .arg(quoted(source), quoted(path)));
}
