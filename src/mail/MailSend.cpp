/*
 * Builds a MIME message from the caller's strings, delivers it by SMTP and logs it.
 * procMailVersenden turns the stored settings into a connection, funcSendMail reads the
 * attachments and gathers the recipients, and deliver runs the exchange while a local event loop
 * holds the caller. Results come back as a return code with an error text, or as exceptions, and
 * the log row is written only after code 0.
 */
#include "MailSend.h"

#include "data/MailStore.h"
#include "platform/desktop/PasswordProtection.h"
#include "platform/mail/MailError.h"
#include "platform/mail/MimeMessage.h"
#include "platform/mail/SmtpClient.h"

#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QProgressDialog>
#include <QRegularExpression>
#include <QThread>
#include <exception>

namespace {

// Blank entries are dropped: "a, ,b," gives a and b, and an empty text gives an empty list.
QStringList addressList(const QString& list) {
    QStringList entries;
    for (const QString& entry : list.split(QLatin1Char(','), Qt::SkipEmptyParts))
        if (!entry.trimmed().isEmpty())
            entries << entry.trimmed();
    return entries;
}

// Runs the exchange on a worker thread; the window thread keeps painting behind a modal progress
// whose cancel button stops the exchange.
SmtpClient::Result deliver(const SmtpConnection& connection, const QString& from,
                           const QStringList& recipients, const QByteArray& message, QWidget* parent) {
    // The worker shares these three by reference. They are declared before it and so outlive it;
    // result and failure are plain variables, read only after wait().
    std::atomic_bool abort{false};
    SmtpClient::Result result;
    std::exception_ptr failure;
    std::unique_ptr<QThread> worker(QThread::create([&] {
        try {
            result = SmtpClient::send(connection, from, recipients, message, &abort);
        } catch (...) {
            // An exception that left the thread's function would end the program, so it is carried
            // over and thrown again on the calling thread.
            failure = std::current_exception();
        }
    }));
    QProgressDialog progress(QStringLiteral("Die E-Mail wird gesendet …"), QStringLiteral("Abbrechen"), 0, 0,
                             parent);
    progress.setObjectName(QStringLiteral("dlg_MailProgress"));
    progress.setWindowTitle(QStringLiteral("Mail senden"));
    progress.setWindowModality(Qt::ApplicationModal);
    progress.setMinimumDuration(0);
    QObject::connect(&progress, &QProgressDialog::canceled, [&abort] { abort = true; });
    QEventLoop loop;
    // The signal comes from the worker and is queued to this thread, so an exchange that ends
    // before exec() still ends the loop.
    QObject::connect(worker.get(), &QThread::finished, &loop, &QEventLoop::quit);
    worker->start();
    progress.show();
    loop.exec();
    worker->wait();
    if (failure)
        std::rethrow_exception(failure);
    return result;
}

}  // namespace

int funcSendMail(const SmtpConnection& connection, const QString& recipients, const QString& ccRecipients,
                 const QString& bccRecipients, const QString& fromAddress, const QString& fromName,
                 int priority, const QString& subject, const QString& text, const QString& attachments,
                 QString& error, QWidget* parent) {
    error.clear();
    SmtpClient::url(connection);  // refuses a TLS mode without a TLS layer before anything else

    MimeMessage message;
    message.fromAddress = fromAddress;
    message.fromName = fromName;
    message.to = addressList(recipients);
    message.cc = addressList(ccRecipients);
    message.priority = priority;
    message.subject = subject;
    message.text = text;
    message.mailer = QStringLiteral("TVLA Obg Kranzlwett");
    static const QRegularExpression lineBreak(QStringLiteral("\\r\\n|\\n|\\r"));
    for (const QString& line : attachments.split(lineBreak)) {
        const QString path = line.trimmed();
        if (path.isEmpty())
            continue;
        QFile file(path);
        if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly)) {
            // The loop goes on with the next file, so error ends up naming the last unreadable
            // path; any text in it stops the mail below.
            error = QStringLiteral("File-Error: ") + path;
            continue;
        }
        message.attachments.append({QFileInfo(path).fileName(), file.readAll()});
    }
    if (!error.isEmpty())
        return 1;

    // The envelope decides who gets the mail. The Bcc entries go in here alone and not into
    // message, so its headers do not show them to the other recipients.
    QStringList envelope;
    for (const QString& entry : message.to + message.cc + addressList(bccRecipients))
        envelope << MimeMessage::bareAddress(entry);
    const SmtpClient::Result result =
        deliver(connection, MimeMessage::bareAddress(fromAddress), envelope, message.toBytes(), parent);
    error = result.error;
    return result.sent ? 0 : 2;
}

void procMailVersenden(Tdm& dm, const QString& recipient, const QString& subject, const QString& text,
                       const QString& attachment, QString& error, QWidget* parent) {
    error.clear();
    MailStore store(dm);
    const MailSettings settings = store.settings();
    SmtpConnection connection;
    connection.host = settings.host;
    connection.port = settings.port;
    connection.tlsMode = settings.useTls;
    connection.tlsMethod = settings.tlsMethod;
    connection.proxy = settings.proxy;
    connection.proxyPort = settings.proxyPort;
    connection.authType = settings.authType;
    connection.user = settings.user;
    try {
        connection.password = PasswordProtection::forUser().reveal(settings.password);
    } catch (const PasswordProtection::Error& e) {
        throw MailError(e.text());
    }
    if (funcSendMail(connection, recipient, QString(), QString(), settings.from, settings.fromName,
                     settings.priority, subject, text, attachment, error, parent) != 0)
        return;
    try {
        store.logSent(recipient, subject, text, attachment);
    } catch (const SqlError& e) {
        // A type of its own lets the caller tell this from a failed sending: the mail is already
        // out, and sending it again would deliver it twice.
        throw MailNotLogged(e.text());
    }
}
