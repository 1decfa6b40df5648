/*
 * Sends one finished message to a mail server through libcurl and blocks until that is done. url()
 * checks the connection settings and throws MailError when they do not fit together; send() calls
 * it first and reports the failures it finds itself as a Result with a text for the user. During
 * the transfer libcurl calls back into readPayload(), progress() and recordReply(), which share
 * one Transfer. Afterwards the curl code, libcurl's error text and the last server reply are
 * combined into the message. The certificate file is the one setting shared by the whole process.
 */
#include "SmtpClient.h"

#include "MailError.h"

#include <curl/curl.h>
#include <QRegularExpression>
#include <memory>
#include <mutex>

// kConnectionClosed and kSocketBind are returned as whole messages; kClientError and kOtherError
// are prefixes with the details after them.
const QString SmtpClient::kConnectionClosed =
    QStringLiteral("Exception raised when a connection has close gracefully during socket operations.");
const QString SmtpClient::kSocketBind = QStringLiteral("Exception raised when binding a socket descriptor.");
const QString SmtpClient::kClientError =
    QStringLiteral("Base class for Exceptions raised in the Indy library. ");
const QString SmtpClient::kOtherError = QStringLiteral("Mail-Error: ");

namespace {

// Held in a function so that it is created on first use. No lock guards it, so it should be set
// before sends run on other threads.
QString& trustedCertificates() {
    static QString file;
    return file;
}

struct Transfer {
    QByteArray payload;
    qsizetype sent = 0;
    const std::atomic_bool* abort = nullptr;
    QByteArray lastReply;  // the server's last reply line
};

// libcurl calls this repeatedly and takes 0 as the end of the data. A payload of 20000 bytes with
// a buffer of 16384 gives 16384, then 3616, then 0.
size_t readPayload(char* buffer, size_t size, size_t count, void* user) {
    auto* transfer = static_cast<Transfer*>(user);
    const qsizetype chunk =
        qMin<qsizetype>(qsizetype(size * count), transfer->payload.size() - transfer->sent);
    memcpy(buffer, transfer->payload.constData() + transfer->sent, size_t(chunk));
    transfer->sent += chunk;
    return size_t(chunk);
}

// Any value but 0 makes libcurl stop with CURLE_ABORTED_BY_CALLBACK, which describe() turns into
// the text for a cancelled mail. Without an abort flag the transfer cannot be cancelled.
int progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    const auto* transfer = static_cast<Transfer*>(user);
    return transfer->abort && transfer->abort->load() ? 1 : 0;
}

// libcurl passes its whole debug output here; only lines received from the server are kept, each
// replacing the one before. The data has no terminating zero, so the size has to be used.
int recordReply(CURL*, curl_infotype type, char* data, size_t size, void* user) {
    if (type == CURLINFO_HEADER_IN) {
        const QByteArray line = QByteArray(data, qsizetype(size)).trimmed();
        if (!line.isEmpty())
            static_cast<Transfer*>(user)->lastReply = line;
    }
    return 0;
}

// An address that curl would put into a command line unchanged; anything else could smuggle in
// commands of its own.
bool usableAddress(const QString& address) {
    static const QRegularExpression allowed(QStringLiteral(
        "^[^\\s<>()\\[\\]\\\\,;:\"\\x00-\\x1f\\x7f]+@[^\\s<>()\\[\\]\\\\,;:\"\\x00-\\x1f\\x7f]+$"));
    return allowed.match(address).hasMatch();
}

// Each result is the lowest version allowed, not a fixed one: libcurl may still agree on a newer
// TLS version with the server. The old SSL choices therefore end up at TLS 1.2 or later.
long sslVersion(int tlsMethod) {
    switch (tlsMethod) {
        case 1:  // "SSL V. 2"
        case 2:  // "SSL V. 2.3", the best both sides speak
        case 3:  // "SSL V. 3"
        case 6:
            return CURL_SSLVERSION_TLSv1_2;
        case 4:
            return CURL_SSLVERSION_TLSv1_0;  // the system's policy may ask for more
        case 5:
            return CURL_SSLVERSION_TLSv1_1;
        default:
            return CURL_SSLVERSION_DEFAULT;
    }
}

// Used by both url() and send(), so that the check for TLS and the setting of the password follow
// the same condition. An empty password still counts as a login.
bool loginWanted(const SmtpConnection& connection) {
    return connection.authType > 0 && !connection.user.isEmpty();
}

// An empty result means there is no wording for the code; send() then shows libcurl's own text.
QString describe(CURLcode code, const QString& host) {
    switch (code) {
        case CURLE_COULDNT_RESOLVE_HOST:
            return QStringLiteral("Der Server „%1“ ist nicht bekannt.").arg(host);
        case CURLE_COULDNT_CONNECT:
            return QStringLiteral("Keine Verbindung zum Server „%1“.").arg(host);
        case CURLE_OPERATION_TIMEDOUT:
            return QStringLiteral("Der Server „%1“ antwortet nicht (Zeitüberschreitung).").arg(host);
        case CURLE_LOGIN_DENIED:
            return QStringLiteral("Die Anmeldung wurde abgelehnt.");
        case CURLE_USE_SSL_FAILED:
            return QStringLiteral("Der Server bietet kein TLS an.");
        case CURLE_PEER_FAILED_VERIFICATION:
            return QStringLiteral(
                       "Das Zertifikat des Servers ist nicht vertrauenswürdig oder nicht für „%1“ "
                       "ausgestellt.")
                .arg(host);
        case CURLE_SSL_CONNECT_ERROR:
            return QStringLiteral("Die TLS-Verbindung ist gescheitert.");
        case CURLE_ABORTED_BY_CALLBACK:
            return QStringLiteral("Der Versand wurde abgebrochen.");
        case CURLE_SEND_ERROR:
        case CURLE_RECV_ERROR:
            return QStringLiteral("Die Verbindung zum Server ist gestört.");
        default:
            return QString();
    }
}

}  // namespace

// Only the usual mail ports are moved to the one that suits the TLS mode: mode 1 turns 587 into
// 465, mode 3 turns 25 into 587. A port such as 2525 was chosen on purpose and stays.
int SmtpClient::adjustedPort(int tlsMode, int port) {
    switch (tlsMode) {
        case 1:
            return port == 25 || port == 587 ? 465 : port;
        case 2:
            return port == 465 || port == 587 ? 25 : port;
        case 3:
            return port == 25 || port == 465 ? 587 : port;
        default:
            return port;
    }
}

QString SmtpClient::url(const SmtpConnection& connection) {
    if (connection.tlsMode != 0 && connection.tlsMethod <= 0)
        throw MailError(QStringLiteral(
            "Für eine TLS-Verbindung muss in den Maileinstellungen eine SSL-Option gewählt sein."));
    // A password never goes over a connection without TLS.
    if (connection.tlsMode == 0 && loginWanted(connection))
        throw MailError(QStringLiteral(
            "Benutzername und Kennwort werden nur über eine verschlüsselte Verbindung gesendet. Bitte in "
            "den Maileinstellungen einen TLS-Modus wählen."));
    QString host = connection.host.trimmed();
    int port = adjustedPort(connection.tlsMode, connection.port);
    // The proxy takes the place of the server in the URL, and its port is used as entered, without
    // adjustedPort().
    if (!connection.proxy.trimmed().isEmpty()) {
        host = connection.proxy.trimmed();
        port = connection.proxyPort;
    }
    // An IPv6 address needs brackets, or its colons would be mixed up with the one before the
    // port: "::1" becomes "[::1]".
    if (host.contains(QLatin1Char(':')))
        host = QLatin1Char('[') + host + QLatin1Char(']');
    // With smtps the TLS handshake comes before the first SMTP reply. The other modes start in
    // plain text and may switch with STARTTLS.
    const QString scheme = connection.tlsMode == 1 ? QStringLiteral("smtps") : QStringLiteral("smtp");
    return QStringLiteral("%1://%2:%3").arg(scheme, host).arg(port);
}

void SmtpClient::setTrustedCertificates(const QString& pemFile) {
    trustedCertificates() = pemFile;
}

SmtpClient::Result SmtpClient::send(const SmtpConnection& connection, const QString& from,
                                    const QStringList& recipients, const QByteArray& message,
                                    const std::atomic_bool* abort) {
    // This can throw MailError, so a caller has to handle both the exception and the Result. It
    // runs before the check for an empty host, so unsuitable TLS settings are reported first.
    const QString address = url(connection);
    // The same choice as in url(), but without brackets and port, for use in the messages.
    const QString host =
        connection.proxy.trimmed().isEmpty() ? connection.host.trimmed() : connection.proxy.trimmed();
    if (host.isEmpty())
        return {false,
                kClientError + QStringLiteral("Es ist kein Mail-Server eingestellt (Maileinstellungen).")};
    if (recipients.isEmpty())
        return {false, kClientError + QStringLiteral("Es ist keine Empfänger-Adresse angegeben.")};
    // The sender is checked like the recipients, so an empty one is refused too. One bad address
    // stops the mail before any connection is made.
    const QStringList addresses = QStringList(recipients) << from;
    for (const QString& a : addresses)
        if (!usableAddress(a))
            return {false, kClientError + QStringLiteral("Die Adresse „%1“ ist ungültig.").arg(a)};

    static std::once_flag initialised;
    // The global setup must run once before any handle is created; call_once makes other threads
    // wait until it is finished.
    std::call_once(initialised, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), &curl_easy_cleanup);
    if (!curl)
        return {false, kOtherError + QStringLiteral("libcurl kann nicht gestartet werden.")};
    curl_slist* list = nullptr;
    // curl_slist_append copies the text, so the temporary may go. The list itself is not copied by
    // libcurl and must live until the transfer is over.
    for (const QString& r : recipients) list = curl_slist_append(list, ('<' + r + '>').toUtf8().constData());
    const std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> rcpt(list, &curl_slist_free_all);

    Transfer transfer{message, 0, abort, {}};
    char errorBuffer[CURL_ERROR_SIZE] = {};
    CURL* c = curl.get();
    // libcurl copies string options, which is why temporaries are fine here and below. The error
    // buffer and the data pointers are used in place.
    curl_easy_setopt(c, CURLOPT_URL, address.toUtf8().constData());
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, errorBuffer);
    // Keeps libcurl from using signals for its timeouts, which would disturb a program with
    // several threads.
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, 30L);
    // Gives up when less than 1 byte per second moves for 60 seconds. There is no limit on the
    // total time, so a large attachment on a slow line can still finish.
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, 60L);
    curl_easy_setopt(c, CURLOPT_MAIL_FROM, ('<' + from + '>').toUtf8().constData());
    // By libcurl's default one refused recipient fails the whole mail.
    curl_easy_setopt(c, CURLOPT_MAIL_RCPT, rcpt.get());
    curl_easy_setopt(c, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(c, CURLOPT_READFUNCTION, readPayload);
    curl_easy_setopt(c, CURLOPT_READDATA, &transfer);
    // With the size known, libcurl can announce it to a server that supports SIZE, which may then
    // refuse a mail that is too large before it is transferred.
    curl_easy_setopt(c, CURLOPT_INFILESIZE_LARGE, curl_off_t(message.size()));
    // Progress is off by default; without this line progress() is not called and cancelling has no
    // effect.
    curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, progress);
    curl_easy_setopt(c, CURLOPT_XFERINFODATA, &transfer);
    // recordReply() is called only in verbose mode. As it is set as the debug function, nothing is
    // written to stderr.
    curl_easy_setopt(c, CURLOPT_VERBOSE, 1L);
    curl_easy_setopt(c, CURLOPT_DEBUGFUNCTION, recordReply);
    curl_easy_setopt(c, CURLOPT_DEBUGDATA, &transfer);

    // The first option checks the certificate chain, the second that the certificate is issued for
    // the host in the URL. Either failure ends the transfer.
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
    // The file takes the place of libcurl's default CA file, so it must hold every authority that
    // is needed. When none is set, the default stays.
    if (!trustedCertificates().isEmpty())
        curl_easy_setopt(c, CURLOPT_CAINFO, trustedCertificates().toUtf8().constData());
    if (connection.tlsMethod > 0)
        curl_easy_setopt(c, CURLOPT_SSLVERSION, sslVersion(connection.tlsMethod));
    const bool login = loginWanted(connection);
    switch (connection.tlsMode) {
        case 1:
        case 2:
            // TLS is required: if the server of mode 2 does not offer STARTTLS, the transfer ends
            // with CURLE_USE_SSL_FAILED before the mail is sent.
            curl_easy_setopt(c, CURLOPT_USE_SSL, long(CURLUSESSL_ALL));
            break;
        case 3:
            // TLS when offered, but a password never goes over a connection without it.
            curl_easy_setopt(c, CURLOPT_USE_SSL, long(login ? CURLUSESSL_ALL : CURLUSESSL_TRY));
            break;
        default:
            break;
    }
    if (login) {
        curl_easy_setopt(c, CURLOPT_USERNAME, connection.user.toUtf8().constData());
        curl_easy_setopt(c, CURLOPT_PASSWORD, connection.password.toUtf8().constData());
        // Type 1 insists on LOGIN; for the others libcurl picks a method the server offers.
        curl_easy_setopt(c, CURLOPT_LOGIN_OPTIONS, connection.authType == 1 ? "AUTH=LOGIN" : "AUTH=*");
    }

    const CURLcode code = curl_easy_perform(c);
    if (code == CURLE_OK)
        return {true, QString()};
    // libcurl reports a server that ended the connection between replies (end of stream, no socket
    // error) with this text only.
    const bool closedByServer =
        code == CURLE_GOT_NOTHING ||
        (code == CURLE_RECV_ERROR && QByteArray(errorBuffer).startsWith("response reading failed"));
    // The test above relies on libcurl's wording. If that differs, the case is reported further
    // down as a disturbed connection.
    if (closedByServer)
        return {false, kConnectionClosed};
    switch (code) {
        case CURLE_INTERFACE_FAILED:
            return {false, kSocketBind};
        case CURLE_OUT_OF_MEMORY:
        case CURLE_FAILED_INIT:
            return {false, kOtherError + QString::fromUtf8(curl_easy_strerror(code))};
        default:
            break;
    }
    QString text = describe(code, host);
    // libcurl does not fill the buffer for every error, so the general text for the code stands in
    // when it is empty.
    const QString detail = QString::fromUtf8(*errorBuffer ? errorBuffer : curl_easy_strerror(code));
    text = text.isEmpty() ? detail : text + QStringLiteral(" (") + detail + QLatin1Char(')');
    const QByteArray reply = transfer.lastReply;
    // Only replies with 4xx or 5xx explain a failure, such as "550 User unknown". A "250 OK"
    // received before the connection broke would mislead and is left out.
    if (reply.size() >= 3 && (reply.at(0) == '4' || reply.at(0) == '5'))
        text += QStringLiteral(" Antwort des Servers: ") + QString::fromUtf8(reply);
    return {false, kClientError + text};
}
