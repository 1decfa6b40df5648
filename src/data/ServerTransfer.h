#pragma once

#include <QList>
#include <QString>

class Database;
class DatabaseFile;

// Moves the program's data between a database file and a database server: every table with its
// ids and every value in its type, whole or not at all.
class ServerTransfer {
  public:
    struct Arrived {
        QString table;
        qint64 rows = 0;
    };
    using Counts = QList<Arrived>;

    // `file` gives the creation script for the schema on either side.
    explicit ServerTransfer(const DatabaseFile& file) : m_file(file) {}

    // Copies the database file `source` into the server database `server`, which must hold none of
    // the program's rows; the schema is made there when it is missing. A file of an older version is
    // upgraded on a copy: the file itself stays as it is. New rows on the server get ids after the
    // highest copied ones. Throws SqlError with the German text; the server is then unchanged.
    Counts toServer(const QString& source, Database& server) const;
    // The same after removing every row the server database holds, in the same unit of work.
    Counts replaceOnServer(const QString& source, Database& server) const;
    // Writes what the server database holds, as one state (on a connection in no unit of work), into
    // a new database file `target` that the program opens as its database. The file is made under a
    // temporary name and replaces an existing `target` only when whole. Throws SqlError with the
    // German text.
    Counts toFile(Database& server, const QString& target) const;

    // One line per table: "Person: 12 Zeilen".
    static QString summary(const Counts& counts);

  private:
    enum class Mode { IntoEmpty, Replace };
    Counts intoServer(const QString& source, Database& server, Mode mode) const;

    const DatabaseFile& m_file;
};
