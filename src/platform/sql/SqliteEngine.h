/*
 * Describes the SQLite file to the rest of the program: how its statements are made and which SQL
 * wording it needs where engines differ. The handle is borrowed, so it has to stay open as long as
 * this object is used.
 */
#pragma once

#include "Engine.h"

struct sqlite3;

// The database file: a connection on SQLite's handle, which the file's owner keeps open.
class SqliteEngine : public Engine {
  public:
    SqliteEngine(sqlite3* handle, const QString& path) : m_handle(handle), m_path(path) {}
    Kind kind() const override { return Kind::File; }
    std::unique_ptr<EngineStatement> prepare(const QString& sql) override;
    // Takes the write lock at once, so a busy file shows at the start and not at the first write.
    QString beginStatement() const override { return QStringLiteral("begin immediate"); }
    bool inTransaction() const override;
    qint64 lastInsertId() override;
    qint64 changes() const override;
    QString quoteName(const QString& name) const override { return '"' + name + '"'; }
    QString rowKey() const override { return QStringLiteral("rowid"); }
    // With "is", null equals null, where "=" would give no match.
    QString nullSafeEqual() const override { return QStringLiteral("is"); }
    QString unitLock(bool) const override { return {}; }
    QStringList tables() override;
    QList<Column> columns(const QString& table) override;
    QList<IndexColumn> indexColumns(const QString& table, const QString& index) override;
    qint64 changeCounter() override;

    sqlite3* handle() const { return m_handle; }

  private:
    sqlite3* m_handle;
    QString m_path;
};
