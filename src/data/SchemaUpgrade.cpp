/*
 * Brings an older database up to the present schema by comparing it with a fixed list of steps. No
 * version number is consulted: stepDone inspects the tables, columns and indexes themselves, and
 * run applies the steps whose effect is missing, in list order. A local file is backed up first,
 * and the changes then share one transaction. The same list tells columnsOfEveryVersion which
 * columns were added later. A new step therefore goes after the steps it builds on, such as an
 * index after its table.
 */
#include "SchemaUpgrade.h"

#include "QuotedPath.h"
#include "platform/sql/Database.h"
#include "platform/sql/DatabaseBackup.h"
#include "platform/sql/Engine.h"
#include "platform/sql/Query.h"
#include "platform/sql/ScriptRunner.h"
#include "platform/sql/SqlError.h"
#include "platform/sql/Statement.h"

#include <QDateTime>

namespace {

// One step of the two upgrade batches, applied only when its effect is missing.
struct UpgradeStep {
    // Decides how stepDone looks for the effect; an Index step also has an index of its name
    // dropped before its SQL runs.
    enum Kind { Column, Table, Index } kind;
    // For a Table step this is the table being made, and it is what stepDone looks up.
    const char* table;
    const char* name;  // the column, table or index the step makes
    // For an Index step stepDone also parses this text: it must end with the closing bracket of
    // the column list, with no spaces after the commas and DESC in capitals. Otherwise the step
    // never counts as done and is repeated, with another backup of a local file, at each run.
    const char* sql;
};

// Batch 1, then batch 2, in their statements' order. Batch 1 replaces the ranking index of
// Teilnehmer by one over the three ranking keys, descending; the step drops the old one first.
const UpgradeStep kUpgradeSteps[] = {
    {UpgradeStep::Column, "Teilnehmer", "WertungAlle",
     "alter table Teilnehmer add column WertungAlle double"},
    {UpgradeStep::Column, "Gruppe", "Durchgaenge", "alter table Gruppe add column Durchgaenge integer"},
    {UpgradeStep::Column, "Rittern", "Durchgang", "alter table Rittern add column Durchgang integer"},
    {UpgradeStep::Column, "Veranstaltung", "Locked", "alter table Veranstaltung add column Locked logical"},
    {UpgradeStep::Table, "tmpMedallienspiegel", "tmpMedallienspiegel",
     "CREATE TABLE tmpMedallienspiegel (Veranstaltung_id Integer,Verein_id Integer,\n"
     "Platz1 Integer,Platz2 Integer,Platz3 Integer,Anzahl Integer,Punkte Integer)"},
    {UpgradeStep::Index, "tmpMedallienspiegel", "Punkte",
     "Create Index Punkte on tmpMedallienspiegel (Punkte DESC)"},
    {UpgradeStep::Index, "Teilnehmer", "Wertung",
     "Create Index Wertung on Teilnehmer (Wertung,WertungAlle,Rittern DESC)"},
    {UpgradeStep::Column, "Veranstaltung", "Untertitel",
     "alter table Veranstaltung add column Untertitel char(50)"},
    {UpgradeStep::Column, "Veranstaltung", "Grundbeitrag",
     "alter table Veranstaltung add column Grundbeitrag double"},
    {UpgradeStep::Column, "Gruppe", "Gebuehr", "alter table Gruppe add column Gebuehr double"},
    {UpgradeStep::Column, "Veranstaltung_Richter", "Nr",
     "alter table Veranstaltung_Richter add column Nr integer"},
    {UpgradeStep::Column, "Gruppe_Richter", "Nr", "alter table Gruppe_Richter add column Nr integer"},
    {UpgradeStep::Column, "Teilnehmer", "Abgesagt", "alter table Teilnehmer add column Abgesagt logical"},
    {UpgradeStep::Column, "Teilnehmer", "AnzeigeAlle",
     "alter table Teilnehmer add column AnzeigeAlle logical"},
    {UpgradeStep::Index, "Teilnehmer", "Abgesagt", "Create Index Abgesagt on Teilnehmer (Abgesagt)"},
    // Ours, beyond the two batches. The range a plausible mark lies in; existing events get 0 to 10.
    {UpgradeStep::Column, "Veranstaltung", "MarkMin",
     "alter table Veranstaltung add column MarkMin double default 0"},
    {UpgradeStep::Column, "Veranstaltung", "MarkMax",
     "alter table Veranstaltung add column MarkMax double default 10"},
    // Tables of their own, so that the tables above keep their columns.
    {UpgradeStep::Table, "MarkJournal", "MarkJournal",
     "CREATE TABLE MarkJournal (id AutoInc,Veranstaltung_id Integer,Gruppe_id Integer,Kind Char(10),\n"
     "Teilnehmer_id Integer,Richter_id Integer,Durchgang Integer,Teilnehmer_Rittern_id Integer,\n"
     "MarkId Integer,OldValue Double,NewValue Double,ChangedAt TimeStamp,Computer Char(60),\n"
     "UserName Char(60),PlacesNoted Logical)"},
    {UpgradeStep::Index, "MarkJournal", "Gruppe_id", "Create Index Gruppe_id on MarkJournal (Gruppe_id)"},
    {UpgradeStep::Index, "MarkJournal", "Veranstaltung_id",
     "Create Index Veranstaltung_id on MarkJournal (Veranstaltung_id)"},
    {UpgradeStep::Index, "MarkJournal", "MarkId", "Create Index MarkId on MarkJournal (MarkId)"},
    // The seat that wrote the row, when several work on one database server.
    {UpgradeStep::Column, "MarkJournal", "Seat", "alter table MarkJournal add column Seat char(60)"},
    {UpgradeStep::Table, "ReplacedTieBreak", "ReplacedTieBreak",
     "CREATE TABLE ReplacedTieBreak (Teilnehmer_Rittern_id Integer,ReplacedAt TimeStamp)"},
    {UpgradeStep::Index, "ReplacedTieBreak", "Teilnehmer_Rittern_id",
     "Create Index Teilnehmer_Rittern_id on ReplacedTieBreak (Teilnehmer_Rittern_id)"},
    {UpgradeStep::Table, "GroupResultNote", "GroupResultNote",
     "CREATE TABLE GroupResultNote (Gruppe_id Integer,Note Char(80))"},
    {UpgradeStep::Index, "GroupResultNote", "Gruppe_id",
     "Create Index Gruppe_id on GroupResultNote (Gruppe_id)"},
    // The judge analysis as last worked out, for the template "Richteranalyse".
    {UpgradeStep::Table, "JudgeAnalysisRow", "JudgeAnalysisRow",
     "CREATE TABLE JudgeAnalysisRow (Pos Integer,Nr Char(6),Richter Char(62),Verein Char(70),\n"
     "Wertungen Char(8),Mittel Char(12),Abweichung Char(12),Gestrichen Char(12),Rang Char(20),\n"
     "EigenerVerein Char(30),AndereVereine Char(30))"},
    {UpgradeStep::Table, "JudgeAnalysisInfo", "JudgeAnalysisInfo",
     "CREATE TABLE JudgeAnalysisInfo (Umfang Char(200),Grundlage Char(200),Erlaeuterung Memo,Diagramm Blob)"},
    // What the clubs' returned entry forms brought, for the confirmation "Meldungen".
    {UpgradeStep::Table, "EntryLog", "EntryLog",
     "CREATE TABLE EntryLog (id AutoInc,Veranstaltung_id Integer,Verein_id Integer,Gruppe_id Integer,\n"
     "Person_id Integer,Nachname Char(30),Vorname Char(30),Jahrgang Integer,Gruppe Char(50),Result "
     "Char(20),\n"
     "Note Char(200),FileName Char(100),Line Integer,ReadAt TimeStamp)"},
    {UpgradeStep::Index, "EntryLog", "Veranstaltung_id",
     "Create Index Veranstaltung_id on EntryLog (Veranstaltung_id,Verein_id)"},
};

// Looks at the schema without changing it. For columns and tables the name is enough; a column of
// another type also counts as done.
bool stepDone(Database& db, const UpgradeStep& step) {
    const QString table = QLatin1String(step.table);
    const QString name = QLatin1String(step.name);
    Engine& engine = db.engine();
    switch (step.kind) {
        case UpgradeStep::Column: {
            const QList<Engine::Column> columns = engine.columns(table);
            return std::any_of(columns.begin(), columns.end(), [&](const Engine::Column& column) {
                return column.name.compare(name, Qt::CaseInsensitive) == 0;
            });
        }
        case UpgradeStep::Table:
            // The list is searched with exact case, so the name is lowered to match the engine's
            // lower-case table names.
            return engine.tables().contains(table.toLower());
        case UpgradeStep::Index: {
            // Done when the index exists over the columns and in the direction the step gives.
            const QString sql = QString::fromLatin1(step.sql);
            // Takes what lies between the first bracket and the last character. For the index
            // Wertung that is "Wertung,WertungAlle,Rittern DESC", which below becomes the three
            // bare names with descending set.
            const QString expected = sql.mid(sql.indexOf('(') + 1).chopped(1);
            // One DESC anywhere demands that each column of the index be descending. An index with
            // just Rittern descending counts as missing and is rebuilt; where no DESC is given,
            // the direction is not checked.
            const bool descending = expected.contains(QLatin1String("DESC"));
            const QStringList columns = QString(expected).remove(QStringLiteral(" DESC")).split(',');
            QStringList present;
            bool allDescending = true;
            for (const Engine::IndexColumn& column :
                 engine.indexColumns(table, ScriptRunner::indexName(table, name))) {
                present << column.name;
                allDescending = allDescending && column.descending;
            }
            // Order matters as well as names, since the joined lists are compared. If no index
            // columns were found, the empty text cannot equal the expected list, so the step
            // counts as missing although allDescending is still true.
            return present.join(',').compare(columns.join(','), Qt::CaseInsensitive) == 0 &&
                   (!descending || allDescending);
        }
    }
    // Reached by none of the three kinds, as each case returns.
    return false;
}

}  // namespace

const QStringList& SchemaUpgrade::coreTables() {
    static const QStringList tables{"Person",  "Veranstaltung", "Gruppe",  "Teilnehmer",
                                    "Richter", "Wertung",       "Rittern", "Verein"};
    return tables;
}

// Gives the core tables' columns minus those an upgrade step adds, whether or not they are
// present. Gruppe, for example, is listed without Durchgaenge and Gebuehr, so the result is the
// same before and after an upgrade. A column added to kUpgradeSteps is left out without further
// work here.
QMap<QString, QStringList> SchemaUpgrade::columnsOfEveryVersion(const Database& db) {
    QMap<QString, QStringList> schema;
    const QStringList present = db.engine().tables();
    for (const QString& table : coreTables()) {
        // A missing core table gets no key in the map, which tells it apart from a table with an
        // empty column list.
        if (!present.contains(table.toLower()))
            continue;
        QStringList columns;
        for (const Engine::Column& column : db.engine().columns(table)) columns << column.name;
        for (const UpgradeStep& step : kUpgradeSteps)
            if (step.kind == UpgradeStep::Column &&
                table.compare(QLatin1String(step.table), Qt::CaseInsensitive) == 0)
                columns.removeIf([&](const QString& column) {
                    return column.compare(QLatin1String(step.name), Qt::CaseInsensitive) == 0;
                });
        schema.insert(table, columns);
    }
    return schema;
}

// The script query has to work on the same connection as db, or its changes would fall outside the
// transaction opened here. An up-to-date database returns early, without a backup or a
// transaction.
void SchemaUpgrade::run(Database& db, Query& script) {
    // The missing steps are collected before the first change, so that the need for a backup is
    // known while the database is still as it was.
    QList<const UpgradeStep*> missing;
    for (const UpgradeStep& step : kUpgradeSteps)
        if (!stepDone(db, step))
            missing << &step;
    if (missing.isEmpty())
        return;

    // One backup per upgrade of the file, taken before anything changes. The server changes its
    // schema within the unit of work below: all steps or none.
    if (!db.isServer()) {
        const QString backup = db.path() + QStringLiteral(".bak-") +
                               QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
        try {
            // Moves committed changes from SQLite's write-ahead log into the database file before
            // the copy is made from its path. It has to stay ahead of the transaction below,
            // because SQLite refuses a checkpoint from a connection that is inside its own write
            // transaction.
            db.exec(QStringLiteral("pragma wal_checkpoint(TRUNCATE)"));
            DatabaseBackup::copy(db.path(), backup);
        } catch (const SqlError& e) {
            // Without a backup the upgrade does not start: the error leaves the method before the
            // transaction is opened.
            throw SqlError(
                QStringLiteral("Vor dem Datenbank-Update konnte keine Sicherung %1 angelegt werden; die "
                               "Datenbank wurde nicht verändert.\n%2")
                    .arg(quotedPath(backup), e.text()));
        }
    }

    // Covers all the missing steps. An error thrown from the loop leaves without reaching the
    // commit, so the steps that had already succeeded are dropped too, as the message promises.
    Transaction transaction(db);
    for (const UpgradeStep* step : missing) {
        try {
            // The step may be missing because an index of that name exists over other columns or
            // in another direction, and creating it again would then fail. The table goes into the
            // name because Gruppe_id, for one, names an index on both MarkJournal and
            // GroupResultNote.
            if (step->kind == UpgradeStep::Index) {
                db.exec(
                    QStringLiteral("drop index if exists \"%1\"")
                        .arg(ScriptRunner::indexName(QLatin1String(step->table), QLatin1String(step->name))));
            }
            // The index made here has to end up under the name ScriptRunner::indexName gives,
            // since the drop above and stepDone both look for it there.
            script.execSql(QString::fromLatin1(step->sql));
        } catch (const SqlError& e) {
            // The three values are filled in by one arg call, so a percent sign with a digit in
            // the path or in the engine's message is not taken for a placeholder.
            throw SqlError(QStringLiteral("Problem beim Datenbank-Update?\n\r"
                                          "Der Schritt für die Tabelle „%1“ in %2 ist misslungen: %3\n"
                                          "Die Datenbank wurde nicht verändert.")
                               .arg(QLatin1String(step->table),
                                    db.isServer() ? QStringLiteral("der Datenbank auf dem Server")
                                                  : quotedPath(db.path()),
                                    e.text()));
        }
    }
    transaction.commit();
}
