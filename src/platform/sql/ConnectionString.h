#pragma once

#include <QString>

// A database server's connection string as libpq takes it: "key=value ..." or a
// "postgresql://" address.
namespace ConnectionString {

// The password the string holds; empty when it names none.
QString password(const QString& connection);
// The same connection in "key=value" form, without a password. Throws SqlError for a string libpq
// cannot read.
QString withoutPassword(const QString& connection);
// The string with `password` added (quoted as libpq reads it); unchanged for an empty password.
QString withPassword(const QString& connection, const QString& password);

}  // namespace ConnectionString
