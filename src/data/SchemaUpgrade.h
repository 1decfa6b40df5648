#pragma once

#include <QMap>
#include <QStringList>

class Database;
class Query;

// Brings a database of any earlier version to the current schema. Each step runs only when its
// effect is missing, so a partly upgraded file reaches the current schema as well.
class SchemaUpgrade {
  public:
    // The tables every database of the program holds, whatever its version.
    static const QStringList& coreTables();
    // The core tables with the columns that every version of them holds: what the database has,
    // less what an upgrade adds.
    static QMap<QString, QStringList> columnsOfEveryVersion(const Database& db);
    // Applies the missing steps through `script` in one transaction, after a backup of the file
    // beside it. Throws SqlError with the German text when the backup or a step fails; the database
    // is then unchanged. No table the steps alter may be open.
    static void run(Database& db, Query& script);
};
