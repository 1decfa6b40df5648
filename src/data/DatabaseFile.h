#pragma once

#include <QString>

class Database;
class SqlError;
class Query;

// Where the database lies, by kw.ini's section "Datenbank": a database server when "Server" holds
// its connection string, otherwise the file in the folder "Pfad"; the file's creation on the first
// start, the schema on an empty server database, and the alias entry that names the file for
// report templates.
class DatabaseFile {
  public:
    explicit DatabaseFile(const QString& programFolder);

    // The settings file beside the program.
    static QString kwIniPath(const QString& programFolder);

    // The database file: in use, or on a server the local file the program may start on instead.
    const QString& path() const { return m_path; }
    // The name this seat gives itself in the journal of marks: "Arbeitsplatz", or the computer's name.
    QString seatName() const;
    bool isServer() const { return !m_server.isEmpty(); }
    // The server's connection string, with the password kept protected in "Passwort". A password
    // that stands in clear text in "Server" is first moved there, protected. Throws SqlError.
    QString serverConnection() const;
    // Connects `db` to that server; the names of columns come back as GenerateDb.sql spells them.
    // Throws SqlError, ServerUnreachable when no connection is made.
    void connectServer(Database& db) const;
    // Makes the schema from GenerateDb.sql beside the program, with the collation and functions the
    // program's statements use, on a server database that has none of the program's tables yet, in
    // one unit of work. A database that has them stays as it is. Throws SqlError.
    void prepareServer(Database& db, Query& script) const;
    // True when the database lies at the standard location and does not exist yet. A database is
    // only ever created there, never in a folder that "Pfad" names.
    bool isFirstStart() const;
    // Creates the database at path() from GenerateDb.sql beside the program, through `script`. It is
    // made under a temporary name and takes its place only when whole. `db` is closed afterwards.
    // Throws SqlError with the German text.
    void create(Database& db, Query& script) const { createAt(db, script, m_path); }
    // The same at `path`, for a database file beside the one in use (a backup of the server's data).
    void createAt(Database& db, Query& script, const QString& path) const;
    // Writes the entry "Kranzlwett" of section "Databases" in ads.ini for the database `db` is
    // connected to: the file's path, or the server's connection string without its password; the
    // rest of the file stays.
    void writeAlias(const Database& db) const;

  private:
    // The creation script's text. Throws SqlError when it cannot be read.
    QString creationScript() const;
    SqlError scriptFailure(const SqlError& error) const;

    QString m_programFolder;
    bool m_standardLocation = true;
    QString m_path;
    QString m_server;
};
