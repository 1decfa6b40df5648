#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>

// What the cursor layer needs of a database engine. The embedded file (SQLite) and the database
// server (PostgreSQL) each implement it; everything above speaks only to Database and Statement.

// One prepared statement. Values are bound and read in the program's types: bool, int/qlonglong,
// double, QString, QDate, QDateTime, QByteArray.
class EngineStatement {
  public:
    virtual ~EngineStatement() = default;
    // Without the leading ':'; empty for a positional parameter.
    virtual QStringList parameterNames() const = 0;
    // The index (from 1) of the parameter ":name"; 0 when the statement has none of that name.
    virtual int parameterIndex(const QString& name) const = 0;
    virtual void bind(int index, const QVariant& value) = 0;
    // Advances to the next row; false when done. Throws SqlError.
    virtual bool step() = 0;
    // Back to before the first row, the bindings cleared.
    virtual void reset() = 0;
    virtual int columnCount() const = 0;
    virtual QString columnName(int column) const = 0;
    // The column's type in the file's words: "INTEGER", "DOUBLE", "LOGICAL", "DATE", "TIMESTAMP",
    // "CHAR(n)", "TEXT", "BLOB"; empty for an expression whose type the engine does not say.
    virtual QString columnDeclType(int column) const = 0;
    virtual QVariant value(int column) const = 0;
    virtual qint64 int64(int column) const = 0;
};

// One connection.
class Engine {
  public:
    enum class Kind { File, Server };
    struct Column {
        QString name;
        QString declType;  // as EngineStatement::columnDeclType says it
    };
    struct IndexColumn {
        QString name;
        bool descending = false;
    };
    virtual ~Engine() = default;
    virtual Kind kind() const = 0;
    virtual std::unique_ptr<EngineStatement> prepare(const QString& sql) = 0;
    // What starts a unit of work that writes: the file takes its write lock at once.
    virtual QString beginStatement() const = 0;
    // True while a unit of work is open on the connection, also one that failed and awaits its
    // rollback.
    virtual bool inTransaction() const = 0;
    virtual qint64 lastInsertId() = 0;
    // Rows changed by the last statement.
    virtual qint64 changes() const = 0;

    // A table's or column's name as a statement names it exactly.
    virtual QString quoteName(const QString& name) const = 0;
    // The column that tells every row of a table from the others.
    virtual QString rowKey() const = 0;
    // The comparison that is true when both sides are equal or both are NULL: "a <op> ?".
    virtual QString nullSafeEqual() const = 0;
    // A statement that takes a lock named by the numbers ?1 and ?2 until the unit of work ends: shared
    // locks of one name stand beside each other, an exclusive one stands alone. Empty where the
    // unit's own write lock already keeps every other writer out.
    virtual QString unitLock(bool shared) const = 0;
    // The tables of the database, in lower case.
    virtual QStringList tables() = 0;
    // The columns of a table in their order; none for a table that does not exist.
    virtual QList<Column> columns(const QString& table) = 0;
    // The columns of index `index` (its stored name) of `table`, in order; none when it does not exist.
    virtual QList<IndexColumn> indexColumns(const QString& table, const QString& index) = 0;

    // A number that moves on whenever another connection has changed the database.
    virtual qint64 changeCounter() = 0;

    // Messages between the connections of several seats. The file serves one program and has none.
    struct Notification {
        QString channel;
        QString payload;
    };
    // From now on (and after a reconnect) notifications on `channel` arrive here.
    virtual void listen(const QString& /*channel*/) {}
    // Sent when the current unit of work commits, at once outside one.
    virtual void notify(const QString& /*channel*/, const QString& /*payload*/) {}
    // The socket that becomes readable when notifications arrive; -1 for none.
    virtual int notificationSocket() const { return -1; }
    // What arrived since the last call, without the connection's own.
    virtual QList<Notification> takeNotifications() { return {}; }
    // False once the connection to a server is lost.
    virtual bool isConnected() const { return true; }
    // Connects anew after a loss; true when it worked. Statements prepared before are prepared again
    // when they next run.
    virtual bool reconnect() { return true; }
    // Names as the program spells them (the words of `text`, e.g. the creation script), for column
    // names an engine gives back in lower case. The file keeps every name as it was declared.
    virtual void learnSpellings(const QString& /*text*/) {}
};
