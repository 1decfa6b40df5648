#pragma once

#include <QString>

class Database;
class Query;

// Where the database lies, by "Pfad" of kw.ini, its creation on the first start, and the alias
// entry that names it for report templates.
class DatabaseFile {
  public:
    explicit DatabaseFile(const QString& programFolder);

    // The settings file beside the program.
    static QString kwIniPath(const QString& programFolder);

    // The database file in use.
    const QString& path() const { return m_path; }
    // True when the database lies at the standard location and does not exist yet. A database is
    // only ever created there, never in a folder that "Pfad" names.
    bool isFirstStart() const;
    // Creates the database at path() from GenerateDb.sql beside the program, through `script`. It is
    // made under a temporary name and takes its place only when whole. `db` is closed afterwards.
    // Throws SqlError with the German text.
    void create(Database& db, Query& script) const;
    // Writes the entry "Kranzlwett" of section "Databases" in ads.ini; the rest of the file stays.
    void writeAlias() const;

  private:
    QString m_programFolder;
    bool m_standardLocation = true;
    QString m_path;
};
