#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

// One mail as it goes to the server: the headers and a multipart/mixed body with the text and the
// attached files.
struct MimeMessage {
    struct Attachment {
        QString fileName;  // without folder
        QByteArray content;
    };

    QString fromAddress;
    QString fromName;
    QStringList to;
    QStringList cc;
    // 0 highest, 1 high, 2 normal, 3 low, 4 lowest.
    int priority = 2;
    QString subject;
    QString text;
    QList<Attachment> attachments;
    QString mailer;
    QDateTime date;

    // The message in wire form, lines ended by CR LF. A text containing "<HTML>" goes as an HTML
    // part, any other as plain text; names and subject outside ASCII are encoded (RFC 2047).
    QByteArray toBytes() const;

    // A header word: unchanged when plain ASCII, otherwise UTF-8 encoded-words folded onto
    // continuation lines. Line breaks in the value become blanks.
    static QByteArray encodeWord(const QString& value);
    // The address inside "Name <address>", or the trimmed text.
    static QString bareAddress(const QString& entry);
};
