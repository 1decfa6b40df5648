/*
 * Reads and rewrites the password in a libpq connection string. libpq's own parser judges the
 * string first, so a malformed one ends in SqlError before anything is cut out or rebuilt.
 */
#include "ConnectionString.h"

#include "SqlError.h"

#include <libpq-fe.h>
#include <QRegularExpression>
#include <memory>

namespace {

// Backslashes are doubled before quotes are escaped; the other way round, the backslash put before
// a quote would itself be doubled. The value a'b\c becomes 'a\'b\\c'.
QString quotedValue(const QString& value) {
    QString escaped = value;
    escaped.replace(QLatin1Char('\\'), QLatin1String("\\\\"))
        .replace(QLatin1Char('\''), QLatin1String("\\'"));
    return QLatin1Char('\'') + escaped + QLatin1Char('\'');
}

using Options = std::unique_ptr<PQconninfoOption, decltype(&PQconninfoFree)>;

Options parsed(const QString& connection) {
    char* error = nullptr;
    Options options(PQconninfoParse(connection.toUtf8().constData(), &error), &PQconninfoFree);
    if (!options) {
        // The message is copied before libpq's buffer is freed.
        const QString text = error ? QString::fromUtf8(error).trimmed() : QString();
        PQfreemem(error);
        throw SqlError(
            QStringLiteral("Die Verbindungsangabe zum Datenbankserver ist fehlerhaft: %1").arg(text));
    }
    return options;
}

}  // namespace

namespace ConnectionString {

QString password(const QString& connection) {
    const Options options = parsed(connection);
    // The option array ends at an entry without a keyword; options the string does not name have a
    // null value.
    for (const PQconninfoOption* o = options.get(); o->keyword; ++o)
        if (qstrcmp(o->keyword, "password") == 0 && o->val)
            return QString::fromUtf8(o->val);
    return {};
}

QString withoutPassword(const QString& connection) {
    const Options options = parsed(connection);
    // A "key=value" string keeps its words as the user wrote them; an address is written anew.
    if (!connection.trimmed().startsWith(QLatin1String("postgres"), Qt::CaseInsensitive)) {
        // Matches a bare or quoted value after the start or a space, so "host=db password='a b'
        // user=x" becomes "host=db user=x" and sslpassword stays.
        static const QRegularExpression password(
            QStringLiteral("(^|\\s)password\\s*=\\s*('(?:[^'\\\\]|\\\\.)*'|\\S+)"));
        return QString(connection).remove(password).trimmed();
    }
    QStringList parts;
    for (const PQconninfoOption* o = options.get(); o->keyword; ++o)
        if (o->val && qstrcmp(o->keyword, "password") != 0)
            parts << QString::fromUtf8(o->keyword) + QLatin1Char('=') +
                         quotedValue(QString::fromUtf8(o->val));
    return parts.join(QLatin1Char(' '));
}

QString withPassword(const QString& connection, const QString& password) {
    if (password.isEmpty())
        return connection;
    // The old password goes first, so the new one replaces it.
    return withoutPassword(connection) + QStringLiteral(" password=") + quotedValue(password);
}

}  // namespace ConnectionString
