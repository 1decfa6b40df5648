#include "SqlDialect.h"

namespace SqlDialect {

namespace {

bool isNameStart(QChar c) {
    return c.isLetter() || c == QLatin1Char('_');
}

bool isNamePart(QChar c) {
    return c.isLetterOrNumber() || c == QLatin1Char('_');
}

// The end of a quoted part that starts at `from` with `quote`; a doubled quote stays inside.
qsizetype quotedEnd(const QString& sql, qsizetype from, QChar quote) {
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
    return sql.size();
}

}  // namespace

ServerStatement forServer(const QString& sql) {
    ServerStatement out;
    const auto number = [&out](int n) {
        while (out.parameters.size() < n) out.parameters << QString();
        return QStringLiteral("$%1").arg(n);
    };
    qsizetype i = 0;
    while (i < sql.size()) {
        const QChar c = sql[i];
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            const qsizetype end = quotedEnd(sql, i, c);
            out.text += sql.mid(i, end - i);
            i = end;
        } else if (c == QLatin1Char('-') && sql.mid(i, 2) == QLatin1String("--")) {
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
            const int n = end > i + 1 ? sql.mid(i + 1, end - i - 1).toInt() : int(out.parameters.size()) + 1;
            out.text += number(n);
            i = end;
        } else if (c == QLatin1Char(':') && i + 1 < sql.size() && sql[i + 1] == QLatin1Char(':')) {
            out.text += QLatin1String("::");
            i += 2;
        } else if (c == QLatin1Char(':') && i + 1 < sql.size() && isNameStart(sql[i + 1])) {
            qsizetype end = i + 1;
            while (end < sql.size() && isNamePart(sql[end])) ++end;
            const QString name = sql.mid(i + 1, end - i - 1);
            int n = int(out.parameters.indexOf(name)) + 1;
            if (n == 0) {
                n = int(out.parameters.size()) + 1;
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

QStringList serverPreparation() {
    return {
        QStringLiteral("create collation if not exists german "
                       "(provider = icu, locale = 'de-u-ks-level2', deterministic = false)"),
        QStringLiteral("create or replace function kw_fold(text) returns text language sql immutable "
                       "as 'select lower($1)'"),
    };
}

}  // namespace SqlDialect
