#include "DatabaseBackup.h"

#include "EngineError.h"
#include "GermanCollation.h"

#include <sqlite3.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <memory>

namespace {

QString quoted(const QString& path) {
    return QStringLiteral("„%1“").arg(QDir::toNativeSeparators(path));
}

// One engine connection, closed when it goes out of scope.
class Connection {
  public:
    Connection(const QString& path, int flags) {
        m_rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &m_db, flags, nullptr);
        if (m_rc == SQLITE_OK) {
            sqlite3_busy_timeout(m_db, 5000);
            registerGermanCollation(m_db);
        }
    }
    ~Connection() { sqlite3_close_v2(m_db); }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    bool ok() const { return m_rc == SQLITE_OK; }
    sqlite3* handle() const { return m_db; }

  private:
    sqlite3* m_db = nullptr;
    int m_rc = SQLITE_OK;
};

// The first column of every row of `sql`, with `parameter` bound to ?1 when given.
QStringList texts(sqlite3* db, const char* sql, const QString& parameter = {}) {
    QStringList result;
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) != SQLITE_OK)
        return result;
    const QByteArray bound = parameter.toUtf8();
    if (!parameter.isNull())
        sqlite3_bind_text(statement, 1, bound.constData(), int(bound.size()), SQLITE_STATIC);
    while (sqlite3_step(statement) == SQLITE_ROW)
        result << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)));
    sqlite3_finalize(statement);
    return result;
}

// The same schema with every name in lower case, for comparing names as the engine does.
DatabaseBackup::Schema lowerCase(const DatabaseBackup::Schema& schema) {
    DatabaseBackup::Schema result;
    for (auto it = schema.begin(); it != schema.end(); ++it) {
        QStringList columns;
        for (const QString& column : it.value()) columns << column.toLower();
        result.insert(it.key().toLower(), columns);
    }
    return result;
}

void removeWithCompanions(const QString& path) {
    for (const char* suffix : {"", "-wal", "-shm", "-journal"}) QFile::remove(path + QLatin1String(suffix));
}

}  // namespace

void DatabaseBackup::copy(const QString& source, const QString& target) {
    const QString temporary = target + QStringLiteral(".tmp");
    removeWithCompanions(temporary);
    const auto fail = [&](const QString& why) {
        removeWithCompanions(temporary);
        return SqlError(QStringLiteral("Die Datensicherung von %1 nach %2 ist nicht gelungen: %3")
                            .arg(quoted(source), quoted(target), why));
    };
    {
        // Read-write where it may, so that it can take part in the write-ahead log; it only reads.
        std::unique_ptr<Connection> from = std::make_unique<Connection>(source, SQLITE_OPEN_READWRITE);
        if (!from->ok())
            from = std::make_unique<Connection>(source, SQLITE_OPEN_READONLY);
        if (!from->ok())
            throw fail(engineError(from->handle(), source).text());
        Connection to(temporary, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
        if (!to.ok())
            throw fail(engineError(to.handle(), temporary).text());
        sqlite3_backup* backup = sqlite3_backup_init(to.handle(), "main", from->handle(), "main");
        if (!backup)
            throw fail(engineError(to.handle(), temporary).text());
        // The whole file in one step: a writer in between cannot make the copy restart or mix states.
        const int rc = sqlite3_backup_step(backup, -1);
        sqlite3_backup_finish(backup);
        if (rc != SQLITE_DONE)
            throw fail(engineError(to.handle(), temporary).text());
        // The copy is a plain file on its own: no write-ahead log beside it.
        sqlite3_exec(to.handle(), "pragma journal_mode=DELETE", nullptr, nullptr, nullptr);
    }
    QFile::remove(target);
    if (!QFile::rename(temporary, target))
        throw fail(QStringLiteral("die Datei kann nicht umbenannt werden."));
}

DatabaseBackup::Schema DatabaseBackup::schemaOf(sqlite3* db) {
    Schema schema;
    for (const QString& table :
         texts(db, "select name from sqlite_master where type='table' and name not like 'sqlite%'"))
        schema.insert(table, texts(db, "select name from pragma_table_info(?1)", table));
    return schema;
}

QString DatabaseBackup::unsoundReason(const QString& path, const Schema& schema) {
    const QString notOurs = QStringLiteral("ist keine Datensicherung von KranzlwettEx");
    if (!QFileInfo(path).isFile() || QFileInfo(path).size() == 0)
        return notOurs + QLatin1Char('.');
    Connection db(path, SQLITE_OPEN_READONLY);
    if (!db.ok())
        return notOurs + QLatin1Char('.');
    // Every page is read: a damaged one anywhere must not reach the working database.
    const QStringList integrity = texts(db.handle(), "pragma integrity_check(1)");
    if (integrity != QStringList{QStringLiteral("ok")}) {
        if (sqlite3_errcode(db.handle()) == SQLITE_NOTADB)
            return notOurs + QLatin1Char('.');
        return QStringLiteral("ist beschädigt und kann nicht zurückgespielt werden.");
    }
    const Schema present = lowerCase(schemaOf(db.handle()));
    for (auto it = schema.begin(); it != schema.end(); ++it) {
        const QString table = it.key().toLower();
        if (!present.contains(table))
            return QStringLiteral("%1: die Tabelle „%2“ fehlt.").arg(notOurs, it.key());
        for (const QString& column : it.value())
            if (!present[table].contains(column.toLower()))
                return QStringLiteral("%1: der Tabelle „%2“ fehlt die Spalte „%3“.")
                    .arg(notOurs, it.key(), column);
    }
    return {};
}
