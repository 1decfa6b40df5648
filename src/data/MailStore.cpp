/*
 * Reads the mail settings from the first row of their table, appends sent mails to the log table,
 * and can widen the password column. Settings and log go through the data module's tables, while
 * the widening is static and needs only the database, working from the column types the engine
 * reports.
 */
#include "MailStore.h"

#include "platform/sql/Engine.h"
#include "platform/sql/Statement.h"
#include "u_dm.h"

#include <QDateTime>
#include <QFileInfo>

MailStore::MailStore(Tdm& dm) : m_dm(dm) {}

MailSettings MailStore::settings() const {
    MailSettings s;
    const Table& row = m_dm.tbl_MailParams;
    if (row.isEmpty())
        return s;
    // Reads row 0 by index, so the result does not depend on where the table's cursor stands.
    const auto text = [&row](const char* field) {
        return row.valueAt(0, QLatin1String(field)).toString().trimmed();
    };
    // `empty` stands in for NULL only; a stored 0 is returned as 0. A NULL port thus becomes 25.
    const auto number = [&row](const char* field, int empty) {
        const QVariant v = row.valueAt(0, QLatin1String(field));
        return v.isNull() ? empty : v.toInt();
    };
    s.host = text("Host");
    s.port = number("Port", 25);
    s.proxy = text("Proxy");
    s.proxyPort = number("ProxyPort", 0);
    s.useTls = number("UseTLS", 0);
    s.tlsMethod = number("TLSMethod", 0);
    s.authType = number("AuthType", 0);
    s.user = text("User");
    // Not trimmed, unlike the other texts, because blanks can belong to a password.
    s.password = row.valueAt(0, QStringLiteral("Password")).toString();
    s.from = text("From");
    s.fromName = text("FromName");
    s.anrede = text("Anrede");
    s.subject = text("Subject");
    s.signatur = row.valueAt(0, QStringLiteral("Signatur")).toString();
    s.priority = number("Priority", 2);
    return s;
}

void MailStore::logSent(const QString& to, const QString& subject, const QString& text,
                        const QString& attachment) {
    Table& log = m_dm.tbl_MailSent;
    log.insert();
    log.setValue(QStringLiteral("Gesendet"), QDateTime::currentDateTime());
    log.setValue(QStringLiteral("An"), to);
    log.setValue(QStringLiteral("Betreff"), subject);
    log.setValue(QStringLiteral("Text"), text);
    log.setValue(QStringLiteral("Datei"), QFileInfo(attachment).fileName());
    log.post();
}

void MailStore::widenPasswordColumn(Database& db) {
    QString passwordType;
    QString memoType;
    const QList<Engine::Column> columns = db.engine().columns(QStringLiteral("MailParams"));
    for (const Engine::Column& column : columns) {
        if (column.name.compare(QLatin1String("Password"), Qt::CaseInsensitive) == 0)
            passwordType = column.declType;
        if (column.name.compare(QLatin1String("Signatur"), Qt::CaseInsensitive) == 0)
            memoType = column.declType;
    }
    // This check makes the call repeatable: once the column is no longer a char type, nothing
    // happens. It also returns when the table has no columns to report or Signatur is absent,
    // whose type the file's new column borrows.
    if (!passwordType.startsWith(QLatin1String("char"), Qt::CaseInsensitive) || memoType.isEmpty())
        return;
    Transaction transaction(db);
    if (db.isServer()) {
        db.exec(QStringLiteral("alter table MailParams alter column Password type text"));
    } else {
        // The file changes a column's type only by making the table anew.
        QStringList definitions;
        // The columns keep their order because the copy below uses `select *`, which fills them by
        // position. Only Password gets another type.
        for (const Engine::Column& column : columns) {
            const bool password = column.name.compare(QLatin1String("Password"), Qt::CaseInsensitive) == 0;
            definitions
                << QStringLiteral("\"%1\" %2").arg(column.name, password ? memoType : column.declType);
        }
        db.exec(QStringLiteral("create table MailParams_widened (%1)")
                    .arg(definitions.join(QStringLiteral(", "))));
        db.exec(QStringLiteral("insert into MailParams_widened select * from MailParams"));
        // The old table goes only after its row is copied, and its name must be free before the
        // rename. The transaction keeps a failure from leaving the settings under the temporary
        // name.
        db.exec(QStringLiteral("drop table MailParams"));
        db.exec(QStringLiteral("alter table MailParams_widened rename to MailParams"));
    }
    transaction.commit();
}
