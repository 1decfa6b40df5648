#pragma once

#include <QString>
#include <QStringList>

// Where the program's SQL and the server's differ, said once. The program writes statements as the
// file engine reads them; the server gets them translated here.
namespace SqlDialect {

struct ServerStatement {
    QString text;            // with the server's numbered parameters $1, $2, ...
    QStringList parameters;  // per number (from $1): the name of ":name", empty for "?" and "?N"
};

// Parameters "?", "?N" and ":name" become "$N": a bare "?" takes the number after the highest so
// far, ":name" keeps one number for every place it stands. Quoted text, quoted names, bodies in
// "$$" and comments stay as they are; "::" (the server's cast) is no parameter.
ServerStatement forServer(const QString& sql);

// What a database on the server needs before the program's tables: the German order of texts and
// the case folding that the file engine gets from the program itself. The order is ICU's German at
// full strength: letters without case and accents first, then accents, then lower before upper
// case, as the file's own collation orders.
QStringList serverPreparation();

}  // namespace SqlDialect
