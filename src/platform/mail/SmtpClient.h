#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <atomic>

// Where and how one mail is delivered, with the codes of the mail settings.
struct SmtpConnection {
    QString host;
    int port = 25;
    int tlsMode = 0;    // 0 none, 1 implicit TLS, 2 TLS required, 3 TLS when offered
    int tlsMethod = 0;  // 0 no TLS layer; 1 … 6 the protocol choice of the settings
    QString proxy;      // when set, the machine connected to instead of the host
    int proxyPort = 0;
    int authType = 0;  // 0 none, 1 user and password (AUTH LOGIN), 2 SASL as negotiated
    QString user;
    QString password;
};

// The SMTP exchange over libcurl. The server's certificate is always checked against the trusted
// certificates and the name connected to; SSL 2 and 3 are never spoken.
class SmtpClient {
  public:
    // The error texts the user sees when the exchange fails.
    static const QString kConnectionClosed;
    static const QString kSocketBind;
    static const QString kClientError;  // followed by the error's text
    static const QString kOtherError;   // followed by the error's text

    struct Result {
        bool sent = false;
        QString error;
    };

    // A standard port adjusted to the TLS mode: implicit TLS moves 25 and 587 to 465, TLS when
    // offered moves 25 and 465 to 587, TLS required moves 465 and 587 to 25.
    static int adjustedPort(int tlsMode, int port);
    // The address connected to, e.g. "smtps://mail.example.org:465". Throws MailError for a TLS
    // mode without a TLS layer, or a login without a TLS mode, before anything is connected.
    static QString url(const SmtpConnection& connection);

    // Delivers `message` (wire form) from `from` to every recipient; blocks until the server
    // accepted or the exchange failed, so a window runs it on a worker thread. Setting `abort`
    // stops the exchange. Throws MailError as url() does.
    static Result send(const SmtpConnection& connection, const QString& from, const QStringList& recipients,
                       const QByteArray& message, const std::atomic_bool* abort = nullptr);

    // The certificate authorities to trust instead of the system's (a test's own authority).
    static void setTrustedCertificates(const QString& pemFile);
};
