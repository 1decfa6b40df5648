#pragma once

#include <QStringList>

class Database;

// The fields a query names, as its result columns would be called. The query is only prepared,
// never run, so its parameters need no values. Throws SqlError for a query the engine refuses.
QStringList fieldsOfQuery(const Database& db, const QString& sql);
