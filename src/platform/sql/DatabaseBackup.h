#pragma once

#include <QString>
#include <QStringList>

// Consistent copies of a database file through SQLite's online backup, each on a connection of
// its own: what the write-ahead log holds is part of the copy, and the connection that the
// windows use never waits for it. Safe to call from a worker thread.
class DatabaseBackup {
  public:
    // Copies the database at `source` into `target`. The copy is written under a temporary name
    // beside the target and takes the target's name only when complete; an existing target is
    // replaced. Throws SqlError with a German text naming the files.
    static void copy(const QString& source, const QString& target);
    // True when `path` is an SQLite file holding every one of `tables`. Changes nothing in it.
    static bool holdsTables(const QString& path, const QStringList& tables);
};
