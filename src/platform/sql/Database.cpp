/*
 * Manages one connection, either to an SQLite file or to a database server, behind a common
 * engine. Opening a file for work checks it, takes a lock file, connects, verifies the tables and
 * only then sets the connection up; a failure on the way closes everything again. Statements,
 * transactions and locks then go through the engine, which supplies what differs between the two
 * kinds. Transaction objects nest: the outermost one owns the real transaction and inner ones use
 * savepoints.
 */
#include "Database.h"

#include "GermanCollation.h"
#include "PgEngine.h"
#include "SqlError.h"
#include "SqliteEngine.h"
#include "Statement.h"

#include <sqlite3.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <atomic>

namespace {

// kw_fold(text): the text case-folded the way Qt folds it, umlauts included; SQLite's own
// lower() and NOCASE only know ASCII.
void foldFunction(sqlite3_context* context, int, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(context);
        return;
    }
    // The text is fetched before its length, because fetching it may convert the value to UTF-8
    // and so change the byte count.
    const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
    const QByteArray folded = QString::fromUtf8(text, sqlite3_value_bytes(argv[0])).toCaseFolded().toUtf8();
    // SQLITE_TRANSIENT makes SQLite copy the bytes, as the array is gone when this function
    // returns.
    sqlite3_result_text(context, folded.constData(), int(folded.size()), SQLITE_TRANSIENT);
}

QString quoted(const QString& path) {
    return QStringLiteral("„%1“").arg(QDir::toNativeSeparators(path));
}

enum class FileKind { Empty, SQLite, Other };

FileKind fileKind(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return FileKind::Other;
    // An SQLite file starts with 16 fixed bytes, the last one a zero, hence the explicit length in
    // the comparison. A file of 1 to 15 bytes counts as Other, as does one that cannot be opened.
    const QByteArray header = file.read(16);
    if (header.isEmpty())
        return FileKind::Empty;
    return header == QByteArray("SQLite format 3\0", 16) ? FileKind::SQLite : FileKind::Other;
}

QString notOurs(const QString& path) {
    return QStringLiteral(
               "Die Datei %1 ist keine KranzlwettEx-Datenbank oder ist beschädigt. Sie wurde nicht "
               "verändert.")
        .arg(quoted(path));
}

// How long a statement waits for another program's write lock before it gives up.
constexpr int kBusyTimeoutMs = 2000;

}  // namespace

Database::Database() {
    // Every instance has its own connection; a second one never closes the first's.
    static std::atomic<int> count = 0;
    // The counter is raised before use, giving kw1, kw2 and so on; being atomic, it gives distinct
    // names across threads too.
    m_connectionName = QStringLiteral("kw%1").arg(++count);
}

Database::~Database() {
    close();
}

void Database::create(const QString& path) {
    if (QFileInfo::exists(path))
        throw SqlError(QStringLiteral("Die Datenbank %1 existiert bereits.").arg(quoted(path)));
    // Creates an empty file and closes it; openFile() accepts an empty file only with its creating
    // flag set.
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw SqlError(QStringLiteral("Die Datenbank %1 kann nicht angelegt werden: %2")
                           .arg(quoted(path), file.errorString()));
    file.close();
    openFile(path, true, {});
}

namespace {

// Opens the engine's connection `name` on the file; throws SqlError in German when it fails.
std::unique_ptr<Engine> connectTo(const QString& name, const QString& path, const QString& options) {
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
    db.setDatabaseName(path);
    db.setConnectOptions(options);
    if (!db.open()) {
        const QString text = db.lastError().databaseText();
        // Qt wants no QSqlDatabase object left on a connection when it is removed, so the local
        // one is emptied first. The error text had to be read before that.
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(name);
        throw SqlError(
            QStringLiteral("Die Datenbank %1 kann nicht geöffnet werden: %2").arg(quoted(path), text));
    }
    // The variant holds an sqlite3 pointer, so its data is a pointer to that pointer. The
    // connection stays registered with Qt under its name after this function returns.
    const QVariant handle = db.driver()->handle();
    return std::make_unique<SqliteEngine>(*static_cast<sqlite3* const*>(handle.data()), path);
}

}  // namespace

void Database::open(const QString& path, const QStringList& requiredTables) {
    openFile(path, false, requiredTables);
}

void Database::openFile(const QString& path, bool creating, const QStringList& requiredTables) {
    close();
    const QFileInfo info(path);
    if (!info.exists())
        throw SqlError(QStringLiteral("Die Datenbank %1 wurde nicht gefunden.").arg(quoted(path)));
    const FileKind kind = info.isFile() ? fileKind(path) : FileKind::Other;
    // An empty file is a database only while we are creating it ourselves.
    if (kind == FileKind::Other || (kind == FileKind::Empty && !creating))
        throw SqlError(notOurs(path));
    // The folder must be writable too: the lock file and SQLite's write-ahead log are created
    // beside the database.
    if (!info.isWritable() || !QFileInfo(info.absolutePath()).isWritable())
        throw SqlError(
            QStringLiteral("Die Datenbank %1 ist schreibgeschützt. Ohne Schreibrecht auf die Datei "
                           "und ihren Ordner kann nicht gearbeitet werden.")
                .arg(quoted(path)));

    auto lock = std::make_unique<QLockFile>(path + QStringLiteral(".lock"));
    // With 0 a lock does not go stale by age, so a program left open for hours keeps its claim.
    lock->setStaleLockTime(0);
    if (!lock->tryLock(0))
        throw SqlError(QStringLiteral("Die Datenbank %1 ist bereits in einem anderen laufenden KranzlwettEx "
                                      "geöffnet. Bitte zuerst das andere Programm beenden.")
                           .arg(quoted(path)));

    // The lock is still a local object here, so it is released by itself if connecting throws.
    m_engine = connectTo(m_connectionName, path, QString());
    m_path = path;
    m_lock = std::move(lock);
    try {
        // Comes before configure(), because switching the journal mode writes to the file, and a
        // foreign file must stay unchanged.
        requireTables(requiredTables);
    } catch (const SqlError&) {
        close();
        throw SqlError(notOurs(path));
    }
    try {
        configure();
    } catch (const SqlError& e) {
        close();
        throw SqlError(QStringLiteral("Die Datenbank %1 ist beschädigt oder keine KranzlwettEx-Datenbank: %2")
                           .arg(quoted(path), e.text()));
    }
}

void Database::openReadOnly(const QString& path) {
    close();
    if (fileKind(path) != FileKind::SQLite)
        throw SqlError(notOurs(path));
    m_engine = connectTo(m_connectionName, path, QStringLiteral("QSQLITE_OPEN_READONLY"));
    m_path = path;
    sqlite3* db = handle();
    sqlite3_busy_timeout(db, kBusyTimeoutMs);
    exec(QStringLiteral("pragma query_only=1"));
    registerFunctions(db);
}

void Database::connectServer(const QString& connectionString) {
    close();
    m_engine = std::make_unique<PgEngine>(connectionString);
    m_serverConnection = connectionString;
}

void Database::connectServerReadOnly(const QString& connectionString) {
    connectServer(connectionString);
    exec(QStringLiteral("set default_transaction_read_only = on"));
}

bool Database::reconnect() {
    if (!engine().reconnect())
        return false;
    // A transaction open before the connection broke does not continue in the new session.
    m_inTransaction = false;
    return true;
}

void Database::requireTables(const QStringList& tables) {
    // Reading the schema changes nothing, and it is what fails first on a damaged or foreign file.
    const QStringList present = engine().tables();
    // The engine's table names are expected in lower case. The error carries just the missing
    // table's name, which openFile() replaces with its own message. An empty list still reads the
    // schema and so exposes a damaged file.
    for (const QString& table : tables)
        if (!present.contains(table.toLower()))
            throw SqlError(table);
}

void Database::configure() {
    sqlite3* db = handle();
    sqlite3_busy_timeout(db, kBusyTimeoutMs);
    exec(QStringLiteral("pragma journal_mode=WAL"));
    // With a write-ahead log, FULL syncs the log at each commit, so that a committed transaction
    // survives a power cut.
    exec(QStringLiteral("pragma synchronous=FULL"));
    exec(QStringLiteral("pragma foreign_keys=OFF"));
    registerFunctions(db);
}

void Database::registerFunctions(sqlite3* db) {
    // Functions and collations belong to a connection, so each newly opened one needs them again
    // before SQL uses them.
    sqlite3_create_function_v2(db, "kw_fold", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, &foldFunction,
                               nullptr, nullptr, nullptr);
    registerGermanCollation(db);
}

void Database::close() {
    // The engine works on Qt's SQLite handle and must go before that connection is closed.
    m_engine.reset();
    m_serverConnection.clear();
    m_inTransaction = false;
    // A server connection is not registered with Qt, so it is finished here.
    if (!QSqlDatabase::contains(m_connectionName))
        return;
    {
        // The block ends this object's life before removeDatabase(); false keeps Qt from opening
        // the connection just to close it.
        QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(m_connectionName);
    // Released after the file is closed, so another program cannot take the lock while this one
    // still has it open.
    m_lock.reset();
    m_path.clear();
}

bool Database::isServer() const {
    return m_engine && m_engine->kind() == Engine::Kind::Server;
}

Engine& Database::engine() const {
    if (!m_engine)
        throw SqlError(QStringLiteral("Keine Verbindung zur Datenbank."));
    return *m_engine;
}

sqlite3* Database::handle() const {
    // TODO: backups, restores and the integrity check on the server's own tools.
    if (isServer())
        throw SqlError(
            QStringLiteral("Das geht nur mit einer Datenbankdatei, nicht auf dem Datenbankserver."));
    // The cast relies on an engine that is not a server being an SqliteEngine; engine() throws
    // first when nothing is connected.
    return static_cast<SqliteEngine&>(engine()).handle();
}

void Database::exec(const QString& sql) {
    Statement statement(*this, sql);
    statement.exec();
}

void Database::begin() {
    exec(engine().beginStatement());
    // Set only after the statement succeeded; a failed begin leaves no transaction marked as open.
    m_inTransaction = true;
}

void Database::commit() {
    exec(QStringLiteral("commit"));
    // If the commit throws, the flag stays set and the transaction can still be rolled back.
    m_inTransaction = false;
}

void Database::rollback() {
    m_inTransaction = false;
    // SQLite ends a transaction by itself on some errors, such as a full disk, and a rollback
    // would then fail, so the engine is asked first.
    if (engine().inTransaction())
        exec(QStringLiteral("rollback"));
}

void Database::lockUntilUnitEnds(int space, int key, bool shared) {
    if (!m_inTransaction)
        throw SqlError(QStringLiteral("Eine Sperre gilt nur innerhalb einer Transaktion."));
    const QString sql = engine().unitLock(shared);
    // An empty statement means the engine needs no separate lock for this.
    if (sql.isEmpty())
        return;
    Statement lock(*this, sql);
    lock.bind(1, space);
    lock.bind(2, key);
    lock.step();
}

qint64 Database::lastInsertId() const {
    return engine().lastInsertId();
}

qint64 Database::changes() const {
    return engine().changes();
}

// Begins a real transaction when none is open, otherwise sets a savepoint. An empty savepoint name
// marks the outermost object from then on.
Transaction::Transaction(Database& db) : m_db(db) {
    if (!db.inTransaction()) {
        db.begin();
        return;
    }
    m_savepoint = db.nextSavepoint();
    db.exec(QStringLiteral("savepoint ") + m_savepoint);
}

// Undoes whatever was not committed, for instance when an exception leaves the scope. Errors are
// swallowed, because a throw from a destructor would end the program.
Transaction::~Transaction() {
    if (m_done)
        return;
    try {
        if (m_savepoint.isEmpty()) {
            m_db.rollback();
        } else if (m_db.engine().inTransaction()) {
            m_db.exec(QStringLiteral("rollback to ") + m_savepoint);
            // Rolling back to a savepoint leaves it in place, so it is released as well.
            m_db.exec(QStringLiteral("release ") + m_savepoint);
        }
    } catch (const SqlError&) {
    }
}

// An inner commit only merges its changes into the surrounding transaction; they last only if the
// outermost one commits too.
void Transaction::commit() {
    if (m_savepoint.isEmpty())
        m_db.commit();
    else
        m_db.exec(QStringLiteral("release ") + m_savepoint);
    // Reached only on success, so after a failed commit the destructor still rolls back.
    m_done = true;
}
