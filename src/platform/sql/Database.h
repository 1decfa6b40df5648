#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>

class Engine;
class QLockFile;
struct sqlite3;

// The one connection to the database: the file, opened in WAL mode with synchronous=FULL, a lock
// file beside it keeping a second running copy of the program away; or a database server, where
// every running copy is a connection of its own.
class Database {
  public:
    Database();
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // Creates a new database file and opens it; fails when the file exists.
    void create(const QString& path);
    // Opens an existing database file. A file that is empty, no SQLite file or lacks one of the
    // required tables is refused before anything in it changes.
    void open(const QString& path, const QStringList& requiredTables = {});
    // Opens the database file for reading only, beside the program's own connection: no lock file,
    // no change to the file's settings. Such a connection may live on another thread than the first.
    void openReadOnly(const QString& path);
    // Connects to a database server; `connectionString` as libpq takes it ("host=... dbname=...").
    // Throws SqlError naming server and database when no connection is made within five seconds.
    void connectServer(const QString& connectionString);
    // The same for reading only, beside the program's own connection, possibly on another thread.
    void connectServerReadOnly(const QString& connectionString);
    // After the server's connection was lost: connects anew, true when it worked. The unit of work
    // open at the loss is gone with it.
    bool reconnect();
    void close();
    bool isOpen() const { return m_engine != nullptr; }
    bool isServer() const;
    // The file; empty on a server.
    const QString& path() const { return m_path; }
    // What reaches the server (libpq's connection string); empty on the file.
    const QString& serverConnection() const { return m_serverConnection; }
    // Throws SqlError when no connection is open.
    Engine& engine() const;
    // The file's engine handle, for what only the file does (backups by page, collations).
    sqlite3* handle() const;

    // Runs one statement that returns no rows we need. Throws SqlError with the engine's text.
    void exec(const QString& sql);
    void begin();
    void commit();
    void rollback();
    bool inTransaction() const { return m_inTransaction; }
    // Waits for and takes the lock named by `space` and `key` until the running unit of work ends,
    // shared or alone, against the other connections to a server. Throws SqlError outside a unit.
    void lockUntilUnitEnds(int space, int key, bool shared);
    // A name for the next nested unit of work.
    QString nextSavepoint() { return QStringLiteral("kw%1").arg(++m_savepoints); }
    qint64 lastInsertId() const;
    // Rows changed by the last statement.
    qint64 changes() const;

    // Throws SqlError naming the first of `tables` the database lacks.
    void requireTables(const QStringList& tables);

  private:
    void openFile(const QString& path, bool creating, const QStringList& requiredTables);
    void configure();
    static void registerFunctions(sqlite3* db);
    QString m_connectionName;
    QString m_path;
    QString m_serverConnection;
    std::unique_ptr<Engine> m_engine;
    std::unique_ptr<QLockFile> m_lock;
    bool m_inTransaction = false;
    int m_savepoints = 0;
};

// Applies a unit of work whole or not at all: rolls back unless commit() was reached. A unit
// inside another one is a savepoint: its failure undoes only its own part.
class Transaction {
  public:
    explicit Transaction(Database& db);
    ~Transaction();
    void commit();

  private:
    Database& m_db;
    bool m_done = false;
    QString m_savepoint;  // empty for the outermost unit
};
