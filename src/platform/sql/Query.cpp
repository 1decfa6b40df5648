#include "Query.h"

#include "Database.h"
#include "ScriptRunner.h"
#include "SqlError.h"
#include "Statement.h"

Query::Query(Database& db, QObject* parent) : Cursor(parent), m_db(db) {}

void Query::setSql(const QString& sql) {
    if (isOpen())
        close();
    // Values set for an earlier text never reach a new one.
    if (sql != m_sql)
        m_params.clear();
    m_sql = sql;
}

void Query::setParam(const QString& name, const QVariant& value) {
    m_params.insert(name, value);
}

void Query::open() {
    if (isOpen())
        close();
    Statement statement(m_db, m_sql);
    for (const QString& name : statement.parameterNames()) {
        if (name.isEmpty())
            continue;
        if (!m_params.contains(name))
            throw SqlError(QStringLiteral("Der Parameter „:%1“ wurde nicht gesetzt.").arg(name));
        statement.bind(name, m_params.value(name));
    }
    m_fieldNames.clear();
    for (int i = 0; i < statement.columnCount(); ++i) m_fieldNames << statement.columnName(i);
    m_rows.clear();
    while (statement.step()) {
        QVector<QVariant> values(statement.columnCount());
        for (int i = 0; i < values.size(); ++i) values[i] = statement.value(i);
        m_rows.push_back(std::move(values));
    }
    setState(State::Browse);
    emit rowsReset();
    scrolledTo(0);
}

void Query::close() {
    m_rows.clear();
    Cursor::close();
}

void Query::refresh() {
    const int pos = recNo();
    open();
    if (pos > 0)
        moveTo(pos);
}

void Query::execSql() {
    if (isOpen())
        close();
    m_lastAutoInc = 0;
    m_lastAutoInc = ScriptRunner::run(m_db, m_sql, m_params);
}

void Query::execSql(const QString& sql) {
    setSql(sql);
    execSql();
}

QVariant Query::firstValue(const QString& sql) {
    setSql(sql);
    open();
    return valueAt(0, 0);
}
