#pragma once

#include <QJsonObject>
#include <QList>
#include <QProcess>
#include <QTemporaryDir>

// A real SMTP server on loopback (aiosmtpd), started for one test and ended with it. Its
// certificate names "localhost" only; trustedCertificate() is what a client must trust.
class SmtpServer {
  public:
    static constexpr const char* kUser = "verein";
    static constexpr const char* kPassword = "Plattler-Gehéim1";

    SmtpServer();
    ~SmtpServer();
    bool running() const { return m_plain > 0; }

    int plainPort() const { return m_plain; }
    int starttlsPort() const { return m_starttls; }
    int implicitPort() const { return m_implicit; }
    static QString trustedCertificate();

    // The mails accepted so far, oldest first, as the server decoded them.
    QList<QJsonObject> mails() const;
    // Every AUTH received so far, accepted or not, as "mechanism tls" or "mechanism plain".
    QStringList logins() const;

  private:
    QTemporaryDir m_dir;
    QProcess m_process;
    int m_plain = 0;
    int m_starttls = 0;
    int m_implicit = 0;
};
