/*
 * Exercises funcSendMail and SmtpClient directly, with connections built in code and no data
 * module or settings row. Sending reports in two ways: a result code with a text in error (0 for
 * sent, 1 for an attachment that cannot be read, 2 for a failed connection or exchange), or a
 * MailError for settings that cannot work. Each test using the fixture compares that report with
 * what the loopback server accepted since the test began. The server and the trusted certificate
 * are shared by the suite, so a test that changes either must put it back.
 */
#include "MailFixture.h"
#include "mail/MailSend.h"
#include "platform/mail/MailError.h"
#include "platform/mail/SmtpClient.h"

#include <gtest/gtest.h>
#include <QFile>
#include <QJsonArray>
#include <QProcess>
#include <QTemporaryDir>

namespace {

// Keeps one server for the suite and a fresh error text and temporary folder for each test.
class SendMailTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        server = new SmtpServer;
        // The trusted certificate is static state of SmtpClient. Without it the client would
        // refuse the server's certificate and the TLS tests could not connect.
        SmtpClient::setTrustedCertificates(SmtpServer::trustedCertificate());
    }
    static void TearDownTestSuite() {
        delete server;
        server = nullptr;
    }
    void SetUp() override {
        ASSERT_TRUE(server->running());
        // The server's list keeps growing across tests; this mark lets newMails() cut off what
        // came earlier.
        before = int(server->mails().size());
    }

    // Builds a connection without login or proxy. As used here, mode 0 is plain, 1 is TLS from the
    // first byte, 2 requires STARTTLS and 3 takes TLS when it is offered. Modes 1 to 3 need a
    // method other than 0. The default host is an address, so tests that expect TLS to succeed
    // pass "localhost", the name in the certificate.
    static SmtpConnection connection(int port, int tlsMode = 0, int tlsMethod = 0,
                                     const QString& host = QStringLiteral("127.0.0.1")) {
        SmtpConnection c;
        c.host = host;
        c.port = port;
        c.tlsMode = tlsMode;
        c.tlsMethod = tlsMethod;
        return c;
    }
    // Sends a short mail; returns the result code.
    int send(const SmtpConnection& c, const QString& text = QStringLiteral("Servus"),
             const QString& attachments = QString(),
             const QString& to = QStringLiteral("verein@example.org")) {
        // The two empty arguments after the recipient leave out the further recipients; the second
        // of them is the blind copy. Failure texts land in the member error, which the next call
        // may replace.
        return funcSendMail(c, to, QString(), QString(), QStringLiteral("festwirt@example.org"),
                            QStringLiteral("Festleitung"), 2, QStringLiteral("Startliste"), text, attachments,
                            error);
    }
    // The mails the server accepted during this test.
    QList<QJsonObject> newMails() const { return server->mails().mid(before); }
    // The file object closes when the function returns, so the content is on disk before the path
    // is used. The folder and its files go away with the fixture.
    QString attachmentFile(const QString& name, const QByteArray& content) {
        const QString file = dir.filePath(name);
        QFile f(file);
        f.open(QIODevice::WriteOnly);
        f.write(content);
        return file;
    }

    static SmtpServer* server;
    int before = 0;
    QString error;
    QTemporaryDir dir;
};

SmtpServer* SendMailTest::server = nullptr;

TEST(SmtpPortTest, StandardPortsFollowTheTlsMode) {
    // A port that is standard for another mode is moved to the one for the chosen mode: 587
    // becomes 465 in mode 1, 25 in mode 2, and stays in mode 3. A port such as 2525 is taken as
    // deliberate and kept. Mode 0 leaves 465 alone.
    struct Row {
        int mode, port, expected;
    } rows[] = {{0, 25, 25},  {0, 465, 465},   {1, 25, 465}, {1, 587, 465}, {1, 2525, 2525}, {2, 465, 25},
                {2, 587, 25}, {2, 2525, 2525}, {3, 25, 587}, {3, 465, 587}, {3, 587, 587},   {1, 465, 465}};
    for (const Row& r : rows)
        EXPECT_EQ(SmtpClient::adjustedPort(r.mode, r.port), r.expected) << r.mode << " " << r.port;

    // The port is left at its default, and mode 1 turns it into 465 and the scheme into smtps.
    // With a proxy set, its host and port replace the server's in the URL, while the scheme still
    // follows the TLS mode.
    SmtpConnection c;
    c.host = QStringLiteral("mail.example.org");
    c.tlsMode = 1;
    c.tlsMethod = 6;
    EXPECT_EQ(SmtpClient::url(c), QStringLiteral("smtps://mail.example.org:465"));
    c.proxy = QStringLiteral("relay.local");
    c.proxyPort = 2500;
    EXPECT_EQ(SmtpClient::url(c), QStringLiteral("smtps://relay.local:2500"));
    c.tlsMethod = 0;  // a TLS mode without a TLS layer is refused before connecting
    EXPECT_THROW(SmtpClient::url(c), MailError);
}

TEST_F(SendMailTest, PlainMailArrivesWithHeadersTextAndAttachment) {
    // The first line has 20 bytes, so 5020 bytes must arrive; the size check below would reveal a
    // cut or altered attachment.
    const QByteArray pdf = "%PDF-1.4 Startliste\n" + QByteArray(5000, 'x');
    const QString file = attachmentFile(QStringLiteral("Startliste Trachtenverein Höhenrain.pdf"), pdf);
    // Mixes three kinds of line end: a lone LF, a CR LF pair and a lone CR. Each has to arrive as
    // one CR LF, giving three in a row; treating the pair as two ends would give four.
    const QString text = QStringLiteral("Liebe Plattler,\n\r\n\rim Anhang die Startliste.");
    // The attachment list ends in a line break, which must not count as a second, nameless file:
    // the mail is expected to have two parts, text and PDF.
    ASSERT_EQ(funcSendMail(connection(server->plainPort()), QStringLiteral("vorstand@example.org"), QString(),
                           QStringLiteral("archiv@example.org"), QStringLiteral("festwirt@example.org"),
                           QStringLiteral("Gauverband Öberland – Jürgen Weiß"), 1,
                           QStringLiteral("Startliste 61. Gaupreisplatteln für Trachtler aus Höhenrain "
                                          "und Umgebung €"),
                           text, file + QStringLiteral("\r\n"), error),
              0)
        << error.toStdString();
    EXPECT_TRUE(error.isEmpty());
    const QList<QJsonObject> mails = newMails();
    ASSERT_EQ(mails.size(), 1);
    const QJsonObject mail = mails.first();
    const QJsonObject headers = mail["headers"].toObject();
    EXPECT_EQ(headers["Subject"].toString(),
              QStringLiteral("Startliste 61. Gaupreisplatteln für Trachtler aus Höhenrain und Umgebung €"));
    EXPECT_EQ(headers["From"].toString(),
              QStringLiteral("Gauverband Öberland – Jürgen Weiß <festwirt@example.org>"));
    EXPECT_EQ(headers["To"].toString(), QStringLiteral("vorstand@example.org"));
    EXPECT_FALSE(headers.contains("Bcc"));
    EXPECT_EQ(headers["X-Mailer"].toString(), QStringLiteral("TVLA Obg Kranzlwett"));
    // The header number is one above the priority passed in: 1 becomes "2 (High)".
    EXPECT_EQ(headers["X-Priority"].toString(), QStringLiteral("2 (High)"));
    EXPECT_TRUE(headers.contains("Date"));
    EXPECT_TRUE(headers["Message-ID"].toString().endsWith(QStringLiteral("@example.org>")));
    EXPECT_EQ(mail["content_type"].toString(), QStringLiteral("multipart/mixed"));
    EXPECT_EQ(mail["rcpt_tos"].toArray().size(), 2);  // the blind copy goes to the envelope only
    EXPECT_FALSE(mail["tls"].toBool());

    const QJsonArray parts = mail["parts"].toArray();
    ASSERT_EQ(parts.size(), 2);
    EXPECT_EQ(parts[0]["type"].toString(), QStringLiteral("text/plain"));
    EXPECT_EQ(parts[0]["text"].toString(),
              QStringLiteral("Liebe Plattler,\r\n\r\n\r\nim Anhang die Startliste."));
    EXPECT_EQ(parts[1]["type"].toString(), QStringLiteral("application/pdf"));
    EXPECT_EQ(parts[1]["filename"].toString(), QStringLiteral("Startliste Trachtenverein Höhenrain.pdf"));
    EXPECT_EQ(parts[1]["size"].toInt(), pdf.size());
}

TEST_F(SendMailTest, OnlyCapitalHtmlMarkerMakesAnHtmlPart) {
    // The marker is compared with case, so the lower-case variant goes out as plain text with its
    // tags visible.
    ASSERT_EQ(send(connection(server->plainPort()), QStringLiteral("<HTML><b>Servus</b></HTML>")), 0);
    ASSERT_EQ(send(connection(server->plainPort()), QStringLiteral("<html><b>Servus</b></html>")), 0);
    const QList<QJsonObject> mails = newMails();
    ASSERT_EQ(mails.size(), 2);
    EXPECT_EQ(mails[0]["parts"].toArray().first().toObject()["type"].toString(), QStringLiteral("text/html"));
    EXPECT_EQ(mails[1]["parts"].toArray().first().toObject()["type"].toString(),
              QStringLiteral("text/plain"));
}

TEST_F(SendMailTest, MissingAttachmentSendsNothing) {
    const QString present = attachmentFile(QStringLiteral("da.pdf"), "x");
    const QString missing = dir.filePath(QStringLiteral("fehlt.pdf"));
    // The list is separated by line breaks, and the missing file stands first. One unreadable
    // entry stops the whole mail, including the attachment that exists, and the error names the
    // full path.
    EXPECT_EQ(send(connection(server->plainPort()), QStringLiteral("Servus"), missing + "\n" + present), 1);
    EXPECT_EQ(error, QStringLiteral("File-Error: ") + missing);
    EXPECT_TRUE(newMails().isEmpty());
}

TEST_F(SendMailTest, TlsModesReachTheirServers) {
    // Required TLS switches to TLS with STARTTLS; implicit TLS keeps a port that is not standard.
    ASSERT_EQ(send(connection(server->starttlsPort(), 2, 6, QStringLiteral("localhost"))), 0)
        << error.toStdString();
    ASSERT_EQ(send(connection(server->implicitPort(), 1, 2, QStringLiteral("localhost"))), 0)
        << error.toStdString();
    // TLS when offered: uses it where offered, goes on without where not.
    ASSERT_EQ(send(connection(server->starttlsPort(), 3, 4, QStringLiteral("localhost"))), 0)
        << error.toStdString();
    // The plain server offers no TLS. Mode 3 accepts that here because no login is involved; with
    // one, the same connection is refused.
    ASSERT_EQ(send(connection(server->plainPort(), 3, 4, QStringLiteral("localhost"))), 0)
        << error.toStdString();
    const QList<QJsonObject> mails = newMails();
    ASSERT_EQ(mails.size(), 4);
    EXPECT_TRUE(mails[0]["tls"].toBool());
    EXPECT_TRUE(mails[1]["tls"].toBool());
    // The implicit port is not a standard one, so the port adjustment has to leave it alone; the
    // server reports where the mail came in.
    EXPECT_EQ(mails[1]["port"].toInt(), server->implicitPort());
    EXPECT_TRUE(mails[2]["tls"].toBool());
    EXPECT_FALSE(mails[3]["tls"].toBool());
}

// Takes the connection by value, so the caller's copy stays without a login.
SmtpConnection withLogin(SmtpConnection c) {
    c.authType = 1;
    c.user = QLatin1String(SmtpServer::kUser);
    c.password = QString::fromUtf8(SmtpServer::kPassword);
    return c;
}

TEST_F(SendMailTest, TlsFailuresAreRefused) {
    // The first two rows connect by address, which does not match a certificate for "localhost".
    // The third requires TLS from a server without it. The fourth goes plain to a server that
    // answers 530 until STARTTLS is used. The last has mode 3, which would go on without TLS, but
    // the login forbids that.
    struct Row {
        const char* what;
        SmtpConnection connection;
        const char* expected;
    } rows[] = {
        {"name mismatch", connection(server->starttlsPort(), 2, 6), "nicht für „127.0.0.1“ ausgestellt"},
        {"implicit name mismatch", connection(server->implicitPort(), 1, 6), "nicht für „127.0.0.1“"},
        {"no TLS offered", connection(server->plainPort(), 2, 6, QStringLiteral("localhost")),
         "Der Server bietet kein TLS an."},
        {"STARTTLS required by the server", connection(server->starttlsPort()), "530"},
        {"a login without TLS offered",
         withLogin(connection(server->plainPort(), 3, 4, QStringLiteral("localhost"))),
         "Der Server bietet kein TLS an."},
    };
    for (const Row& r : rows) {
        // Names the row in a failure message, since the expectations are the same lines for the
        // whole table.
        SCOPED_TRACE(r.what);
        EXPECT_EQ(send(r.connection), 2);
        EXPECT_TRUE(error.startsWith(SmtpClient::kClientError)) << error.toStdString();
        EXPECT_TRUE(error.contains(QString::fromUtf8(r.expected))) << error.toStdString();
    }
    EXPECT_TRUE(newMails().isEmpty());
}

TEST_F(SendMailTest, LoginIsNeverSentWithoutTls) {
    // The server also records logins across tests, so the list is compared from this point.
    const int loginsBefore = int(server->logins().size());
    for (int authType : {1, 2}) {
        SmtpConnection c = withLogin(connection(server->plainPort()));
        c.authType = authType;
        try {
            send(c);
            // Reached when send() returns instead of throwing. ADD_FAILURE does not leave the
            // loop, so the second login type is still tried.
            ADD_FAILURE() << "sent with login type " << authType;
        } catch (const MailError& e) {
            EXPECT_TRUE(e.text().contains(QStringLiteral("einen TLS-Modus wählen")))
                << e.text().toStdString();
        }
    }
    // With a TLS mode the login goes over TLS only.
    ASSERT_EQ(send(withLogin(connection(server->starttlsPort(), 3, 4, QStringLiteral("localhost")))), 0)
        << error.toStdString();
    // An exact list, not a search: one login over TLS, which also proves that the two refused
    // attempts sent no credentials.
    EXPECT_EQ(server->logins().mid(loginsBefore), QStringList{QStringLiteral("LOGIN tls")});
    EXPECT_EQ(newMails().size(), 1);
}

TEST_F(SendMailTest, CertificateFromAnUntrustedIssuerIsRefused) {
    // A certificate for "localhost" as well, but made by someone else: the server's is not trusted.
    QProcess openssl;
    // Makes a self-signed certificate with the right name, so that the name check cannot be the
    // cause of the refusal. The test needs the openssl program on the path.
    openssl.start(QStringLiteral("openssl"),
                  {"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
                   "-keyout", dir.filePath("other-key.pem"), "-out", dir.filePath("other.pem"), "-days", "2",
                   "-subj", "/CN=localhost", "-addext", "subjectAltName=DNS:localhost"});
    ASSERT_TRUE(openssl.waitForFinished(20000) && openssl.exitCode() == 0);
    // Replaces the trust setting for the whole process. It is put back before the expectations,
    // and no ASSERT stands in between that could return early and leave later tests with the wrong
    // certificate.
    SmtpClient::setTrustedCertificates(dir.filePath("other.pem"));
    const int starttls = send(connection(server->starttlsPort(), 2, 6, QStringLiteral("localhost")));
    // The second send overwrites error, so the text of the first is kept aside.
    const QString starttlsError = error;
    const int implicit = send(connection(server->implicitPort(), 1, 6, QStringLiteral("localhost")));
    SmtpClient::setTrustedCertificates(SmtpServer::trustedCertificate());
    EXPECT_EQ(starttls, 2);
    EXPECT_EQ(implicit, 2);
    for (const QString& e : {starttlsError, error})
        EXPECT_TRUE(e.contains(QStringLiteral("nicht vertrauenswürdig"))) << e.toStdString();
    EXPECT_TRUE(newMails().isEmpty());
}

TEST_F(SendMailTest, LoginWithRightAndWrongPassword) {
    SmtpConnection c = connection(server->starttlsPort(), 2, 6, QStringLiteral("localhost"));
    c.authType = 1;
    c.user = QLatin1String(SmtpServer::kUser);
    c.password = QStringLiteral("falsch");
    EXPECT_EQ(send(c), 2);
    // The server's reply 535 is kept after the readable sentence, so both are checked: the start
    // of the text and the code.
    EXPECT_TRUE(error.startsWith(SmtpClient::kClientError + QStringLiteral("Die Anmeldung wurde abgelehnt.")))
        << error.toStdString();
    EXPECT_TRUE(error.contains(QStringLiteral("535"))) << error.toStdString();

    c.password = QString::fromUtf8(SmtpServer::kPassword);
    ASSERT_EQ(send(c), 0) << error.toStdString();
    c.authType = 2;  // SASL: the mechanism is negotiated
    ASSERT_EQ(send(c), 0) << error.toStdString();
    const QList<QJsonObject> mails = newMails();
    ASSERT_EQ(mails.size(), 2);
    EXPECT_EQ(mails[0]["auth"]["mechanism"].toString(), QStringLiteral("LOGIN"));
    EXPECT_EQ(mails[0]["auth"]["login"].toString(), QLatin1String(SmtpServer::kUser));
    // Which mechanism wins depends on what client and server agree on, so it is enough that one
    // was used.
    EXPECT_FALSE(mails[1]["auth"]["mechanism"].toString().isEmpty());
}

TEST_F(SendMailTest, ProxyIsTheMachineConnectedTo) {
    // The top-level name "invalid" is reserved and does not resolve. The mail can arrive only if
    // the proxy's address and port are used for the connection and host and port 25 are not.
    SmtpConnection c = connection(25, 0, 0, QStringLiteral("mail.invalid"));
    c.proxy = QStringLiteral("127.0.0.1");
    c.proxyPort = server->plainPort();
    ASSERT_EQ(send(c), 0) << error.toStdString();
    EXPECT_EQ(newMails().size(), 1);
}

TEST_F(SendMailTest, ExchangeFailures) {
    // The test server breaks off the connection for this recipient, which yields code 2 with a
    // text of its own.
    EXPECT_EQ(send(connection(server->plainPort()), QStringLiteral("Servus"), QString(),
                   QStringLiteral("abbruch@example.org")),
              2);
    EXPECT_EQ(error, SmtpClient::kConnectionClosed) << error.toStdString();

    EXPECT_EQ(send(connection(server->plainPort()), QStringLiteral("Servus"), QString(), QString()), 2);
    EXPECT_EQ(error, SmtpClient::kClientError + QStringLiteral("Es ist keine Empfänger-Adresse angegeben."));

    // An empty host is reported as a missing setting with code 2, in the same way as the empty
    // recipient above, and not as an exception.
    EXPECT_EQ(send(connection(25, 0, 0, QString())), 2);
    EXPECT_EQ(error, SmtpClient::kClientError +
                         QStringLiteral("Es ist kein Mail-Server eingestellt (Maileinstellungen)."));

    // An address cannot carry commands of its own into the exchange.
    EXPECT_EQ(send(connection(server->plainPort()), QStringLiteral("Servus"), QString(),
                   QStringLiteral("a@example.org>\r\nRCPT TO:<b@example.org")),
              2);
    EXPECT_TRUE(newMails().isEmpty());
}

}  // namespace
