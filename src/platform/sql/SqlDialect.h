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
// the case folding that the file engine gets from the program itself.
// TODO: the same order as the file's table of pairs, checked on both engines.
QStringList serverPreparation();

// The channel on which the server tells every seat what another one changed.
inline constexpr const char* kChangeChannel = "kw_changes";
// Triggers that tell the other seats on the change channel of every change to the marks, the
// participants, the tie-breaks and the groups: "table:group id" (the table as the program names it),
// once per unit of work and group. Made where missing, so safe to run on every start.
QStringList serverChangeNotices();

}  // namespace SqlDialect
