/*
 * Runs a script of SQL statements against either engine and reports errors with the line of the
 * failing statement. parts() cuts the text into statements without their comments, translate()
 * rewrites table and index definitions and two procedure calls for SQLite or the server, and run()
 * binds the parameters and executes each statement within one transaction. For inserts and
 * updates, text parameters are first fitted to the width of the column they go to. Column types
 * pass through the SQLite names on their way to the server's.
 */
#include "ScriptRunner.h"

#include "Database.h"
#include "Engine.h"
#include "SqlError.h"
#include "SqlText.h"
#include "Statement.h"

#include <sqlite3.h>
#include <QHash>

#include <QRegularExpression>

namespace {

using Re = QRegularExpression;
// The dot has to match line breaks too, since a statement may span several lines.
constexpr auto kCi = Re::CaseInsensitiveOption | Re::DotMatchesEverythingOption;

// Takes off double quotes or square brackets, so "[Nr]" and "Nr" name the same column.
QString unquoted(const QString& name) {
    QString n = name.trimmed();
    if (n.startsWith('"') || n.startsWith('['))
        n = n.mid(1, n.size() - 2);
    return n;
}

// The server folds names to lower case; quoted in that form they stay what they were.
QString quoteIdent(const QString& name, Engine::Kind kind) {
    return '"' + (kind == Engine::Kind::Server ? unquoted(name).toLower() : unquoted(name)) + '"';
}

// A column type of the script as the server declares it.
QString serverType(const QString& declared) {
    // mid(4) keeps the parentheses: CHAR(30) becomes VARCHAR(30). The server would pad a CHAR with
    // blanks up to its length.
    if (declared.startsWith(QLatin1String("CHAR(")))
        return QStringLiteral("VARCHAR") + declared.mid(4);
    // The keys are spelled exactly as sqliteType() returns them; INTEGER, DATE and TEXT have no
    // entry and pass unchanged.
    static const QHash<QString, QString> types{
        {QStringLiteral("DOUBLE"), QStringLiteral("DOUBLE PRECISION")},
        {QStringLiteral("INTEGER PRIMARY KEY AUTOINCREMENT"), QStringLiteral("SERIAL PRIMARY KEY")},
        {QStringLiteral("LOGICAL"), QStringLiteral("BOOLEAN")},
        {QStringLiteral("BLOB"), QStringLiteral("BYTEA")},
        {QStringLiteral("TIMESTAMP"), QStringLiteral("TIMESTAMP(3)")},
    };
    return types.value(declared, declared);
}

// A column type of the script as SQLite declares it. The declared name is kept where it tells the
// data layer how to read the value (CHAR(n), DATE, LOGICAL, TIMESTAMP).
QString sqliteType(const QString& type) {
    // Blanks are allowed around the number: "Char ( 30 )" gives CHAR(30).
    static const Re charRe(QStringLiteral("^char\\s*\\(\\s*(\\d+)\\s*\\)$"), kCi);
    // Digits given in parentheses are accepted and dropped.
    static const Re doubleRe(QStringLiteral("^double(\\s*\\(\\s*\\d+\\s*\\))?$"), kCi);
    const QString t = type.simplified();
    if (const auto m = charRe.match(t); m.hasMatch())
        return QStringLiteral("CHAR(%1)").arg(m.captured(1));
    if (doubleRe.match(t).hasMatch())
        return QStringLiteral("DOUBLE");
    const QString lower = t.toLower();
    // SQLite allows AUTOINCREMENT only on an INTEGER PRIMARY KEY, so the type brings the key with
    // it.
    if (lower == QLatin1String("autoinc"))
        return QStringLiteral("INTEGER PRIMARY KEY AUTOINCREMENT");
    if (lower == QLatin1String("integer") || lower == QLatin1String("shortint"))
        return QStringLiteral("INTEGER");
    if (lower == QLatin1String("date"))
        return QStringLiteral("DATE");
    if (lower == QLatin1String("logical"))
        return QStringLiteral("LOGICAL");
    if (lower == QLatin1String("memo"))
        return QStringLiteral("TEXT");
    if (lower == QLatin1String("blob"))
        return QStringLiteral("BLOB");
    if (lower == QLatin1String("timestamp"))
        return QStringLiteral("TIMESTAMP");
    // SQLite itself would accept almost any type name, so a misspelled one has to be stopped here.
    throw SqlError(QStringLiteral("Unbekannter Spaltentyp: %1").arg(type));
}

// Splits a list at top-level commas (not inside parentheses or quotes).
QStringList splitTopLevel(const QString& text) {
    // Walks the text once: "a, f(1,2), 'x,y'" gives three parts, since depth is 1 at the second
    // comma and quote is set at the last one.
    QStringList parts;
    int depth = 0;
    QChar quote;
    QString current;
    for (const QChar c : text) {
        if (!quote.isNull()) {
            // A doubled quote inside a text closes it and opens it again with the next character,
            // so 'it''s, ok' still stays in one piece.
            if (c == quote)
                quote = QChar();
        } else if (c == '\'' || c == '"') {
            quote = c;
        } else if (c == '(') {
            ++depth;
        } else if (c == ')') {
            --depth;
        } else if (c == ',' && depth == 0) {
            // An empty entry between two commas is kept, so later entries hold their positions;
            // only an empty end is dropped below.
            parts << current.trimmed();
            current.clear();
            continue;
        }
        current += c;
    }
    if (!current.trimmed().isEmpty())
        parts << current.trimmed();
    return parts;
}

// Gives the content of a quoted text with doubled quotes made single: 'it''s' becomes it's.
// Anything not in single quotes, such as a number, comes back trimmed.
QString unquoteLiteral(const QString& text) {
    const QString t = text.trimmed();
    if (t.size() >= 2 && t.startsWith('\'') && t.endsWith('\''))
        return t.mid(1, t.size() - 2).replace(QLatin1String("''"), QLatin1String("'"));
    return t;
}

// A column with its type and, optionally, a number as its default ("MarkMax Double default 10").
QString columnDefinition(const QString& definition, Engine::Kind kind) {
    // Group 1 is the name, 2 the type and 4 the default. "MarkMax Double default 10" yields
    // MarkMax, Double and 10. The type matches as little as possible to leave the default to its
    // own group; a default that is not a number stays in the type, and sqliteType() refuses it.
    static const Re colRe(QStringLiteral("^(\"[^\"]+\"|\\[[^\\]]+\\]|\\w+)\\s+(.+?)"
                                         "(\\s+default\\s+(-?\\d+(\\.\\d+)?))?$"),
                          kCi);
    const auto m = colRe.match(definition.trimmed());
    if (!m.hasMatch())
        throw SqlError(QStringLiteral("Ungültige Spaltendefinition: %1").arg(definition));
    // Goes through sqliteType() for the server as well, since serverType() knows only its results.
    const QString type = sqliteType(m.captured(2));
    const QString column =
        quoteIdent(m.captured(1), kind) + ' ' + (kind == Engine::Kind::Server ? serverType(type) : type);
    return m.captured(4).isEmpty() ? column : column + QStringLiteral(" DEFAULT ") + m.captured(4);
}

// Builds the statement for both ways an index is written in a script. Table and index come as
// plain names; indexName() joins them here, so callers must not do it first.
QString createIndex(const QString& table, const QString& index, const QStringList& columns, bool unique,
                    bool descending, Engine::Kind kind) {
    QStringList cols;
    for (const QString& c : columns)
        cols << quoteIdent(c, kind) + (descending ? QStringLiteral(" DESC") : QString());
    return QStringLiteral("CREATE %1INDEX %2 ON %3 (%4)")
        .arg(unique ? QStringLiteral("UNIQUE ") : QString(),
             quoteIdent(ScriptRunner::indexName(table, index), kind), quoteIdent(table, kind),
             cols.join(QStringLiteral(", ")));
}

}  // namespace

// An index name has to be unique in the whole database or schema, not just within its table, so
// the table goes in front: "Gruppe" and "nr" give "Gruppe_NR". Creating and dropping must both use
// this form.
QString ScriptRunner::indexName(const QString& table, const QString& index) {
    return table.trimmed() + '_' + index.trimmed().toUpper();
}

// Goes through the script character by character: quoted texts are copied whole, comments are
// skipped and ";" ends a statement. Blank statements vanish, so ";;" adds nothing.
QList<ScriptRunner::Part> ScriptRunner::parts(const QString& script) {
    QList<Part> parts;
    QString current;
    int line = 1;
    int start = 1;  // line of the statement being gathered
    // Counts the line breaks in a stretch the loop jumps over, which would otherwise be missing
    // from later error lines.
    const auto lineAt = [&](qsizetype from, qsizetype to) {
        return int(script.mid(from, to - from).count('\n'));
    };
    const auto finish = [&] {
        if (!current.trimmed().isEmpty())
            parts << Part{current.trimmed(), start};
        current.clear();
    };
    const qsizetype n = script.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = script[i];
        const QChar next = i + 1 < n ? script[i + 1] : QChar();
        if (current.trimmed().isEmpty() && !c.isSpace() && c != ';')
            start = line;
        if (c == '\'' || c == '"') {
            // A doubled quote ends one text and starts the next at once, which copies the same
            // characters.
            const qsizetype end = script.indexOf(c, i + 1);
            if (end < 0)
                throw ScriptError(QStringLiteral("Ein Text in Anführungszeichen wird nicht geschlossen."),
                                  line);
            current += script.mid(i, end - i + 1);
            line += lineAt(i, end);
            i = end;
        } else if ((c == '/' && next == '/') || (c == '-' && next == '-')) {
            const qsizetype end = script.indexOf('\n', i);
            // Stops one short of the line break, so that the loop goes on with it: it counts the
            // line and keeps the words on both sides apart.
            i = end < 0 ? n : end - 1;
        } else if (c == '/' && next == '*') {
            const qsizetype end = script.indexOf(QLatin1String("*/"), i + 2);
            if (end < 0)
                throw ScriptError(QStringLiteral("Ein Kommentar „/*“ wird nicht geschlossen."), line);
            line += lineAt(i, end);
            // Puts i on the closing "/", and the loop's own step moves past it.
            i = end + 1;
        } else if (c == ';') {
            finish();
        } else {
            if (c == '\n')
                ++line;
            current += c;
        }
    }
    // The last statement need not end in ";".
    finish();
    return parts;
}

QStringList ScriptRunner::split(const QString& script) {
    QStringList statements;
    for (const Part& part : parts(script)) statements << part.text;
    return statements;
}

// Tries one pattern after another and returns the first match rewritten. An empty result means
// there is nothing to run, and a statement no pattern knows comes back trimmed but otherwise
// unchanged for the engine to judge.
QString ScriptRunner::translate(const QString& statement, Engine::Kind kind) {
    const QString s = statement.trimmed();

    // The column list runs to the last parenthesis, so those of types like Char(30) stay inside. A
    // closing "in database" is accepted and dropped.
    static const Re createTableRe(
        QStringLiteral("^create\\s+table\\s+(\\S+)\\s*\\((.*)\\)\\s*(in\\s+database)?$"), kCi);
    if (const auto m = createTableRe.match(s); m.hasMatch()) {
        QStringList cols;
        bool ownKey = false;
        for (const QString& def : splitTopLevel(m.captured(2))) {
            cols << columnDefinition(def, kind);
            // Only the first word of the definition, its name, is compared, without quotes and
            // regardless of case.
            ownKey |=
                unquoted(def.section(' ', 0, 0, QString::SectionSkipEmpty)).toLower() == QLatin1String("id");
        }
        // The server has no hidden number per row as the file has; a table without its own key
        // gets one at the end, where inserts by position leave it to its default.
        if (kind == Engine::Kind::Server && !ownKey)
            cols << QStringLiteral("\"id\" SERIAL");
        return QStringLiteral("CREATE TABLE %1 (%2)")
            .arg(quoteIdent(m.captured(1), kind), cols.join(QStringLiteral(", ")));
    }

    // The word "column" is optional, and the rest of the statement is taken as a single column
    // definition.
    static const Re alterRe(QStringLiteral("^alter\\s+table\\s+(\\S+)\\s+add\\s+(column\\s+)?(.+)$"), kCi);
    if (const auto m = alterRe.match(s); m.hasMatch())
        return QStringLiteral("ALTER TABLE %1 ADD COLUMN %2")
            .arg(quoteIdent(m.captured(1), kind), columnDefinition(m.captured(3), kind));

    static const Re procRe(QStringLiteral("^execute\\s+procedure\\s+(\\w+)\\s*\\((.*)\\)$"), kCi);
    if (const auto m = procRe.match(s); m.hasMatch()) {
        const QString proc = m.captured(1).toLower();
        const QStringList args = splitTopLevel(m.captured(2));
        // Arguments 0, 2 and 3 are table, index and columns, with the columns in one text
        // separated by ";". Argument 5 holds the options and must be a number.
        if (proc == QLatin1String("sp_createindex90")) {
            if (args.size() != 8)
                throw SqlError(QStringLiteral("sp_CreateIndex90 erwartet 8 Argumente: %1").arg(s));
            // An index restricted to some rows cannot be built here; failing is better than
            // quietly creating one over all rows.
            if (!unquoteLiteral(args[4]).isEmpty())
                throw SqlError(QStringLiteral("Indizes mit Bedingung werden nicht unterstützt: %1").arg(s));
            bool ok = false;
            const int option = args[5].trimmed().toInt(&ok);
            if (!ok)
                throw SqlError(QStringLiteral("Ungültige Index-Option: %1").arg(s));
            // Bit 1 asks for unique and bit 8 for descending. For table Teams, index nr, columns
            // 'Klub;Nr' and option 9 = 8 + 1, the file gets CREATE UNIQUE INDEX "Teams_NR" ON
            // "Teams" ("Klub" DESC, "Nr" DESC).
            return createIndex(unquoteLiteral(args[0]), unquoteLiteral(args[2]),
                               unquoteLiteral(args[3]).split(';', Qt::SkipEmptyParts), option & 1, option & 8,
                               kind);
        }
        if (proc == QLatin1String("sp_modifytableproperty")) {
            if (args.size() != 5)
                throw SqlError(QStringLiteral("sp_ModifyTableProperty erwartet 5 Argumente: %1").arg(s));
            // Table properties have no counterpart here; the empty text makes run() pass over the
            // call.
            return {};
        }
        throw SqlError(QStringLiteral("Unbekannte Prozedur: %1").arg(m.captured(1)));
    }

    // The engine orders an index as a whole: one DESC makes every column descending.
    static const Re createIndexRe(
        QStringLiteral("^create\\s+(unique\\s+)?index\\s+(\\w+)\\s+on\\s+(\\w+)\\s*\\((.*)\\)$"), kCi);
    if (const auto m = createIndexRe.match(s); m.hasMatch()) {
        static const Re descRe(QStringLiteral("\\s+(desc|asc)$"), kCi);
        QStringList cols;
        bool descending = false;
        for (QString col : splitTopLevel(m.captured(4))) {
            if (const auto d = descRe.match(col); d.hasMatch()) {
                descending |= d.captured(1).compare(QLatin1String("desc"), Qt::CaseInsensitive) == 0;
                // Takes off the matched direction with the blanks before it and leaves the bare
                // column name.
                col.chop(d.capturedLength());
            }
            cols << col;
        }
        return createIndex(m.captured(3), m.captured(2), cols, !m.captured(1).isEmpty(), descending, kind);
    }

    // Scripts name table and index with a dot: "drop index Teams.nr" drops "Teams_NR".
    static const Re dropIndexRe(QStringLiteral("^drop\\s+index\\s+(\\w+)\\.(\\w+)$"), kCi);
    if (const auto m = dropIndexRe.match(s); m.hasMatch())
        return QStringLiteral("DROP INDEX %1").arg(quoteIdent(indexName(m.captured(1), m.captured(2)), kind));

    return s;
}

namespace {

// The Char(n) width of each text parameter that a writing statement stores in a column directly
// (0: no width), for "insert into t (a, b) values (:x, :y)" and "update t set a=:x".
QHash<QString, int> storedParameters(Database& db, const QString& sql) {
    // Groups are the table, the optional column list and the values. A form such as "insert or
    // replace into" is recognised too.
    static const Re insertRe(
        QStringLiteral(
            "^insert\\s+(?:or\\s+\\w+\\s+)?into\\s+(\\S+?)\\s*(?:\\((.*?)\\))?\\s*values\\s*\\((.*)\\)$"),
        kCi);
    // The assignments end before the first "from" or "where" that lets the whole pattern match.
    static const Re updateRe(
        QStringLiteral("^update\\s+(\\S+)\\s+set\\s+(.*?)(?:\\s+from\\s+.*|\\s+where\\s+.*)?$"), kCi);
    // Only a parameter standing alone on the right counts; "a = :x || 'b'" has no match and so
    // gives no width.
    static const Re assignRe(QStringLiteral("^(\"?\\w+\"?)\\s*=\\s*:(\\w+)$"), kCi);
    static const Re paramRe(QStringLiteral("^:(\\w+)$"));
    QString table;
    QList<QPair<QString, QString>> targets;  // column, parameter
    if (const auto m = insertRe.match(sql); m.hasMatch()) {
        table = m.captured(1);
        QStringList columns = splitTopLevel(m.captured(2));
        const QStringList values = splitTopLevel(m.captured(3));
        // Without a column list the values follow the table's own order. On the server an added
        // "id" stands last and so does not shift them.
        if (columns.isEmpty())
            for (const Engine::Column& column : db.engine().columns(unquoted(table))) columns << column.name;
        for (int i = 0; i < values.size() && i < columns.size(); ++i)
            if (const auto p = paramRe.match(values[i]); p.hasMatch())
                targets << qMakePair(columns[i], p.captured(1));
    } else if (const auto u = updateRe.match(sql); u.hasMatch()) {
        table = u.captured(1);
        for (const QString& assignment : splitTopLevel(u.captured(2)))
            if (const auto a = assignRe.match(assignment); a.hasMatch())
                targets << qMakePair(a.captured(1), a.captured(2));
    }
    QHash<QString, int> widths;
    // Saves asking the engine for the table's columns when no parameter is stored directly.
    if (targets.isEmpty())
        return widths;
    static const Re charRe(QStringLiteral("^CHAR\\((\\d+)\\)"), kCi);
    QHash<QString, int> columnWidths;
    for (const Engine::Column& column : db.engine().columns(unquoted(table))) {
        const auto m = charRe.match(column.declType);
        // Keyed in lower case because the statement may spell a column differently from the table.
        columnWidths.insert(column.name.toLower(), m.hasMatch() ? m.captured(1).toInt() : 0);
    }
    // A column not found in the table gives 0, the same as one without a width.
    for (const auto& [column, parameter] : targets)
        widths.insert(parameter, columnWidths.value(unquoted(column).toLower()));
    return widths;
}

// Decides whether parameters are fitted for storing; those of other statements, such as a delete,
// are bound as they were given.
bool writes(const QString& sql) {
    static const Re writeRe(QStringLiteral("^(insert|update|replace)\\b"), kCi);
    return writeRe.match(sql).hasMatch();
}

// A text parameter as a writing statement stores it.
QVariant storedText(const QVariant& value, int width) {
    if (value.typeId() != QMetaType::QString)
        return value;
    QString text = value.toString();
    // A text that is empty or only blanks is stored as NULL, whatever the column.
    if (text.trimmed().isEmpty())
        return {};
    // Trailing blanks go before the text is cut to the width. Without a width they stay: "ab " is
    // stored with its blank.
    if (width > 0) {
        while (text.endsWith(' ')) text.chop(1);
        text = leftCharacters(text, width);
    }
    return text;
}

}  // namespace

qint64 ScriptRunner::run(Database& db, const QString& script, const QVariantMap& params) {
    // Split before the transaction starts, so a script with an unclosed text or comment touches
    // nothing.
    const QList<Part> statements = parts(script);
    Transaction transaction(db);
    const Engine::Kind kind = db.engine().kind();
    // SQLite remembers the last row number for the whole connection; setting it to 0 keeps an
    // insert made before this script from being reported.
    if (kind == Engine::Kind::File)
        sqlite3_set_last_insert_rowid(db.handle(), 0);
    // The server's counter cannot be set back like that, so it is noted here whether this script
    // inserted a row at all.
    bool inserted = false;
    for (const Part& part : statements) {
        try {
            // Inside the try block, so that an error of the translation also gets its line.
            const QString sql = translate(part.text, kind);
            if (sql.isEmpty())
                continue;
            // Prepared only when its turn comes, since it may use a table that an earlier
            // statement of the script creates.
            Statement statement(db, sql);
            const bool writing = writes(sql);
            // Reads the table's columns with statements of its own, so it has to come before
            // exec(): on the server those would replace the change count asked for below.
            const QHash<QString, int> widths = writing ? storedParameters(db, sql) : QHash<QString, int>();
            for (const QString& name : statement.parameterNames()) {
                if (name.isEmpty())
                    continue;
                if (!params.contains(name))
                    throw SqlError(QStringLiteral("Der Parameter „:%1“ wurde nicht gesetzt.").arg(name));
                const QVariant value = params.value(name);
                statement.bind(name, writing ? storedText(value, widths.value(name)) : value);
            }
            statement.exec();
            // An insert that added no row, such as one from an empty select, does not count, so
            // that no older number is taken for its id.
            inserted = inserted ||
                       (sql.startsWith(QLatin1String("insert"), Qt::CaseInsensitive) && db.changes() > 0);
        } catch (const ScriptError&) {
            // Already carries a line of its own, which the handler below would replace.
            throw;
        } catch (const SqlError& e) {
            throw ScriptError(e.text(), part.line);
        }
    }
    // Without an insert on the server the answer is 0, as lastval() would give a number drawn
    // earlier in the session.
    const qint64 lastId = kind == Engine::Kind::File || inserted ? db.lastInsertId() : 0;
    // Reached only when every statement went through; any exception leaves the function before it.
    transaction.commit();
    return lastId;
}
