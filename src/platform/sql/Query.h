#pragma once

#include "Cursor.h"

#include <QVariantMap>

class Database;

// SQL with named parameters (":Gruppe_id"). open() runs a select and holds its result rows, or the
// first page of them; execSql() runs the text as a script of statements closed by ";", all of them
// or none.
class Query : public Cursor {
    Q_OBJECT
  public:
    explicit Query(Database& db, QObject* parent = nullptr);

    // A new text drops the parameter values set for the old one.
    void setSql(const QString& sql);
    const QString& sql() const { return m_sql; }
    void setParam(const QString& name, const QVariant& value);
    QVariant param(const QString& name) const { return m_params.value(name); }

    // Reads only the first `rows` rows when opened and as many again whenever more are asked for (a
    // view scrolled to its end, next() past the last row read), after some ten thousand rows all the
    // rest; recordCount() is the rows read so far. Each page runs the select again further on, without
    // holding the engine between pages, so its order must be total: end it with a key. 0, the default, reads
    // every row at once.
    void setPageSize(int rows) { m_pageSize = rows; }
    bool canFetchMore() const override { return m_more; }
    void fetchMore() override;

    void open() override;
    void close() override;
    // Runs the query again and stays on the same row number where it still exists.
    void refresh();
    // Runs the text as a script; a parameter it uses must have been set. lastAutoInc() is then the
    // id of the last row it inserted, 0 when it inserted none.
    void execSql();
    // Replaces the text and runs it: the one-off statements of the scratch query.
    void execSql(const QString& sql);
    // Replaces the text, opens it and gives the first column of the first row (NULL without rows).
    QVariant firstValue(const QString& sql);
    qint64 lastAutoInc() const { return m_lastAutoInc; }

  protected:
    int rowCount() const override { return int(m_rows.size()); }
    QStringList storedFieldNames() const override { return m_fieldNames; }
    QVariant storedValue(int row, int field) const override { return m_rows[row].value(field); }

  private:
    using Row = QVector<QVariant>;
    // Runs the select for `limit` rows from `offset` on (all of them with 0) and notes whether more follow.
    std::vector<Row> read(int offset, int limit);

    Database& m_db;
    QString m_sql;
    QVariantMap m_params;
    QStringList m_fieldNames;
    std::vector<Row> m_rows;
    int m_pageSize = 0;
    bool m_more = false;
    qint64 m_lastAutoInc = 0;
};
