/*
 * Thins out the automatic backups by age, number and total size, and clears away the unfinished
 * files of interrupted ones.
 */
#include "BackupFolder.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <algorithm>

void BackupFolder::prune(const QString& folder, const QString& justMade) {
    const QString kept = QFileInfo(justMade).absoluteFilePath();
    QFileInfoList backups =
        QDir(folder).entryInfoList({QStringLiteral("Kranzlwett *.add")}, QDir::Files, QDir::Name);
    // A name may carry any date (a clock that was ahead, a backup saved here by hand): age is the
    // file's time.
    std::stable_sort(backups.begin(), backups.end(), [&](const QFileInfo& a, const QFileInfo& b) {
        const bool aKept = a.absoluteFilePath() == kept;
        const bool bKept = b.absoluteFilePath() == kept;
        // The backup just made sorts first whatever its time, so its size counts before the
        // others'.
        if (aKept != bKept)
            return aKept;
        return a.lastModified() > b.lastModified();
    });
    qint64 bytes = 0;
    for (int i = 0; i < backups.size(); ++i) {
        // Sizes add up from the newest on: with files of 400 MB two stay, and the third passes the
        // limit and goes with all older ones.
        bytes += backups[i].size();
        if (backups[i].absoluteFilePath() != kept && (i >= kKeptBackups || bytes > kKeptBytes))
            QFile::remove(backups[i].absoluteFilePath());
    }
}

void BackupFolder::removeLeftovers(const QString& folder) {
    for (const QFileInfo& file : QDir(folder).entryInfoList(
             {QStringLiteral("*.add.tmp"), QStringLiteral("*.add.tmp-*")}, QDir::Files))
        QFile::remove(file.absoluteFilePath());
}
