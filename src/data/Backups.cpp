#include "Backups.h"

#include "BackupFolder.h"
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

}  // namespace

QString Backups::folder() const {
    return QDir(QFileInfo(m_dm.Db.path()).absolutePath()).filePath(QStringLiteral("Sicherung"));
}

void Backups::removeLeftovers() {
    BackupFolder::removeLeftovers(folder());
    // A restore killed before its switch: the database opened fine, so its copy is not needed.
    const QFileInfo database(m_dm.Db.path());
    for (const QFileInfo& file :
         database.dir().entryInfoList({database.fileName() + QStringLiteral(".rueck"),
                                       database.fileName() + QStringLiteral(".rueck.tmp*")},
                                      QDir::Files))
        QFile::remove(file.absoluteFilePath());
}

void Backups::copyTo(const QString& target) {
    if (!m_dm.Db.isOpen())
        throw SqlError(QStringLiteral("Es ist keine Datenbank geöffnet, die gesichert werden könnte."));
    DatabaseBackup::copy(m_dm.Db.path(), target);
}

void Backups::startAutomatic() {
    if (!m_dm.Db.isOpen())
        return;
    const QString source = m_dm.Db.path();
    const QString folder = this->folder();
    m_pool.setMaxThreadCount(1);
    m_pool.start([&dm = m_dm, source, folder] {
        try {
            if (!QDir().mkpath(folder))
                throw SqlError(
                    QStringLiteral("Der Ordner %1 für die Datensicherungen kann nicht angelegt werden.")
                        .arg(quotedPath(folder)));
            BackupFolder::removeLeftovers(folder);
            const QString target =
                QFileInfo(QDir(folder).filePath(QStringLiteral("Kranzlwett %1.add").arg(timeStamp())))
                    .absoluteFilePath();
            DatabaseBackup::copy(source, target);
            BackupFolder::prune(folder, target);
        } catch (const SqlError& e) {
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
    if (path.isEmpty())
        throw SqlError(QStringLiteral("Es ist keine Datenbank geöffnet, die ersetzt werden könnte."));
    if (QFileInfo(source).canonicalFilePath() == QFileInfo(path).canonicalFilePath())
        throw SqlError(QStringLiteral("Die Datei %1 ist die Datenbank selbst und keine Datensicherung.")
                           .arg(quotedPath(source)));
    const QString reason = DatabaseBackup::unsoundReason(source, m_dm.backupSchema());
    if (!reason.isEmpty())
        throw SqlError(QStringLiteral("Die Datei %1 %2 Die Datenbank wurde nicht verändert.")
                           .arg(quotedPath(source), reason));
    waitForDone();
    // What the database holds now stays as a backup too.
    const QString folder = this->folder();
    if (!QDir().mkpath(folder))
        throw SqlError(QStringLiteral("Der Ordner %1 für die Datensicherungen kann nicht angelegt werden.")
                           .arg(quotedPath(folder)));
    DatabaseBackup::copy(path, QDir(folder).filePath(QStringLiteral("Kranzlwett %1.add").arg(timeStamp())));
    // The backup is copied beside the database first, so that the switch is one rename.
    const QString incoming = path + QStringLiteral(".rueck");
    DatabaseBackup::copy(source, incoming);

    m_dm.DataModuleDestroy();
    for (const char* companion : {"-wal", "-shm"}) QFile::remove(path + QLatin1String(companion));
    const bool moved =
        std::rename(QFile::encodeName(incoming).constData(), QFile::encodeName(path).constData()) == 0;
    if (!moved)
        QFile::remove(incoming);
    m_dm.DataModuleCreate();
    if (!moved)
        throw SqlError(
            QStringLiteral("Die Datensicherung %1 konnte nicht an die Stelle der Datenbank %2 treten; die "
                           "Datenbank wurde nicht verändert.")
                .arg(quotedPath(source), quotedPath(path)));
}
