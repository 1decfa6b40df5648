/*
 * Rewrites the parameters of SQL written for the file engine into PostgreSQL's numbered form, and
 * builds the statements that make a PostgreSQL database answer as the file does. forServer() walks
 * a statement once, copying quoted parts, bodies and comments whole and numbering the parameters
 * between them. The other functions only return SQL text: nothing here opens a connection or runs
 * a statement, so order and transactions are up to the caller. No state is kept between calls.
 */
#include "SqlDialect.h"

namespace SqlDialect {

namespace {

// A digit cannot start a name, so the colon in an unquoted slice such as a[1:2] is copied as plain
// text.
bool isNameStart(QChar c) {
    return c.isLetter() || c == QLatin1Char('_');
}

bool isNamePart(QChar c) {
    return c.isLetterOrNumber() || c == QLatin1Char('_');
}

// The end of a quoted part that starts at `from` with `quote`; a doubled quote stays inside.
qsizetype quotedEnd(const QString& sql, qsizetype from, QChar quote) {
    // Starts behind the opening quote, which would otherwise be taken for the closing one. For
    // 'it''s' from 0, the pair at 3 and 4 is skipped and the quote at 6 ends the part, so the
    // result is 7, one past it.
    qsizetype i = from + 1;
    while (i < sql.size()) {
        if (sql[i] == quote) {
            if (i + 1 < sql.size() && sql[i + 1] == quote) {
                i += 2;
                continue;
            }
            return i + 1;
        }
        ++i;
    }
    // A quote that is never closed takes the rest of the text, so the caller's loop still ends.
    return sql.size();
}

}  // namespace

ServerStatement forServer(const QString& sql) {
    ServerStatement out;
    // Gives the text for parameter n and first grows the list to at least n entries with empty
    // names. The size of the list is therefore the highest number used so far: after "?3" it holds
    // three entries, and the next bare "?" becomes $4.
    const auto number = [&out](int n) {
        while (out.parameters.size() < n) out.parameters << QString();
        return QStringLiteral("$%1").arg(n);
    };
    qsizetype i = 0;
    while (i < sql.size()) {
        const QChar c = sql[i];
        // A quoted part is copied in one piece, so a "?" or ":name" in a text or a quoted column
        // name never counts as a parameter.
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            const qsizetype end = quotedEnd(sql, i, c);
            out.text += sql.mid(i, end - i);
            i = end;
        } else if (c == QLatin1Char('$') && sql.mid(i, 2) == QLatin1String("$$")) {
            // A body in the server's own quotes, as functions are written.
            const qsizetype end = sql.indexOf(QLatin1String("$$"), i + 2);
            // The search began behind the opening "$$", so that pair cannot close itself. Without
            // a closing pair the body runs to the end of the statement.
            const qsizetype stop = end < 0 ? sql.size() : end + 2;
            out.text += sql.mid(i, stop - i);
            i = stop;
        } else if (c == QLatin1Char('-') && sql.mid(i, 2) == QLatin1String("--")) {
            // The line break itself is left for the next round, which copies it as an ordinary
            // character; it has to stay, or the comment would swallow the line that follows.
            const qsizetype end = sql.indexOf(QLatin1Char('\n'), i);
            const qsizetype stop = end < 0 ? sql.size() : end;
            out.text += sql.mid(i, stop - i);
            i = stop;
        } else if (c == QLatin1Char('/') && sql.mid(i, 2) == QLatin1String("/*")) {
            const qsizetype end = sql.indexOf(QLatin1String("*/"), i + 2);
            const qsizetype stop = end < 0 ? sql.size() : end + 2;
            out.text += sql.mid(i, stop - i);
            i = stop;
        } else if (c == QLatin1Char('?')) {
            qsizetype end = i + 1;
            while (end < sql.size() && sql[end].isDigit()) ++end;
            // Digits directly after the "?" give the number; without any, it is one more than the
            // list holds. "? ?5 ?" becomes "$1 $5 $6".
            const int n = end > i + 1 ? sql.mid(i + 1, end - i - 1).toInt() : int(out.parameters.size()) + 1;
            out.text += number(n);
            i = end;
        } else if (c == QLatin1Char(':') && i + 1 < sql.size() && sql[i + 1] == QLatin1Char(':')) {
            // Both colons are taken together. Copying only the first would leave ":text" of
            // "x::text" to be read as a parameter in the next round.
            out.text += QLatin1String("::");
            i += 2;
        } else if (c == QLatin1Char(':') && i + 1 < sql.size() && isNameStart(sql[i + 1])) {
            qsizetype end = i + 1;
            while (end < sql.size() && isNamePart(sql[end])) ++end;
            const QString name = sql.mid(i + 1, end - i - 1);
            // indexOf() gives -1 for a new name, which makes n 0; a known name gets its old number
            // back. The name has at least one character here, so it cannot match the empty entries
            // of "?" parameters. ":a ? :b :a" becomes "$1 $2 $3 $1" with the names a, empty, b.
            int n = int(out.parameters.indexOf(name)) + 1;
            if (n == 0) {
                n = int(out.parameters.size()) + 1;
                // Called only to grow the list; the entry n - 1 must exist before the name is
                // written to it.
                number(n);
                out.parameters[n - 1] = name;
            }
            out.text += number(n);
            i = end;
        } else {
            out.text += c;
            ++i;
        }
    }
    return out;
}

// The statements use "or replace", "if not exists" or a catalog check, so the list can be run
// again on a database that already has them.
QStringList serverPreparation() {
    // Operators have no "or replace": each is made once, when the database has none yet.
    const auto operatorOnce = [](const char* name, const char* left, const char* right,
                                 const char* function) {
        // The catalog is asked for the name together with both operand types, because "=" and "||"
        // already exist for other pairs of types. The function must have been created before the
        // operator that names it.
        return QStringLiteral(
                   "do $$ begin if not exists (select 1 from pg_operator where oprname = '%1' and "
                   "oprleft = '%2'::regtype and oprright = '%3'::regtype) then create operator %1 "
                   "(leftarg = %2, rightarg = %3, function = %4); end if; end $$")
            .arg(QLatin1String(name), QLatin1String(left), QLatin1String(right), QLatin1String(function));
    };
    // The order matters: kw_text calls kw_real_text, the second kw_concat calls kw_text and the
    // first kw_concat, and each aggregate or operator needs its function. The aggregates with no
    // initcond start from null: group_concat over 'a', null, 'b' with ',' goes 'a', 'a', 'a,b',
    // and sum(boolean) over true, null, false goes 1, 1, 1, while rows that are all null leave it
    // null.
    return {
        QStringLiteral("create collation if not exists german "
                       "(provider = icu, locale = 'de', deterministic = false)"),
        QStringLiteral("create or replace function kw_fold(text) returns text language sql immutable "
                       "as 'select lower($1)'"),
        // One decimal, as the lists print marks; the only format the program asks for.
        QStringLiteral("create or replace function printf(format text, value double precision) returns text "
                       "language sql immutable as $$ select case format when '%.1f' then "
                       "to_char(round(value::numeric, 1), 'FM999999999990.0') end $$"),
        QStringLiteral("create or replace function round(value double precision, digits integer) "
                       "returns double precision language sql immutable "
                       "as 'select round($1::numeric, $2)::double precision'"),
        // group_concat(value, separator): the values in the order they come, nulls left out.
        QStringLiteral("create or replace function kw_concat(joined text, value text, separator text) "
                       "returns text language sql immutable as 'select case when $2 is null then $1 "
                       "when $1 is null then $2 else $1 || $3 || $2 end'"),
        QStringLiteral(
            "create or replace aggregate group_concat(text, text) (sfunc = kw_concat, stype = text)"),
        // A value as the file writes it in text: a number with decimals keeps at least one ("9.0")
        // and shows at most 15 digits, a logical value is 1 or 0.
        QStringLiteral("create or replace function kw_real_text(value double precision) returns text "
                       "language sql immutable as $$ select case when value = trunc(value) and "
                       "abs(value) < 1e15 then trunc(value)::numeric::text || '.0' "
                       "else value::numeric::text end $$"),
        QStringLiteral("create or replace function kw_text(value anyelement) returns text language sql "
                       "immutable as $$ select case pg_typeof(value) "
                       "when 'double precision'::regtype then kw_real_text(value::text::double precision) "
                       "when 'real'::regtype then kw_real_text(value::text::double precision) "
                       "when 'boolean'::regtype then value::text::boolean::integer::text "
                       "else value::text end $$"),
        // Numbers and dates joined as their text, as the file joins them.
        QStringLiteral("create or replace function kw_concat(joined text, value anyelement, separator text) "
                       "returns text language sql immutable as 'select kw_concat($1, kw_text($2), $3)'"),
        QStringLiteral("create or replace aggregate group_concat(anyelement, text) "
                       "(sfunc = kw_concat, stype = text)"),
        // total(value): the sum as a number with decimals, 0 without rows.
        QStringLiteral("create or replace function kw_total(sum double precision, value double precision) "
                       "returns double precision language sql immutable as 'select $1 + coalesce($2, 0)'"),
        QStringLiteral("create or replace aggregate total(double precision) "
                       "(sfunc = kw_total, stype = double precision, initcond = '0')"),
        // sum(condition): how many rows meet it, as the file counts its 1s; none without rows.
        QStringLiteral("create or replace function kw_sum_logical(sum bigint, value boolean) returns bigint "
                       "language sql immutable as 'select case when $2 is null then $1 "
                       "else coalesce($1, 0) + $2::integer end'"),
        QStringLiteral("create or replace aggregate sum(boolean) (sfunc = kw_sum_logical, stype = bigint)"),
        // Logical columns compared with 0 and 1, as the file stores them.
        QStringLiteral("create or replace function kw_logical_is(boolean, integer) returns boolean "
                       "language sql immutable as 'select $1 = ($2 <> 0)'"),
        QStringLiteral("create or replace function kw_logical_is_not(boolean, integer) returns boolean "
                       "language sql immutable as 'select $1 <> ($2 <> 0)'"),
        operatorOnce("=", "boolean", "integer", "kw_logical_is"),
        operatorOnce("<>", "boolean", "integer", "kw_logical_is_not"),
        // Logical columns joined into text as 1 or 0, as the file stores them.
        QStringLiteral("create or replace function kw_join_logical(text, boolean) returns text "
                       "language sql immutable as 'select $1 || $2::integer'"),
        QStringLiteral("create or replace function kw_join_logical(boolean, text) returns text "
                       "language sql immutable as 'select $1::integer || $2'"),
        operatorOnce("||", "text", "boolean", "kw_join_logical"),
        operatorOnce("||", "boolean", "text", "kw_join_logical"),
    };
}

// The names go in as given, so the caller quotes them, and the list must not be empty, as the
// statement needs at least one table. Exclusive mode conflicts with the locks of writers but not
// with that of a plain select.
QString serverLockTables(const QStringList& tables) {
    return QStringLiteral("lock table %1 in exclusive mode").arg(tables.join(QStringLiteral(", ")));
}

// Session characteristics apply to transactions begun later, not to one already open, so this has
// to run before the unit begins.
QString serverSnapshot() {
    return QStringLiteral(
        "set session characteristics as transaction isolation level repeatable read, read only");
}

// Sets back both the isolation level and the write access that serverSnapshot() changed; with only
// the first, the connection would go on refusing writes.
QString serverOwnState() {
    return QStringLiteral(
        "set session characteristics as transaction isolation level read committed, read write");
}

// With 41 as the highest id the next row gets 42. On an empty table max(id) is null, the having
// clause drops the row and setval() is never called. The name stands once in single quotes, where
// the server folds it to lower case, and once in double quotes, where it counts exactly.
QString serverIdsAfterHighest(const QString& table) {
    // A sequence cannot be set below 1.
    return QStringLiteral(
               "select setval(pg_get_serial_sequence('%1', 'id'), max(id)) from \"%1\" having max(id) > 0")
        .arg(table);
}

// Returns one statement per table. Tables without a group id of their own look it up through their
// parent rows; when that finds nothing, for instance because the participant is already deleted,
// the notice carries group 0.
QStringList serverChangeNotices() {
    // Where a row of each table finds its group; "changed" is the new row, or the old one of a deletion.
    const QList<std::pair<const char*, const char*>> tables = {
        {"Gruppe", "changed.id"},
        {"Teilnehmer", "changed.gruppe_id"},
        {"Wertung", "(select t.gruppe_id from teilnehmer t where t.id = changed.teilnehmer_id)"},
        {"Teilnehmer_Rittern", "(select t.gruppe_id from teilnehmer t where t.id = changed.teilnehmer_id)"},
        {"Rittern",
         "(select t.gruppe_id from teilnehmer_rittern tr join teilnehmer t on t.id = tr.teilnehmer_id "
         "where tr.id = changed.teilnehmer_rittern_id)"},
    };
    QStringList statements;
    for (const auto& [table, group] : tables) {
        // Lower case is needed because the trigger is looked up in the catalog by its stored name,
        // and the server stores unquoted names in lower case. The payload keeps the program's
        // spelling, as in "Wertung:7".
        const QString name = QString::fromLatin1(table).toLower();
        const QString function = QStringLiteral("kw_notice_") + name;
        // The server sends a payload only once per unit of work however many rows carry it.
        const QString body =
            QStringLiteral(
                "declare changed %1; begin if tg_op = 'DELETE' then changed := old; else changed := new; "
                "end if; perform pg_notify('%2', '%3:' || coalesce(%4, 0)); return null; end")
                .arg(name, QLatin1String(kChangeChannel), QLatin1String(table), QString::fromLatin1(group));
        // The function body stands in $f$ quotes because the do block around it already uses "$$".
        // Function and trigger are made under the same check, so a database that has the trigger
        // keeps the function body it has.
        statements << QStringLiteral(
                          "do $$ begin if not exists (select 1 from pg_trigger where tgname = '%1' and "
                          "tgrelid = '%2'::regclass) then "
                          "create or replace function %1() returns trigger language plpgsql as $f$ %3 $f$; "
                          "create trigger %1 after insert or update or delete on %2 "
                          "for each row execute function %1(); end if; end $$")
                          .arg(function, name, body);
    }
    return statements;
}

}  // namespace SqlDialect
