/*
 * Runs an SMTP server as a child process for a test and reads back what it took in. The
 * constructor hands the script a temporary folder, the certificate and the login, then takes the
 * ports from one line of JSON on its output. Mails and logins are read afresh from files in that
 * folder on each call, so a test sees what has been written up to that moment.
 */
#include "SmtpServer.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QStandardPaths>

namespace {

// The distribution's interpreter, which has aiosmtpd; a python3 earlier in PATH may not.
QString python() {
    return QFile::exists(QStringLiteral("/usr/bin/python3")) ? QStringLiteral("/usr/bin/python3")
                                                             : QStringLiteral("python3");
}

// One self-signed certificate for localhost per test program.
QString certificateFolder() {
    // Both statics live until the program ends, so the certificate is made on the first call only;
    // a failure is kept too, and later calls return the empty path again.
    static QTemporaryDir dir;
    static const bool made = [] {
        QProcess openssl;
        openssl.start(QStringLiteral("openssl"),
                      {"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
                       "-keyout", dir.filePath("key.pem"), "-out", dir.filePath("cert.pem"), "-days", "2",
                       "-subj", "/CN=localhost", "-addext", "subjectAltName=DNS:localhost"});
        return openssl.waitForFinished(20000) && openssl.exitCode() == 0;
    }();
    return made ? dir.path() : QString();
}

}  // namespace

QString SmtpServer::trustedCertificate() {
    return QDir(certificateFolder()).filePath(QStringLiteral("cert.pem"));
}

SmtpServer::SmtpServer() {
    const QDir certs(certificateFolder());
    m_process.start(python(), {QStringLiteral(KW_SOURCE_DIR "/tests/mail/smtp_server.py"), m_dir.path(),
                               certs.filePath("cert.pem"), certs.filePath("key.pem"), QLatin1String(kUser),
                               QString::fromUtf8(kPassword)});
    if (!m_process.waitForStarted(10000))
        return;
    // Waits for a whole line, as output may arrive in pieces. If the process ends or stays silent
    // for ten seconds, the JSON comes out empty, the ports stay 0 and running() is false.
    while (!m_process.canReadLine() && m_process.waitForReadyRead(10000)) {
    }
    const QJsonObject ports = QJsonDocument::fromJson(m_process.readLine()).object();
    m_plain = ports.value("plain").toInt();
    m_starttls = ports.value("starttls").toInt();
    m_implicit = ports.value("implicit").toInt();
}

SmtpServer::~SmtpServer() {
    // The end of its input comes first, with three seconds to exit by itself before it is killed.
    m_process.closeWriteChannel();
    if (!m_process.waitForFinished(3000)) {
        m_process.kill();
        m_process.waitForFinished(3000);
    }
}

QList<QJsonObject> SmtpServer::mails() const {
    QList<QJsonObject> result;
    const QDir dir(m_dir.path());
    for (const QString& name : dir.entryList({QStringLiteral("*.json")}, QDir::Files, QDir::Name)) {
        QFile file(dir.filePath(name));
        if (file.open(QIODevice::ReadOnly))
            result << QJsonDocument::fromJson(file.readAll()).object();
    }
    return result;
}

QStringList SmtpServer::logins() const {
    QFile file(QDir(m_dir.path()).filePath(QStringLiteral("auth.log")));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}
