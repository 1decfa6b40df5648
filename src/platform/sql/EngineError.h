#pragma once

#include "SqlError.h"

struct sqlite3;

// The error the engine reported last on the connection, in German words that say what to do. The
// engine's own text stays in the message only where no German text fits it.
SqlError engineError(sqlite3* db, const QString& databasePath);

// The text shown when another program holds the write lock of the database file.
QString lockedMessage(const QString& databasePath);
