#pragma once

#include "platform/sql/SqlError.h"

#include <QString>

class QWidget;
class Tdm;
struct SmtpConnection;

// Sends one mail: 0 when the server accepted it, 1 when an attachment (one file path per line)
// could not be read ("File-Error: " and the path; nothing is sent), 2 when the exchange failed
// (`error` says why). The exchange runs on a worker thread while a modal progress with a cancel
// button keeps the windows painted. Settings that cannot work together throw MailError before
// anything is connected.
int funcSendMail(const SmtpConnection& connection, const QString& recipients, const QString& ccRecipients,
                 const QString& bccRecipients, const QString& fromAddress, const QString& fromName,
                 int priority, const QString& subject, const QString& text, const QString& attachments,
                 QString& error, QWidget* parent = nullptr);

// The server accepted the mail, but its row in the log of sent mails could not be written.
class MailNotLogged : public SqlError {
  public:
    using SqlError::SqlError;
};

// Sends one document mail with the stored settings and logs it once the server accepted it.
// `error` is empty when the mail went out. The mail carries the subject given here, the one the
// user saw in the send dialog. A password that cannot be decrypted and settings that do not fit
// together throw MailError; a failed log row after the mail went out throws MailNotLogged.
void procMailVersenden(Tdm& dm, const QString& recipient, const QString& subject, const QString& text,
                       const QString& attachment, QString& error, QWidget* parent = nullptr);
