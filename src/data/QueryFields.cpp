/*
 * Lists a query's result column names from the prepared statement, without stepping it.
 */
#include "QueryFields.h"

#include "platform/sql/Statement.h"

QStringList fieldsOfQuery(const Database& db, const QString& sql) {
    const Statement query(db, sql);
    QStringList fields;
    for (int i = 0; i < query.columnCount(); ++i) fields << query.columnName(i);
    return fields;
}
