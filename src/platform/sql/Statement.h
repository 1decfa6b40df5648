#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>

class Database;
class EngineStatement;

// One prepared SQL statement on the connection's engine. Values come back typed by the declared
// column type: CHAR/TEXT as QString, INTEGER as int, DOUBLE as double, DATE as QDate, TIMESTAMP as
// QDateTime, LOGICAL as bool, BLOB as QByteArray.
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

  private:
    std::unique_ptr<EngineStatement> m_statement;
};
