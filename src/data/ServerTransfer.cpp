/*
 * Copies rows table by table between a database file and a server, matching tables and columns by
 * name without regard to case. Towards the server, intoServer() checks the file, upgrades a
 * temporary copy of it, and fills the server inside one transaction. Towards a file, toFile()
 * builds a new database under a temporary name, fills it from one server snapshot and renames it
 * at the end. Both directions end in copyTables(), whose row counts summary() turns into text.
 * Errors gain context on their way up: column, then table, then file.
 */
#include "ServerTransfer.h"

#include "DatabaseFile.h"
#include "MailStore.h"
#include "QuotedPath.h"
#include "SchemaUpgrade.h"
#include "platform/sql/Database.h"
#include "platform/sql/DatabaseBackup.h"
#include "platform/sql/Engine.h"
#include "platform/sql/Query.h"
#include "platform/sql/SqlDialect.h"
#include "platform/sql/SqlError.h"
#include "platform/sql/Statement.h"

#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <cstdio>

namespace {

const QString kServerUnchanged = QStringLiteral("Auf dem Server wurde nichts verändert.");

// The tables of a database file, in the order they were made, with their names as written.
QStringList fileTables(const Database& file) {
    QStringList names;
    // The name filter leaves out the tables SQLite keeps for itself, such as sqlite_sequence.
    Statement find(file, QStringLiteral("select name from sqlite_master where type='table' and name not like "
                                        "'sqlite%' order by rowid"));
    while (find.step()) names << find.value(0).toString();
    return names;
}

QStringList columnNames(const Database& db, const QString& table) {
    QStringList names;
    for (const Engine::Column& column : db.engine().columns(table)) names << column.name;
    return names;
}

// `name` as `names` spell it; empty when they lack it.
QString spelledIn(const QStringList& names, const QString& name) {
    // The server lists its tables in lower case while the file keeps the written form: "person"
    // looked up among the file's tables gives "Person".
    for (const QString& candidate : names)
        if (candidate.compare(name, Qt::CaseInsensitive) == 0)
            return candidate;
    return {};
}

bool hasRows(const Database& db, const QString& table) {
    // The limit lets the server stop at the first row, so a large table costs no more than a small
    // one.
    Statement any(db, QStringLiteral("select 1 from %1 limit 1").arg(db.engine().quoteName(table)));
    return any.step();
}

// Copies every row of `table` from `from` to `to`, each column into the column of its name there.
// A column that `to` lacks would lose its values: the copy is refused. Returns the rows copied.
qint64 copyRows(const Database& from, const Database& to, const QString& table) {
    // The two sides may hold their columns in different orders. The insert therefore names its
    // columns, and nothing relies on position.
    const QStringList target = columnNames(to, table);
    QStringList read;
    QStringList written;
    QStringList places;
    for (const QString& column : columnNames(from, table)) {
        const QString there = spelledIn(target, column);
        // The server gives a table without a key of its own one more column ("id"); the file has
        // the row's own number instead.
        if (there.isEmpty() && from.isServer() && !to.isServer() &&
            column.compare(from.engine().rowKey(), Qt::CaseInsensitive) == 0)
            continue;
        // Only half a sentence: copyTables() puts the table's name in front of it.
        if (there.isEmpty())
            throw SqlError(QStringLiteral("dort fehlt ihre Spalte „%1“.").arg(column));
        // The three lists grow together and only for columns that are copied, so entry i of each
        // belongs to the same column. A skipped column leaves no gap in the placeholders: with
        // "id" skipped, the next column still gets ?1.
        read << from.engine().quoteName(column);
        written << to.engine().quoteName(there);
        places << QStringLiteral("?%1").arg(places.size() + 1);
    }
    const QString separator = QStringLiteral(", ");
    Statement select(
        from, QStringLiteral("select %1 from %2").arg(read.join(separator), from.engine().quoteName(table)));
    Statement insert(to,
                     QStringLiteral("insert into %1 (%2) values (%3)")
                         .arg(to.engine().quoteName(table), written.join(separator), places.join(separator)));
    qint64 rows = 0;
    while (select.step()) {
        // Result columns count from 0, bound parameters from 1.
        for (int i = 0; i < read.size(); ++i) insert.bind(i + 1, select.value(i));
        insert.exec();
        // The prepared insert is used for every row; it has to be reset before it can take new
        // values and run again.
        insert.reset();
        ++rows;
    }
    return rows;
}

ServerTransfer::Counts copyTables(const Database& from, const Database& to, const QStringList& tables) {
    ServerTransfer::Counts counts;
    for (const QString& table : tables) {
        try {
            counts << ServerTransfer::Arrived{table, copyRows(from, to, table)};
        } catch (const SqlError& e) {
            // The column or engine message becomes the end of a sentence that names the table. The
            // first failing table ends the copy, and the caller's transaction takes back the
            // tables before it.
            throw SqlError(
                QStringLiteral("Die Tabelle „%1“ kann nicht übertragen werden: %2").arg(table, e.text()));
        }
    }
    return counts;
}

// Brings a database to the schema of this version of the program.
void upgrade(Database& db) {
    // The same two steps run on either side of a transfer, so that file and server have the same
    // columns before rows are copied.
    Query script(db);
    SchemaUpgrade::run(db, script);
    MailStore::widenPasswordColumn(db);
}

// Removes the database at `path` and the files that may lie beside it under its name; the empty
// suffix stands for the database itself. Names that do not exist are passed over.
void removeWithCompanions(const QString& path) {
    for (const char* suffix : {"", "-wal", "-shm", "-journal", ".lock", ".neu"})
        QFile::remove(path + QLatin1String(suffix));
}

}  // namespace

ServerTransfer::Counts ServerTransfer::toServer(const QString& source, Database& server) const {
    return intoServer(source, server, Mode::IntoEmpty);
}

ServerTransfer::Counts ServerTransfer::replaceOnServer(const QString& source, Database& server) const {
    return intoServer(source, server, Mode::Replace);
}

// Both public ways into the server come here; they differ only in what happens to rows already
// there. The source is examined and copied before the server is touched.
ServerTransfer::Counts ServerTransfer::intoServer(const QString& source, Database& server, Mode mode) const {
    if (!server.isOpen() || !server.isServer())
        throw SqlError(QStringLiteral("Es besteht keine Verbindung zu einem Datenbankserver."));
    DatabaseBackup::Schema program;
    // Tables are entered without columns: an older file may lack columns that upgrade() adds to
    // the copy further down.
    for (const QString& table : SchemaUpgrade::coreTables()) program.insert(table, {});
    const QString reason = DatabaseBackup::unsoundReason(source, program);
    // This runs ahead of the try block below, so the message has to say by itself that the server
    // is unchanged.
    if (!reason.isEmpty())
        throw SqlError(
            QStringLiteral("Die Datei %1 %2 %3").arg(quotedPath(source), reason, kServerUnchanged));

    // An older file is brought to the current schema on a copy of its own.
    QTemporaryDir work;
    if (!work.isValid())
        throw SqlError(QStringLiteral("Für die Übertragung kann kein temporärer Ordner angelegt werden: %1")
                           .arg(work.errorString()));
    // The folder and the copy in it vanish when `work` is destroyed. `file` is declared later and
    // is therefore destroyed earlier.
    const QString copy = work.filePath(QStringLiteral("Kranzlwett.add"));
    DatabaseBackup::copy(source, copy);
    Database file;
    file.open(copy, SchemaUpgrade::coreTables());
    upgrade(file);
    // Read after the upgrade, so tables that the upgrade adds are transferred too.
    const QStringList tables = fileTables(file);

    try {
        // Schema, upgrade, deletions and rows all belong to this transaction. An exception on the
        // way leaves the block before commit(), and the server keeps its former state.
        Transaction unit(server);
        {
            Query script(server);
            m_file.prepareServer(server, script);
        }
        upgrade(server);
        // Read only now, when the creation script and the upgrade have made what was missing. A
        // table of the file that is still absent is unknown to this program.
        const QStringList present = server.engine().tables();
        for (const QString& table : tables)
            if (!present.contains(table.toLower()))
                throw SqlError(
                    QStringLiteral("Die Datenbank auf dem Server hat keine Tabelle „%1“: die Datei "
                                   "stammt von einer neueren Version von KranzlwettEx.")
                        .arg(table));
        QStringList quoted;
        for (const QString& table : present) quoted << server.engine().quoteName(table);
        // No other seat writes in between: the check for rows stays true until the copy is done.
        server.exec(SqlDialect::serverLockTables(quoted));
        // Goes through all tables of the server, including those the file lacks, so Replace leaves
        // no old rows behind and IntoEmpty overlooks none.
        for (const QString& table : present) {
            if (mode == Mode::Replace)
                server.exec(QStringLiteral("delete from %1").arg(server.engine().quoteName(table)));
            else if (hasRows(server, table))
                throw SqlError(
                    QStringLiteral("Die Datenbank auf dem Server enthält schon Daten (Tabelle „%1“); "
                                   "übertragen wird nur in eine leere Datenbank.")
                        .arg(spelledIn(tables, table).isEmpty() ? table : spelledIn(tables, table)));
        }
        const Counts counts = copyTables(file, server, tables);
        // The rows arrive with their own ids, which does not move the server's counters. With a
        // highest copied id of 250 the next new row must not get an id that is taken. Tables
        // without an "id" column have no counter to move.
        for (const QString& table : present)
            if (!spelledIn(columnNames(server, table), QStringLiteral("id")).isEmpty())
                server.exec(SqlDialect::serverIdsAfterHighest(table));
        unit.commit();
        return counts;
    } catch (const SqlError& e) {
        throw SqlError(QStringLiteral("Die Datei %1 wurde nicht auf den Server übertragen: %2\n%3")
                           .arg(quotedPath(source), e.text(), kServerUnchanged));
    }
}

ServerTransfer::Counts ServerTransfer::toFile(Database& server, const QString& target) const {
    if (!server.isOpen() || !server.isServer())
        throw SqlError(QStringLiteral("Es besteht keine Verbindung zu einem Datenbankserver."));
    // Beside the target, hence in the same file system, where renaming replaces the target in one
    // step.
    const QString temporary = target + QStringLiteral(".tmp");
    // Remains of an interrupted run would otherwise mix with the new database, a stale write-ahead
    // log above all.
    removeWithCompanions(temporary);
    // Runs on success as well; the database has its final name by then, and only companions can be
    // left to remove.
    const auto discard = qScopeGuard([&] { removeWithCompanions(temporary); });
    try {
        Database file;
        {
            Query script(file);
            m_file.createAt(file, script, temporary);
        }
        file.open(temporary);
        upgrade(file);
        const QStringList tables = fileTables(file);
        Counts counts;
        {
            // Has to come before the transaction begins, since it sets how that transaction reads.
            // The guard is declared ahead of `reading`, so the session returns to its own state
            // only after the transaction has ended.
            server.exec(SqlDialect::serverSnapshot());
            const auto ownState = qScopeGuard([&] {
                try {
                    server.exec(SqlDialect::serverOwnState());
                } catch (const SqlError&) {
                    // A connection that is gone has no state to keep.
                }
            });
            Transaction reading(server);
            QStringList copied;
            for (const QString& table : server.engine().tables()) {
                const QString spelled = spelledIn(tables, table);
                // All names are checked before the first row is copied. A table this program does
                // not know would be missing from the file, so the whole backup is refused.
                if (spelled.isEmpty())
                    throw SqlError(QStringLiteral("Die Tabelle „%1“ der Datenbank auf dem Server kennt diese "
                                                  "Version von KranzlwettEx nicht.")
                                       .arg(table));
                copied << spelled;
            }
            // In the file's order, which is the order of the creation script.
            std::sort(copied.begin(), copied.end(), [&](const QString& a, const QString& b) {
                // `copied` holds spellings taken from `tables`, so indexOf() finds each of them.
                return tables.indexOf(a) < tables.indexOf(b);
            });
            Transaction writing(file);
            counts = copyTables(server, file, copied);
            // The file is committed first; the server's transaction has only read, so its end
            // changes no data.
            writing.commit();
            reading.commit();
        }
        // A plain file on its own, as every backup: no write-ahead log beside it.
        file.exec(QStringLiteral("pragma journal_mode=DELETE"));
        // Closed before the renaming, so that everything is written and no open connection still
        // refers to the temporary name.
        file.close();
        // A failure throws into the handler below; an existing target is then still the old one.
        if (std::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(target).constData()) != 0)
            throw SqlError(QStringLiteral("Die Datei kann nicht umbenannt werden."));
        return counts;
    } catch (const SqlError& e) {
        throw SqlError(QStringLiteral("Die Daten des Servers wurden nicht in %1 gesichert: %2")
                           .arg(quotedPath(target), e.text()));
    }
}

// A count of 1 takes the singular, every other count, 0 included, the plural: "Verein: 1 Zeile",
// "Person: 0 Zeilen". There is no line break after the last line.
QString ServerTransfer::summary(const Counts& counts) {
    QStringList lines;
    for (const Arrived& arrived : counts)
        lines << (arrived.rows == 1 ? QStringLiteral("%1: 1 Zeile").arg(arrived.table)
                                    : QStringLiteral("%1: %2 Zeilen").arg(arrived.table).arg(arrived.rows));
    return lines.join(QLatin1Char('\n'));
}
