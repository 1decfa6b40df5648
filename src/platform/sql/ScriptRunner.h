#pragma once

#include <QString>
#include <QStringList>
#include <QVariantMap>

class Database;

// Runs scripts of statements closed by ";", as the creation script and the upgrade batches write
// them, on SQLite. The database engine these scripts were written for speaks a few forms SQLite does
// not know; translate() turns each into its SQLite equivalent:
//   CREATE TABLE t (... AutoInc, Char( n ), Logical, Memo ...) IN DATABASE
//   ALTER TABLE t ADD COLUMN c <type>
//   EXECUTE PROCEDURE sp_CreateIndex90('t','t.adi','NAME','a;b','',option,512,'')
//   EXECUTE PROCEDURE sp_ModifyTableProperty(...)   (engine tuning; nothing to do here)
//   CREATE [UNIQUE] INDEX name ON t (a, b DESC)
//   DROP INDEX t.name
// Index names belong to their table there and to the database in SQLite, so an index is stored
// as "<table>_<name>" (see indexName()). Everything else passes unchanged.
class ScriptRunner {
public:
    // Splits at ";" outside quotes and comments ("//" and "--" to the line end, "/* */").
    static QStringList split(const QString& script);
    // The SQLite statement for one statement of a script; empty when there is nothing to run.
    static QString translate(const QString& statement);
    // The SQLite name of index `index` of `table`.
    static QString indexName(const QString& table, const QString& index);
    // Runs every statement of the script as one transaction: all of them or none. Parameters
    // (":Name") are bound by name in each statement that uses them.
    static void run(Database& db, const QString& script, const QVariantMap& params = {});
};
