#include "ProgramFolder.h"

#include <QCoreApplication>
#include <QDirIterator>
#include <QFileInfo>
#include <QStandardPaths>

namespace {
void copyMissing(const QString& from, const QString& to) {
    QDirIterator it(from, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString source = it.next();
        if (source == QCoreApplication::applicationFilePath())
            continue;
        const QString target = QDir(to).filePath(QDir(from).relativeFilePath(source));
        if (QFileInfo::exists(target))
            continue;
        QDir().mkpath(QFileInfo(target).absolutePath());
        QFile::copy(source, target);
    }
}
}  // namespace

QString ProgramFolder::resolve(const QString& executableFolder) {
    if (QFileInfo(executableFolder).isWritable())
        return executableFolder;
    const QString user = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
    QDir().mkpath(user);
    copyMissing(executableFolder, user);
    return user;
}
