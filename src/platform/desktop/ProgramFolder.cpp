/*
 * Decides which folder the program works in and, when that is the user's own, brings the shipped
 * files there up to date. For each file it compares three hashes: the shipped file's, the user's
 * copy's, and the one the copy was last brought to, kept in a list file. From these it copies,
 * sets aside or leaves alone. Ini files take another route: settingsFile() sends them to the
 * config folder, both while copying and when callers ask for their place.
 */
#include "ProgramFolder.h"

#include <QCryptographicHash>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSaveFile>
#include <QStandardPaths>

namespace {
const QString kOwner = QStringLiteral("Oxlund/KranzlwettEx");
const QString kSetAside = QStringLiteral("Neuere Vorlagen");
// Which version of each shipped file the user's copy was last brought to: "hash<TAB>relative path".
const QString kShippedList = QStringLiteral(".ausgeliefert");

// Compares the whole relative path, so only files directly in the program folder count;
// "Daten/kw.ini" would not.
bool isSettingsFile(const QString& relative) {
    static const QStringList names{QStringLiteral("kw.ini"), QStringLiteral("ads.ini"),
                                   QStringLiteral("ykt.Ini")};
    return names.contains(relative, Qt::CaseInsensitive);
}

// An empty result means the file could not be opened, which resolve() takes as "the user has no
// copy". A file without content still has a hash.
QByteArray fileHash(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(&file);
    return hash.result().toHex();
}

QHash<QString, QByteArray> readShippedList(const QString& path) {
    QHash<QString, QByteArray> list;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return list;
    while (!file.atEnd()) {
        const QByteArray line = file.readLine().trimmed();
        const qsizetype tab = line.indexOf('\t');
        // A line needs a tab with a hash before it; others are skipped. "ab12<TAB>Daten/x.txt"
        // gives the key "Daten/x.txt" and the hash "ab12".
        if (tab > 0)
            list.insert(QString::fromUtf8(line.mid(tab + 1)), line.left(tab));
    }
    return list;
}

void writeShippedList(const QString& path, const QHash<QString, QByteArray>& list) {
    QStringList keys = list.keys();
    // QHash has no fixed order; sorting keeps the file the same for the same entries.
    keys.sort();
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return;
    for (const QString& key : keys) file.write(list.value(key) + '\t' + key.toUtf8() + '\n');
    file.commit();
}

bool copyOver(const QString& source, const QString& target) {
    QDir().mkpath(QFileInfo(target).absolutePath());
    // QFile::copy() does not overwrite, so the old copy has to go first.
    QFile::remove(target);
    if (!QFile::copy(source, target))
        return false;
    // Installed files are read-only; the user's copy is the user's to edit.
    QFile::setPermissions(target, QFile::permissions(target) | QFile::WriteOwner);
    return true;
}
}  // namespace

ProgramFolder ProgramFolder::resolve(const QString& executableFolder) {
    // Below /usr a program never writes, not even when root starts it and could.
    const bool systemInstall = QDir(executableFolder).absolutePath().startsWith(QStringLiteral("/usr/"));
    return resolve(executableFolder, !systemInstall && QFileInfo(executableFolder).isWritable());
}

ProgramFolder ProgramFolder::resolve(const QString& executableFolder, bool executableFolderWritable) {
    ProgramFolder folder;
    if (executableFolderWritable) {
        folder.m_path = executableFolder;
        return folder;
    }
    folder.m_perUser = true;
    folder.m_path = userDataFolder();
    // Must come before the first settingsFile() call: that compares canonical paths, which are
    // empty for a folder that does not exist, and the ini files would land in the data folder.
    QDir().mkpath(folder.m_path);
    QDir().mkpath(userConfigFolder());

    const QDir shipped(executableFolder);
    const QString listPath = QDir(folder.m_path).filePath(kShippedList);
    QHash<QString, QByteArray> list = readShippedList(listPath);
    const QHash<QString, QByteArray> before = list;
    // Programs are run from where they are installed; only what they read beside them is copied.
    QDirIterator it(executableFolder, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString source = it.next();
        if (QFileInfo(source).isExecutable())
            continue;
        const QString relative = shipped.relativeFilePath(source);
        const QString target = isSettingsFile(relative) ? settingsFile(folder.m_path, relative)
                                                        : QDir(folder.m_path).filePath(relative);
        const QByteArray newHash = fileHash(source);
        const QByteArray ownHash = fileHash(target);
        const QByteArray lastHash = list.value(relative);
        // With A the last hash and B the shipped one: a copy still at A is replaced, a copy
        // already at B is only recorded, and an edited copy stays while B is set aside. If B is
        // also the last hash, an edited copy is left alone. A deleted copy is fetched again.
        if (ownHash.isEmpty() || (ownHash == lastHash && newHash != lastHash)) {
            // The new hash is recorded only after a successful copy, so a failed one is tried
            // again at the next start.
            if (copyOver(source, target))
                list.insert(relative, newHash);
        } else if (ownHash == newHash) {
            list.insert(relative, newHash);
        } else if (newHash != lastHash) {
            // The user changed this file and a different version came with the program.
            if (copyOver(source, QDir(folder.setAsideFolder()).filePath(relative))) {
                folder.m_setAside.append(relative);
                // Recording the hash here makes a version get set aside once and not again at each
                // start.
                list.insert(relative, newHash);
            }
        }
    }
    if (list != before)
        writeShippedList(listPath, list);
    return folder;
}

QString ProgramFolder::setAsideFolder() const {
    return QDir(m_path).filePath(kSetAside);
}

QString ProgramFolder::settingsFile(const QString& programFolder, const QString& name) {
    const QString user = QDir(userDataFolder()).canonicalPath();
    // canonicalPath() resolves links, so different spellings of the folder match. The check for
    // empty is needed because two missing folders would both give an empty path and seem equal.
    const bool perUser = !user.isEmpty() && QDir(programFolder).canonicalPath() == user;
    return QDir(perUser ? userConfigFolder() : programFolder).filePath(name);
}

QString ProgramFolder::userDataFolder() {
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)).filePath(kOwner);
}

QString ProgramFolder::userConfigFolder() {
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)).filePath(kOwner);
}
