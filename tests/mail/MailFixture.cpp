/*
 * Sets up a mail test in layers: the SMTP server lives for the whole suite, while the test paths,
 * key folder, dialog script and data module are set up before each test. The key folder and the
 * dialog script are in place before the data module starts. storeSettings then points the settings
 * row at that server's plain port.
 */
#include "MailFixture.h"

#include "data/u_dm.h"
#include "platform/desktop/PasswordProtection.h"
#include "platform/mail/SmtpClient.h"
#include "ui/Dialogs.h"

#include <QStandardPaths>

SmtpServer* MailTest::server = nullptr;

void MailTest::SetUpTestSuite() {
    server = new SmtpServer;
    SmtpClient::setTrustedCertificates(SmtpServer::trustedCertificate());
}

void MailTest::TearDownTestSuite() {
    delete server;
    server = nullptr;
}

void MailTest::SetUp() {
    ASSERT_TRUE(server->running());
    QStandardPaths::setTestModeEnabled(true);
    PasswordProtection::setUserKeyFolder(keyFolder());
    Dialogs::startScript();
    startDataModule();
}

void MailTest::TearDown() {
    Dialogs::stopScript();
    PasswordProtection::setUserKeyFolder(QString());
}

void MailTest::storeSettings(const QVariantMap& changes) {
    QVariantMap values{{"Host", "127.0.0.1"},
                       {"Port", server->plainPort()},
                       {"UseTLS", 0},
                       {"TLSMethod", 0},
                       {"AuthType", 0},
                       {"From", "festleitung@example.org"},
                       {"FromName", "Festleitung Gaufest"},
                       {"Anrede", "Servus"},
                       {"Signatur", "Mit Plattlergruß\r\nDie Festleitung"},
                       {"Priority", 2}};
    Table& params = dm().tbl_MailParams;
    params.refresh();
    if (params.isEmpty()) {
        params.insert();
        // Insert overwrites equal keys, so a changed Port replaces the plain port while the other
        // defaults stay.
        values.insert(changes);
    } else {
        params.edit();
        // An existing row gets the changes alone; writing the defaults again would undo earlier
        // settings.
        values = changes;
    }
    for (auto it = values.begin(); it != values.end(); ++it) params.setValue(it.key(), it.value());
    params.post();
}
