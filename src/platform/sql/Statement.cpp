/*
 * Passes the calls on a prepared statement to the object that the connection's engine created, so
 * that callers need not know the engine. Beyond forwarding, it adds binding by name and running to
 * the end.
 */
#include "Statement.h"

#include "Database.h"
#include "Engine.h"
#include "SqlError.h"

Statement::Statement(const Database& db, const QString& sql) : m_statement(db.engine().prepare(sql)) {}

// Defined here because destroying the unique_ptr needs the full EngineStatement type, which the
// header only declares.
Statement::~Statement() = default;

QStringList Statement::parameterNames() const {
    return m_statement->parameterNames();
}

void Statement::bind(int index, const QVariant& value) {
    m_statement->bind(index, value);
}

void Statement::bind(const QString& name, const QVariant& value) {
    const int index = m_statement->parameterIndex(name);
    // Real parameters count from 1, so 0 means the name is unknown.
    if (index == 0)
        throw SqlError(QStringLiteral("Parameter %1 nicht gefunden").arg(name));
    bind(index, value);
}

bool Statement::step() {
    return m_statement->step();
}

void Statement::exec() {
    // Rows that the statement returns are dropped.
    while (step()) {
    }
}

void Statement::reset() {
    m_statement->reset();
}

int Statement::columnCount() const {
    return m_statement->columnCount();
}

QString Statement::columnName(int column) const {
    return m_statement->columnName(column);
}

QString Statement::columnDeclType(int column) const {
    return m_statement->columnDeclType(column);
}

QVariant Statement::value(int column) const {
    return m_statement->value(column);
}

qint64 Statement::int64(int column) const {
    return m_statement->int64(column);
}
