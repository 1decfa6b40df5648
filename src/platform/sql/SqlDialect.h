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

// On the server, within a unit of work: keeps other connections from writing to `tables` (quoted
// names) until the unit ends; they may still read.
QString serverLockTables(const QStringList& tables);
// On the server, before a unit of work: every statement of the units that follow reads the same
// state of the whole database, whatever other connections commit meanwhile, and writes nothing;
// until serverOwnState().
QString serverSnapshot();
// The server's usual way again: every statement reads what is committed when it starts.
QString serverOwnState();
// On the server: the numbering of the auto-increment column "id" of `table` (its name as the
// server stores it) goes on after the highest id the table holds; an empty table keeps it as it is.
QString serverIdsAfterHighest(const QString& table);
// The channel on which the server tells every seat what another one changed.
inline constexpr const char* kChangeChannel = "kw_changes";
// Triggers that tell the other seats on the change channel of every change to the marks, the
// participants, the tie-breaks and the groups: "table:group id" (the table as the program names it),
// once per unit of work and group. Made where missing, so safe to run on every start.
QStringList serverChangeNotices();

}  // namespace SqlDialect
