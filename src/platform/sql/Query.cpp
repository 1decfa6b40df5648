#include "Query.h"

#include "Database.h"
#include "ScriptRunner.h"
#include "SqlError.h"
#include "Statement.h"

#include <limits>

namespace {
constexpr int kLargestSortedPage = 16000;
}  // namespace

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

std::vector<Query::Row> Query::read(int offset, int limit) {
    QString text = m_sql;
    if (limit > 0 || offset > 0)
        // "All rows" as a number, since the engines spell it differently.
        text += QStringLiteral("\nlimit %1 offset %2")
                    .arg(limit > 0 ? qint64(limit) + 1 : std::numeric_limits<qint64>::max())
                    .arg(offset);
    Statement statement(m_db, text);
    for (const QString& name : statement.parameterNames()) {
        if (name.isEmpty())
            continue;
        if (!m_params.contains(name))
            throw SqlError(QStringLiteral("Der Parameter „:%1“ wurde nicht gesetzt.").arg(name));
        statement.bind(name, m_params.value(name));
    }
    m_fieldNames.clear();
    for (int i = 0; i < statement.columnCount(); ++i) m_fieldNames << statement.columnName(i);
    std::vector<Row> rows;
    while (statement.step()) {
        Row values(statement.columnCount());
        for (int i = 0; i < values.size(); ++i) values[i] = statement.value(i);
        rows.push_back(std::move(values));
    }
    // One row more than asked for says that another page follows.
    m_more = limit > 0 && int(rows.size()) > limit;
    if (m_more)
        rows.pop_back();
    return rows;
}

void Query::open() {
    if (isOpen())
        close();
    m_rows = read(0, m_pageSize);
    setState(State::Browse);
    emit rowsReset();
    scrolledTo(0);
}

void Query::fetchMore() {
    if (!isOpen() || !m_more)
        return;
    // The engine keeps the first offset + limit rows while it sorts; beyond some ten thousand rows
    // that costs more than sorting all of them, so from there the rest is read at once.
    const int done = int(m_rows.size());
    std::vector<Row> rows = read(done, done * 2 > kLargestSortedPage ? 0 : done);
    if (rows.empty())
        return;
    const int first = int(m_rows.size());
    emit rowsAboutToBeAppended(first, first + int(rows.size()) - 1);
    std::move(rows.begin(), rows.end(), std::back_inserter(m_rows));
    emit rowsAppended();
}

void Query::close() {
    m_rows.clear();
    m_more = false;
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
