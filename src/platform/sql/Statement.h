#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

class Database;
struct sqlite3_stmt;

// One prepared SQL statement on the connection's engine handle. Values come back typed by the
// declared column type: CHAR/TEXT as QString, INTEGER as int, DOUBLE as double, DATE as QDate,
// TIMESTAMP as QDateTime, LOGICAL as bool, BLOB as QByteArray.
class Statement {
  public:
    Statement(const Database& db, const QString& sql);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    QStringList parameterNames() const;           // without the leading ':'
    void bind(int index, const QVariant& value);  // index from 1
    void bind(const QString& name, const QVariant& value);
    // Advances to the next row; false when done.
    bool step();
    // Runs the statement to its end.
    void exec();
    void reset();

    int columnCount() const;
    QString columnName(int column) const;
    QString columnDeclType(int column) const;
    QVariant value(int column) const;
    qint64 int64(int column) const;

    // How a value is stored: booleans as 0/1, dates as ISO text.
    static QVariant toStorage(const QVariant& value);
    // Reads a stored value as the declared type says.
    static QVariant fromStorage(const QVariant& stored, const QString& declType);

  private:
    [[noreturn]] void fail() const;
    const Database& m_db;
    sqlite3_stmt* m_stmt = nullptr;
    QString m_sql;
    mutable QStringList m_declTypes;  // read once, on the first value asked for
};
