#pragma once

#include <QString>
#include <QVariant>
#include <memory>

class QLockFile;
struct sqlite3;

// The one connection to the database file. Opened in WAL mode with synchronous=FULL; a lock file
// beside the database keeps a second running copy of the program away from it.
class Database {
public:
    Database();
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // Creates a new, empty database file; fails when the file exists.
    static void create(const QString& path);

    void open(const QString& path);
    void close();
    bool isOpen() const;
    const QString& path() const { return m_path; }
    sqlite3* handle() const;

    // Runs one statement that returns no rows we need. Throws SqlError with the engine's text.
    void exec(const QString& sql);
    void begin();
    void commit();
    void rollback();
    bool inTransaction() const { return m_inTransaction; }
    qint64 lastInsertId() const;

private:
    void configure();
    QString m_connectionName;
    QString m_path;
    std::unique_ptr<QLockFile> m_lock;
    bool m_inTransaction = false;
};

// Applies a unit of work whole or not at all: rolls back unless commit() was reached.
class Transaction {
public:
    explicit Transaction(Database& db);
    ~Transaction();
    void commit();

private:
    Database& m_db;
    bool m_done = false;
    bool m_owner = false;
};
