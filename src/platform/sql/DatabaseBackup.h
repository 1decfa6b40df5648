#pragma once

#include <QMap>
#include <QString>
#include <QStringList>

struct sqlite3;

// Consistent copies of a database file through SQLite's online backup, each on a connection of
// its own: what the write-ahead log holds is part of the copy, and the connection that the
// windows use never waits for it. Safe to call from a worker thread.
class DatabaseBackup {
  public:
    // Copies the database at `source` into `target`. The copy is written under a temporary name
    // beside the target and takes the target's name only when complete; an existing target is
    // replaced. Throws SqlError with a German text naming the files.
    static void copy(const QString& source, const QString& target);
    // Table names with their column names; compared ignoring case.
    using Schema = QMap<QString, QStringList>;
    // Why the file at `path` cannot stand in for a database of `schema`, as German words that
    // follow its name: no SQLite file, damaged (its integrity check fails), or a table or column
    // missing. Empty when it is sound. Opens the file read-only and changes nothing in it.
    static QString unsoundReason(const QString& path, const Schema& schema);
    // The tables of the open database `db` with their columns.
    static Schema schemaOf(sqlite3* db);
};
