/*
 * Translates the last failure on an SQLite connection into an SqlError with German text. The
 * result code picks the message first; codes without a case of their own fall through to a table
 * of patterns matched against the engine's English text. Both code and text are read from the
 * connection, so the call has to come right after the failure, before another call on the same
 * handle replaces them.
 */
#include "EngineError.h"

#include <sqlite3.h>
#include <QDir>
#include <QRegularExpression>

namespace {

QString quoted(const QString& text) {
    return QStringLiteral("„%1“").arg(text);
}

QString fileName(const QString& path) {
    return quoted(QDir::toNativeSeparators(path));
}

// The engine's message for a fault in a statement, said in German.
QString statementFault(const QString& text) {
    // `engine` is a regular expression for the whole message; what its group captures goes,
    // quoted, into %1 of `german`.
    struct Pattern {
        const char* engine;
        const char* german;
    };
    static const Pattern patterns[] = {
        {"^near \"(.*)\": syntax error$", "Die SQL-Anweisung ist fehlerhaft (bei %1)."},
        {"^incomplete input$", "Die SQL-Anweisung ist unvollständig."},
        {"^unrecognized token: \"?(.*?)\"?$", "Die SQL-Anweisung enthält ein unbekanntes Zeichen: %1."},
        {"^no such column: (.*)$", "Die Spalte %1 gibt es nicht."},
        {"^no such table: (.*)$", "Die Tabelle %1 gibt es nicht."},
        {"^no such index: (.*)$", "Den Index %1 gibt es nicht."},
        {"^no such function: (.*)$", "Die Funktion %1 gibt es nicht."},
        {"^no such collation sequence: (.*)$", "Die Sortierfolge %1 gibt es nicht."},
        {"^duplicate column name: (.*)$", "Die Spalte %1 gibt es bereits."},
        {"^table (.*) already exists$", "Die Tabelle %1 gibt es bereits."},
        {"^index (.*) already exists$", "Den Index %1 gibt es bereits."},
        {"^ambiguous column name: (.*)$",
         "Der Spaltenname %1 ist nicht eindeutig; bitte die Tabelle davor nennen."},
    };
    // The first match wins. "no such column: foo" captures foo and gives "Die Spalte „foo“ gibt es
    // nicht."
    for (const Pattern& p : patterns) {
        const QRegularExpression re(QString::fromUtf8(p.engine));
        if (const auto m = re.match(text); m.hasMatch())
            return QString::fromUtf8(p.german).arg(quoted(m.captured(1)));
    }
    // The wording comes from SQLite, so a message that fits no pattern still gets through,
    // untranslated behind the prefix.
    return QStringLiteral("Datenbankfehler: %1").arg(text);
}

}  // namespace

QString lockedMessage(const QString& databasePath) {
    return QStringLiteral(
               "Die Datenbank ist gerade von einem anderen Programm gesperrt. Bitte später noch einmal "
               "versuchen.\nDatei: %1")
        .arg(fileName(databasePath));
}

SqlError engineError(sqlite3* db, const QString& databasePath) {
    // Copied at once, since SQLite owns the message and may overwrite it on the next call.
    const QString text = QString::fromUtf8(sqlite3_errmsg(db));
    // The low byte holds the primary code, so extended codes reach the same case:
    // SQLITE_IOERR_READ is 266, and 266 & 0xFF is 10, SQLITE_IOERR.
    switch (sqlite3_errcode(db) & 0xFF) {
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
            return SqlError(lockedMessage(databasePath));
        case SQLITE_READONLY:
            return SqlError(QStringLiteral("Die Datenbank %1 ist schreibgeschützt; die Änderung wurde nicht "
                                           "gespeichert. Bitte das Schreibrecht auf Datei und Ordner prüfen.")
                                .arg(fileName(databasePath)));
        case SQLITE_FULL:
            return SqlError(
                QStringLiteral("Der Datenträger der Datenbank %1 ist voll; die Änderung wurde nicht "
                               "gespeichert. Bitte Platz schaffen und noch einmal versuchen.")
                    .arg(fileName(databasePath)));
        case SQLITE_CORRUPT:
        case SQLITE_NOTADB:
            return SqlError(QStringLiteral("Die Datenbank %1 ist beschädigt. Bitte das Programm beenden und "
                                           "eine Datensicherung zurückspielen.")
                                .arg(fileName(databasePath)));
        case SQLITE_IOERR:
        case SQLITE_CANTOPEN:
            // Both values go into one arg() call, so a "%2" inside the path is not taken for a
            // placeholder.
            return SqlError(
                QStringLiteral("Die Datenbank %1 kann nicht gelesen oder geschrieben werden (%2). "
                               "Bitte Datenträger und Ordner prüfen.")
                    .arg(fileName(databasePath), text));
        // The engine's text is kept because it names the rule that was broken.
        case SQLITE_CONSTRAINT:
            return SqlError(QStringLiteral("Die Änderung verletzt eine Regel der Datenbank und wurde nicht "
                                           "gespeichert: %1")
                                .arg(text));
        default:
            return SqlError(statementFault(text));
    }
}
