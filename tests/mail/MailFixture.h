#pragma once

#include "ModalAnswer.h"
#include "ProgramFolderFixture.h"
#include "ReportTestSupport.h"
#include "SmtpServer.h"

#include <QApplication>
#include <QJsonArray>
#include <QTimer>
#include <functional>

// A started data module, scripted message boxes, a key folder of the test's own and one loopback
// SMTP server shared by the tests of a suite.
class MailTest : public ProgramFolderTest {
  protected:
    static void SetUpTestSuite();
    static void TearDownTestSuite();
    void SetUp() override;
    void TearDown() override;

    // Creates the settings row (the plain server on loopback, sender and texts) with the changes,
    // or applies the changes to the row that is there.
    void storeSettings(const QVariantMap& changes = {});
    int mailCount() const { return int(server->mails().size()); }
    QString keyFolder() const { return path(QStringLiteral("keys")); }

    static SmtpServer* server;
};

// Runs `answer` on the next modal window of type T as soon as it shows.
template <class T>
void answerNext(std::function<void(T*)> answer) {
    answerNextModal<T>([answer](T& window) { answer(&window); });
}
