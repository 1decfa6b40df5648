#pragma once

#include <QString>
#include <QStringList>

// The folder "beside the program": GenerateDb.sql, Daten/, Report/, temp/, pictures, and the ini files.
// It is the executable's folder when that is writable (a build, a portable copy). An installed
// program's folder is not: then the user's data folder takes its place and the ini files live in the
// user's config folder. Shipped files are copied there on first start; an update replaces a copy the
// user has not changed and sets a newer version of a changed one aside, so the user's edits stay.
class ProgramFolder {
  public:
    // Decided once at start from whether the executable's folder is writable; a folder below /usr
    // (a system-wide install) counts as not writable.
    static ProgramFolder resolve(const QString& executableFolder);
    static ProgramFolder resolve(const QString& executableFolder, bool executableFolderWritable);

    const QString& path() const { return m_path; }
    bool perUser() const { return m_perUser; }
    // Shipped files, relative to the program folder, that came newer than the user's own changed copy.
    const QStringList& setAside() const { return m_setAside; }
    // Where the newer versions wait, in the same relative places.
    QString setAsideFolder() const;

    // "kw.ini", "ads.ini", "ykt.Ini": beside the program, or in the user's config folder when the
    // program folder is the per-user one.
    static QString settingsFile(const QString& programFolder, const QString& name);
    static QString userDataFolder();
    static QString userConfigFolder();

  private:
    QString m_path;
    bool m_perUser = false;
    QStringList m_setAside;
};
