#include "ScriptRunner.h"

#include "Database.h"
#include "SqlError.h"
#include "Statement.h"

#include <QRegularExpression>

namespace {

using Re = QRegularExpression;
constexpr auto kCi = Re::CaseInsensitiveOption | Re::DotMatchesEverythingOption;

QString quoteIdent(const QString& name) {
    QString n = name.trimmed();
    if (n.startsWith('"') || n.startsWith('['))
        n = n.mid(1, n.size() - 2);
    return '"' + n + '"';
}

// A column type of the script as SQLite declares it. The declared name is kept where it tells the
// data layer how to read the value (CHAR(n), DATE, LOGICAL, TIMESTAMP).
QString sqliteType(const QString& type) {
    static const Re charRe(QStringLiteral("^char\\s*\\(\\s*(\\d+)\\s*\\)$"), kCi);
    static const Re doubleRe(QStringLiteral("^double(\\s*\\(\\s*\\d+\\s*\\))?$"), kCi);
    const QString t = type.simplified();
    if (const auto m = charRe.match(t); m.hasMatch())
        return QStringLiteral("CHAR(%1)").arg(m.captured(1));
    if (doubleRe.match(t).hasMatch())
        return QStringLiteral("DOUBLE");
    const QString lower = t.toLower();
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
    throw SqlError(QStringLiteral("Unbekannter Spaltentyp: %1").arg(type));
}

// Splits a list at top-level commas (not inside parentheses or quotes).
QStringList splitTopLevel(const QString& text) {
    QStringList parts;
    int depth = 0;
    QChar quote;
    QString current;
    for (const QChar c : text) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == '\'' || c == '"') {
            quote = c;
        } else if (c == '(') {
            ++depth;
        } else if (c == ')') {
            --depth;
        } else if (c == ',' && depth == 0) {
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

QString unquoteLiteral(const QString& text) {
    const QString t = text.trimmed();
    if (t.size() >= 2 && t.startsWith('\'') && t.endsWith('\''))
        return t.mid(1, t.size() - 2).replace(QLatin1String("''"), QLatin1String("'"));
    return t;
}

QString columnDefinition(const QString& definition) {
    static const Re colRe(QStringLiteral("^(\"[^\"]+\"|\\[[^\\]]+\\]|\\w+)\\s+(.+)$"), kCi);
    const auto m = colRe.match(definition.trimmed());
    if (!m.hasMatch())
        throw SqlError(QStringLiteral("Ungültige Spaltendefinition: %1").arg(definition));
    return quoteIdent(m.captured(1)) + ' ' + sqliteType(m.captured(2));
}

QString createIndex(const QString& table, const QString& index, const QStringList& columns, bool unique,
                    bool descending) {
    QStringList cols;
    for (const QString& c : columns)
        cols << quoteIdent(c) + (descending ? QStringLiteral(" DESC") : QString());
    return QStringLiteral("CREATE %1INDEX %2 ON %3 (%4)")
        .arg(unique ? QStringLiteral("UNIQUE ") : QString(), quoteIdent(ScriptRunner::indexName(table, index)),
             quoteIdent(table), cols.join(QStringLiteral(", ")));
}

}  // namespace

QString ScriptRunner::indexName(const QString& table, const QString& index) {
    return table.trimmed() + '_' + index.trimmed().toUpper();
}

QStringList ScriptRunner::split(const QString& script) {
    QStringList statements;
    QString current;
    const qsizetype n = script.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = script[i];
        const QChar next = i + 1 < n ? script[i + 1] : QChar();
        if (c == '\'' || c == '"') {
            const qsizetype end = script.indexOf(c, i + 1);
            const qsizetype stop = end < 0 ? n - 1 : end;
            current += script.mid(i, stop - i + 1);
            i = stop;
        } else if ((c == '/' && next == '/') || (c == '-' && next == '-')) {
            const qsizetype end = script.indexOf('\n', i);
            i = end < 0 ? n : end - 1;
        } else if (c == '/' && next == '*') {
            const qsizetype end = script.indexOf(QLatin1String("*/"), i + 2);
            i = end < 0 ? n : end + 1;
        } else if (c == ';') {
            if (!current.trimmed().isEmpty())
                statements << current.trimmed();
            current.clear();
        } else {
            current += c;
        }
    }
    if (!current.trimmed().isEmpty())
        statements << current.trimmed();
    return statements;
}

QString ScriptRunner::translate(const QString& statement) {
    const QString s = statement.trimmed();

    static const Re createTableRe(QStringLiteral("^create\\s+table\\s+(\\S+)\\s*\\((.*)\\)\\s*(in\\s+database)?$"),
                                  kCi);
    if (const auto m = createTableRe.match(s); m.hasMatch()) {
        QStringList cols;
        for (const QString& def : splitTopLevel(m.captured(2)))
            cols << columnDefinition(def);
        return QStringLiteral("CREATE TABLE %1 (%2)").arg(quoteIdent(m.captured(1)), cols.join(QStringLiteral(", ")));
    }

    static const Re alterRe(QStringLiteral("^alter\\s+table\\s+(\\S+)\\s+add\\s+(column\\s+)?(.+)$"), kCi);
    if (const auto m = alterRe.match(s); m.hasMatch())
        return QStringLiteral("ALTER TABLE %1 ADD COLUMN %2").arg(quoteIdent(m.captured(1)), columnDefinition(m.captured(3)));

    static const Re procRe(QStringLiteral("^execute\\s+procedure\\s+(\\w+)\\s*\\((.*)\\)$"), kCi);
    if (const auto m = procRe.match(s); m.hasMatch()) {
        const QString proc = m.captured(1).toLower();
        const QStringList args = splitTopLevel(m.captured(2));
        if (proc == QLatin1String("sp_createindex90")) {
            if (args.size() != 8)
                throw SqlError(QStringLiteral("sp_CreateIndex90 erwartet 8 Argumente: %1").arg(s));
            if (!unquoteLiteral(args[4]).isEmpty())
                throw SqlError(QStringLiteral("Indizes mit Bedingung werden nicht unterstützt: %1").arg(s));
            bool ok = false;
            const int option = args[5].trimmed().toInt(&ok);
            if (!ok)
                throw SqlError(QStringLiteral("Ungültige Index-Option: %1").arg(s));
            return createIndex(unquoteLiteral(args[0]), unquoteLiteral(args[2]),
                               unquoteLiteral(args[3]).split(';', Qt::SkipEmptyParts), option & 1, option & 8);
        }
        if (proc == QLatin1String("sp_modifytableproperty")) {
            if (args.size() != 5)
                throw SqlError(QStringLiteral("sp_ModifyTableProperty erwartet 5 Argumente: %1").arg(s));
            return {};
        }
        throw SqlError(QStringLiteral("Unbekannte Prozedur: %1").arg(m.captured(1)));
    }

    // The engine orders an index as a whole: one DESC makes every column descending.
    static const Re createIndexRe(QStringLiteral("^create\\s+(unique\\s+)?index\\s+(\\w+)\\s+on\\s+(\\w+)\\s*\\((.*)\\)$"),
                                  kCi);
    if (const auto m = createIndexRe.match(s); m.hasMatch()) {
        static const Re descRe(QStringLiteral("\\s+(desc|asc)$"), kCi);
        QStringList cols;
        bool descending = false;
        for (QString col : splitTopLevel(m.captured(4))) {
            if (const auto d = descRe.match(col); d.hasMatch()) {
                descending |= d.captured(1).compare(QLatin1String("desc"), Qt::CaseInsensitive) == 0;
                col.chop(d.capturedLength());
            }
            cols << col;
        }
        return createIndex(m.captured(3), m.captured(2), cols, !m.captured(1).isEmpty(), descending);
    }

    static const Re dropIndexRe(QStringLiteral("^drop\\s+index\\s+(\\w+)\\.(\\w+)$"), kCi);
    if (const auto m = dropIndexRe.match(s); m.hasMatch())
        return QStringLiteral("DROP INDEX %1").arg(quoteIdent(indexName(m.captured(1), m.captured(2))));

    return s;
}

void ScriptRunner::run(Database& db, const QString& script, const QVariantMap& params) {
    Transaction transaction(db);
    for (const QString& text : split(script)) {
        const QString sql = translate(text);
        if (sql.isEmpty())
            continue;
        Statement statement(db, sql);
        for (const QString& name : statement.parameterNames())
            if (!name.isEmpty())
                statement.bind(name, params.value(name));
        statement.exec();
    }
    transaction.commit();
}
