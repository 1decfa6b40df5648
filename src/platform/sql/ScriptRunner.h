#pragma once

#include "Engine.h"

#include <QString>
#include <QStringList>
#include <QVariantMap>

class Database;

// Runs scripts of statements closed by ";", as the creation script and the upgrade batches write
// them, on the file or the server. The database engine these scripts were written for speaks a few forms
// SQLite does not know; translate() turns each into its SQLite equivalent:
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
    struct Part {
        QString text;
        int line = 1;  // where the statement begins
    };
    // Splits at ";" outside quotes and comments ("//" and "--" to the line end, "/* */"). A comment
    // or quote that is never closed is an error (ScriptError), not the end of the script.
    static QList<Part> parts(const QString& script);
    static QStringList split(const QString& script);
    // The statement for one statement of a script, for the file or the server; empty when there is
    // nothing to run.
    static QString translate(const QString& statement, Engine::Kind kind = Engine::Kind::File);
    // The SQLite name of index `index` of `table`.
    static QString indexName(const QString& table, const QString& index);
    // Runs every statement of the script as one transaction: all of them or none. Parameters
    // (":Name") are bound by name in each statement that uses them; one that a statement uses and
    // `params` lacks is an error. In statements that write, text parameters follow the cursors'
    // rules: blank text is NULL, and text for a Char(n) column is cut to n characters. A failing
    // statement raises ScriptError with its line. Returns the id of the last row inserted, 0 when
    // the script inserted none.
    static qint64 run(Database& db, const QString& script, const QVariantMap& params = {});
};
