#pragma once

#include <QString>

class Database;
class Tdm;

// The stored mail settings.
struct MailSettings {
    QString host;
    int port = 25;
    QString proxy;
    int proxyPort = 0;
    int useTls = 0;
    int tlsMethod = 0;
    int authType = 0;
    QString user;
    QString password;  // as stored: protected, or in the clear from earlier versions
    QString from;
    QString fromName;
    QString anrede;
    QString subject;
    QString signatur;
    int priority = 2;
};

// The mail settings row (MailParams) and the log of sent mails (MailSent).
class MailStore {
  public:
    explicit MailStore(Tdm& dm);

    // The settings row; empty settings when there is none.
    MailSettings settings() const;
    // Logs a mail the server accepted, stamped now; values are cut to their columns and the
    // attachment is named without its folder.
    void logSent(const QString& to, const QString& subject, const QString& text, const QString& attachment);

    // The protected password is longer than the 50 characters the schema gives `Password`; the
    // column is rebuilt as a memo, once, with the row it holds.
    static void widenPasswordColumn(Database& db);

  private:
    Tdm& m_dm;
};
