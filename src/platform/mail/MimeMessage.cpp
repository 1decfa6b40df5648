/*
 * Turns a MimeMessage into the bytes that go over the wire. toBytes() writes the headers first,
 * then a base64 text part, one base64 part for each attachment and the closing boundary. The
 * helpers above it make single header values and bodies, and it puts them together in a fixed
 * order. Header text passes through singleLine() or encodeWord(), because a raw line break would
 * end the header early. Nothing is kept between calls, but each call makes a new boundary and
 * Message-ID, so two calls on the same message give different bytes.
 */
#include "MimeMessage.h"

#include <QLocale>
#include <QMimeDatabase>
#include <QRegularExpression>
#include <QUuid>

namespace {

const QByteArray kCrLf = "\r\n";

// Encoded-words may not exceed 75 characters: "=?UTF-8?B?" + 60 base64 characters + "?=".
constexpr int kWordBytes = 45;

// Text with "=?" counts as not plain although it is ASCII: a mail reader could take it for an
// encoded-word, so encodeWord() has to encode it.
bool plainAscii(const QString& value) {
    for (const QChar c : value)
        if (c.unicode() < 0x20 || c.unicode() > 0x7e)
            return false;
    return !value.contains(QLatin1String("=?"));
}

// A run of breaks becomes one blank, so "a\r\n\r\nb" gives "a b".
QString singleLine(const QString& value) {
    static const QRegularExpression breaks(QStringLiteral("[\\r\\n]+"));
    QString line = value;
    return line.replace(breaks, QStringLiteral(" "));
}

// 76 characters hold 57 bytes. 60 bytes encode to 80 characters and give one line of 76 and one of
// 4. Each line, the last included, ends in CR LF, so a boundary can follow directly. Empty data
// gives no line at all.
QByteArray base64Lines(const QByteArray& data) {
    const QByteArray encoded = data.toBase64();
    QByteArray lines;
    for (qsizetype at = 0; at < encoded.size(); at += 76) lines += encoded.mid(at, 76) + kCrLf;
    return lines;
}

// Every CR LF pair, single LF and single CR becomes one CR LF.
QByteArray canonicalText(const QString& text) {
    // The pair must come first in the pattern; otherwise "\r\n" would match as two breaks and add
    // an empty line.
    static const QRegularExpression breaks(QStringLiteral("\\r\\n|\\n|\\r"));
    QString lines = text;
    return lines.replace(breaks, QStringLiteral("\r\n")).toUtf8();
}

QByteArray mailbox(const QString& name, const QString& address) {
    const QString bare = singleLine(MimeMessage::bareAddress(address));
    if (name.trimmed().isEmpty())
        return bare.toUtf8();
    QByteArray display;
    if (plainAscii(name)) {
        QString quoted = singleLine(name.trimmed());
        // Backslashes are doubled before the quotes are escaped. The other way round, the
        // backslash added for a quote would be doubled too and the quote would end the string.
        quoted.replace(QLatin1Char('\\'), QLatin1String("\\\\"))
            .replace(QLatin1Char('"'), QLatin1String("\\\""));
        display = '"' + quoted.toLatin1() + '"';
    } else {
        // No quotes around this one: encoded-words are not decoded inside a quoted string.
        display = MimeMessage::encodeWord(name.trimmed());
    }
    return display + " <" + bare.toUtf8() + '>';
}

QByteArray addressList(const QStringList& entries) {
    QList<QByteArray> parts;
    for (const QString& entry : entries) parts << mailbox(QString(), entry);
    return parts.join(", ");
}

// The C locale keeps day and month names English whatever the system language is. The zone is
// built from minutes: an offset of -5400 seconds gives -90 and so "-0130". The sign is taken
// separately because both parts use the absolute value.
QByteArray rfc2822Date(const QDateTime& when) {
    const QLocale c = QLocale::c();
    const int offset = when.offsetFromUtc() / 60;
    const QString zone = QStringLiteral("%1%2%3")
                             .arg(offset < 0 ? QLatin1Char('-') : QLatin1Char('+'))
                             .arg(qAbs(offset) / 60, 2, 10, QLatin1Char('0'))
                             .arg(qAbs(offset) % 60, 2, 10, QLatin1Char('0'));
    return (c.toString(when, QStringLiteral("ddd, d MMM yyyy HH:mm:ss ")) + zone).toLatin1();
}

// RFC 2231 form of a parameter value outside ASCII.
QByteArray extendedValue(const QString& value) {
    // "Ä.pdf" gives UTF-8''%C3%84.pdf. The empty place between the two apostrophes is the optional
    // language.
    return "UTF-8''" + value.toUtf8().toPercentEncoding();
}

QByteArray priorityHeader(int priority) {
    static const char* const names[] = {"1 (Highest)", "2 (High)", "3 (Normal)", "4 (Low)", "5 (Lowest)"};
    // Our scale starts at 0, the header's at 1, so 2 gives "3 (Normal)". Values out of range are
    // clamped: 7 gives "5 (Lowest)".
    return names[qBound(0, priority, 4)];
}

}  // namespace

// The last brackets count, so a "<" inside the display name does no harm.
QString MimeMessage::bareAddress(const QString& entry) {
    const qsizetype open = entry.lastIndexOf(QLatin1Char('<'));
    const qsizetype close = entry.lastIndexOf(QLatin1Char('>'));
    if (open >= 0 && close > open)
        return entry.mid(open + 1, close - open - 1).trimmed();
    return entry.trimmed();
}

QByteArray MimeMessage::encodeWord(const QString& value) {
    const QString line = singleLine(value);
    if (plainAscii(line))
        return line.toLatin1();
    QList<QByteArray> words;
    QByteArray chunk;
    for (qsizetype i = 0; i < line.size(); ++i) {
        // A surrogate pair stays in one word, so each word decodes on its own.
        const qsizetype length = line.at(i).isHighSurrogate() && i + 1 < line.size() ? 2 : 1;
        const QByteArray bytes = line.mid(i, length).toUtf8();
        i += length - 1;
        // The word is closed before the character that would overflow it. With 44 bytes collected,
        // a two-byte "ä" starts the next word, so no character is split between two words.
        if (chunk.size() + bytes.size() > kWordBytes) {
            words << "=?UTF-8?B?" + chunk.toBase64() + "?=";
            chunk.clear();
        }
        chunk += bytes;
    }
    if (!chunk.isEmpty())
        words << "=?UTF-8?B?" + chunk.toBase64() + "?=";
    // The blank after CR LF marks a continuation line. Readers drop white space between
    // neighbouring encoded-words, so it does not show up in the text.
    return words.join(kCrLf + ' ');
}

QByteArray MimeMessage::toBytes() const {
    // "=_" cannot occur in base64, where "=" stands only at the end. As each body is base64, no
    // body line can look like the boundary.
    const QByteArray boundary = "=_KW_" + QUuid::createUuid().toByteArray(QUuid::Id128);
    QString domain = bareAddress(fromAddress).section(QLatin1Char('@'), 1);
    if (domain.isEmpty() || !plainAscii(domain))
        domain = QStringLiteral("localhost");

    QByteArray out;
    const auto header = [&out](const char* name, const QByteArray& value) {
        out += QByteArray(name) + ": " + value + kCrLf;
    };
    header("Date", rfc2822Date(date.isValid() ? date : QDateTime::currentDateTime()));
    header("From", mailbox(fromName, fromAddress));
    header("To", addressList(to));
    if (!cc.isEmpty())
        header("Cc", addressList(cc));
    header("Subject", encodeWord(subject));
    header("Message-ID",
           '<' + QUuid::createUuid().toByteArray(QUuid::WithoutBraces) + '@' + domain.toLatin1() + '>');
    header("MIME-Version", "1.0");
    header("X-Mailer", encodeWord(mailer));
    header("X-Priority", priorityHeader(priority));
    header("Content-Type", "multipart/mixed; boundary=\"" + boundary + '"');
    // The empty line ends the headers; without it the first boundary would be read as part of
    // them.
    out += kCrLf;

    // The search is case-sensitive: "<html>" is sent as plain text.
    const QByteArray textType = text.contains(QLatin1String("<HTML>")) ? "text/html" : "text/plain";
    out += "--" + boundary + kCrLf;
    header("Content-Type", textType + "; charset=UTF-8");
    header("Content-Transfer-Encoding", "base64");
    out += kCrLf + base64Lines(canonicalText(text));

    const QMimeDatabase types;
    for (const Attachment& file : attachments) {
        // The type comes from the file name alone; the content is not looked at. An unknown ending
        // gives application/octet-stream.
        const QByteArray type =
            types.mimeTypeForFile(file.fileName, QMimeDatabase::MatchExtension).name().toLatin1();
        const QString name = singleLine(file.fileName);
        // A quote in the name would end the quoted parameter, so such a name takes the
        // percent-encoded form as well.
        const bool ascii = plainAscii(name) && !name.contains(QLatin1Char('"'));
        out += "--" + boundary + kCrLf;
        const QByteArray nameValue = ascii ? "=\"" + name.toLatin1() + '"' : "*=" + extendedValue(name);
        header("Content-Type", type + "; name" + nameValue);
        header("Content-Transfer-Encoding", "base64");
        header("Content-Disposition", "attachment; filename" + nameValue);
        out += kCrLf + base64Lines(file.content);
    }
    out += "--" + boundary + "--" + kCrLf;
    return out;
}
