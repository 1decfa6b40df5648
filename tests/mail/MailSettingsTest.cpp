/*
 * Checks the stored mail settings from the encrypted password up to the log of sent mails. The
 * window tests drive the real settings form and then read the MailParams row by SQL, so they see
 * what was posted and not what the form still shows. The sending tests call procMailVersenden
 * against the loopback server and compare the mails it received with the rows in MailSent. The
 * form, the sending code and the assertions reveal passwords with the same key, because the
 * fixture sets one key folder per test.
 */
#include "MailFixture.h"
#include "data/u_dm.h"
#include "mail/MailSend.h"
#include "mail/u_MailSent.h"
#include "mail/u_SD_BelegEMail.h"
#include "platform/desktop/PasswordProtection.h"
#include "platform/mail/MailError.h"
#include "ui/DataGrid.h"
#include "ui/Dialogs.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

namespace {

TEST(PasswordProtectionTest, ProtectsWithAPrivateKeyAndReadsClearTextOfEarlierVersions) {
    QTemporaryDir home;
    // An explicit folder below the temporary directory keeps this test independent of the key
    // folder that forUser() uses.
    const PasswordProtection mine(home.filePath(QStringLiteral("mine")));
    const QString stored = mine.protect(QStringLiteral("Plattler-Gehéim1"));
    EXPECT_TRUE(stored.startsWith(QStringLiteral("enc:v1:")));
    EXPECT_FALSE(stored.contains(QStringLiteral("Plattler")));
    EXPECT_NE(stored, mine.protect(QStringLiteral("Plattler-Gehéim1")));  // a fresh nonce every time
    EXPECT_EQ(mine.reveal(stored), QStringLiteral("Plattler-Gehéim1"));
    const QFileDevice::Permissions others = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup |
                                            QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;
    // The mask must come out as zero: one group or other bit on the key file would let another
    // account read or replace the key.
    EXPECT_EQ(QFile::permissions(mine.keyFile()) & others, 0);
    EXPECT_TRUE(QFile::permissions(mine.keyFile()) & QFile::ReadOwner);
    // An empty password stays empty instead of becoming an encrypted value, and text without the
    // prefix is passed through by reveal.
    EXPECT_EQ(mine.protect(QString()), QString());
    EXPECT_EQ(mine.reveal(QStringLiteral("klartext")), QStringLiteral("klartext"));

    // Another user's key, or a changed value, does not open it.
    const PasswordProtection other(home.filePath(QStringLiteral("other")));
    // Protecting something first makes this object work with its own key, so the failure below
    // comes from a different key. The folder "none" further down covers the case where nothing was
    // ever protected.
    other.protect(QStringLiteral("x"));
    EXPECT_THROW(other.reveal(stored), PasswordProtection::Error);
    QString tampered = stored;
    // The prefix "enc:v1:" takes indexes 0 to 6, so index 20 lies in the encoded part. Choosing
    // between A and B guarantees that the character really changes, whatever stood there.
    tampered[20] = tampered[20] == QLatin1Char('A') ? QLatin1Char('B') : QLatin1Char('A');
    EXPECT_THROW(mine.reveal(tampered), PasswordProtection::Error);
    EXPECT_THROW(PasswordProtection(home.filePath(QStringLiteral("none"))).reveal(stored),
                 PasswordProtection::Error);
}

// Holds the settings window for a test and offers access to its widgets by object name. A test
// calls open() before child() or type(), since both go through m_frm.
class MailSettingsTest : public MailTest {
  protected:
    void TearDown() override {
        // Hiding sends no close event, so a window left in edit mode asks no question here. It
        // happens before the base class ends the dialog script. A test that never opened the
        // window has nothing to hide.
        if (m_frm)
            m_frm->hide();
        MailTest::TearDown();
    }
    Tfrm_SD_BelegEMail& open() {
        // Assigning destroys the window of an earlier open(), and references to it with it. Tests
        // that open twice therefore go on through m_frm.
        m_frm = std::make_unique<Tfrm_SD_BelegEMail>(dm());
        m_frm->show();
        return *m_frm;
    }
    template <class T>
    T* child(const char* name) {
        // The name must match the object name and T the widget's class; findChild returns null
        // otherwise.
        return m_frm->findChild<T*>(QLatin1String(name));
    }
    void type(const char* name, const QString& text) {
        QLineEdit* edit = child<QLineEdit>(name);
        edit->setText(text);
        // QLineEdit emits textEdited for user input but not for setText, so the signal is sent by
        // hand to make the form react as it does to typing.
        emit edit->textEdited(text);
    }
    QVariant stored(const char* column) {
        // The column name becomes part of the SQL text, so it has to be a literal column of
        // MailParams.
        return scalar(QStringLiteral("select %1 from MailParams").arg(column));
    }

    // Null until open() is called. As a member of the derived class it is destroyed before the
    // base fixture's own members.
    std::unique_ptr<Tfrm_SD_BelegEMail> m_frm;
};

TEST_F(MailSettingsTest, FirstUseCreatesTheRowWithAProtectedPassword) {
    Tfrm_SD_BelegEMail& frm = open();
    // No settings row exists yet. The form must still open, locked, and show defaults: priority
    // "Normal" here and port 25 once editing starts.
    EXPECT_FALSE(child<QWidget>("pnl_Einstellungen")->isEnabled());
    EXPECT_EQ(frm.cbx_Priority->currentText(), QStringLiteral("Normal"));
    child<QToolButton>("sbtn_Edit")->click();
    EXPECT_TRUE(child<QWidget>("pnl_Einstellungen")->isEnabled());
    EXPECT_FALSE(child<QToolButton>("sbtn_Edit")->isEnabled());
    EXPECT_EQ(child<QSpinBox>("edt_Port")->value(), 25);
    type("edt_Host", QStringLiteral("mail.example.org"));
    type("edt_User", QStringLiteral("verein"));
    frm.edt_Password->setText(QStringLiteral("Geheim-1234"));
    // The list index is itself the stored value: index 2 here is read back as UseTLS 2, and
    // priority index 1 as Priority 1.
    child<QComboBox>("cbx_UseTLS")->setCurrentIndex(2);
    frm.cbx_Priority->setCurrentIndex(1);
    child<QToolButton>("sbtn_Save")->click();

    EXPECT_EQ(scalar("select count(*) from MailParams").toInt(), 1);
    EXPECT_EQ(stored("Host").toString(), QStringLiteral("mail.example.org"));
    EXPECT_EQ(stored("UseTLS").toInt(), 2);
    EXPECT_EQ(stored("Priority").toInt(), 1);
    const QString password = stored("Password").toString();
    EXPECT_TRUE(PasswordProtection::isProtected(password));
    EXPECT_FALSE(password.contains(QStringLiteral("Geheim")));
    // forUser() finds the key the form used because both take the folder set in SetUp.
    EXPECT_EQ(PasswordProtection::forUser().reveal(password), QStringLiteral("Geheim-1234"));
    EXPECT_FALSE(child<QWidget>("pnl_Einstellungen")->isEnabled());

    // Shown decrypted, masked, when the window opens again.
    m_frm.reset();
    // The first window is already gone, so the text must come from the stored row. The reference
    // frm is no longer valid from here on.
    open();
    EXPECT_EQ(m_frm->edt_Password->text(), QStringLiteral("Geheim-1234"));
    EXPECT_EQ(m_frm->edt_Password->echoMode(), QLineEdit::Password);
}

TEST_F(MailSettingsTest, ClearTextOfEarlierVersionsIsUsedAndStoredProtectedAtTheNextSave) {
    // The password goes into the row unencrypted, bypassing the form, to stand for a value stored
    // before protection existed.
    storeSettings({{"Password", "alt-klar"}, {"User", "verein"}});
    Tfrm_SD_BelegEMail& frm = open();
    EXPECT_EQ(frm.edt_Password->text(), QStringLiteral("alt-klar"));
    frm.procBearbeiten();
    // The password field is not touched between editing and saving, so the save itself has to turn
    // the clear text into the protected form.
    ASSERT_TRUE(frm.procSpeichern());
    EXPECT_TRUE(PasswordProtection::isProtected(stored("Password").toString()));
    EXPECT_EQ(PasswordProtection::forUser().reveal(stored("Password").toString()),
              QStringLiteral("alt-klar"));
}

TEST_F(MailSettingsTest, ClosingWhileEditingAsks) {
    storeSettings({{"Priority", 3}});
    Tfrm_SD_BelegEMail& frm = open();
    EXPECT_EQ(frm.cbx_Priority->currentText(), QStringLiteral("Niedrig"));

    // Discarding keeps the stored priority, though the box still shows the choice.
    frm.procBearbeiten();
    frm.cbx_Priority->setCurrentIndex(0);
    child<QToolButton>("sbtn_Cancel")->click();
    EXPECT_EQ(stored("Priority").toInt(), 3);
    EXPECT_EQ(frm.cbx_Priority->currentIndex(), 0);

    frm.procBearbeiten();
    frm.cbx_Priority->setCurrentIndex(4);
    // The answer has to be queued before close(), because the question is put and answered while
    // close() runs.
    Dialogs::setNextAnswer(QMessageBox::Cancel);
    frm.close();
    EXPECT_TRUE(frm.isVisible());
    EXPECT_EQ(Dialogs::texts().last(), QStringLiteral("Änderungen speichern?"));

    // After Cancel the form is still in edit mode, so the second close asks again. No closes the
    // window and drops index 4, which leaves the stored 3.
    Dialogs::setNextAnswer(QMessageBox::No);
    frm.close();
    EXPECT_FALSE(frm.isVisible());
    EXPECT_EQ(stored("Priority").toInt(), 3);

    // A new window replaces the one behind frm, hence m_frm below. Answering Yes saves before
    // closing, so 4 arrives in the row this time.
    open().procBearbeiten();
    m_frm->cbx_Priority->setCurrentIndex(4);
    Dialogs::setNextAnswer(QMessageBox::Yes);
    m_frm->close();
    EXPECT_FALSE(m_frm->isVisible());
    EXPECT_EQ(stored("Priority").toInt(), 4);
}

TEST_F(MailSettingsTest, CtrlSSavesAndTheSaveHintNamesTheKeys) {
    storeSettings();
    Tfrm_SD_BelegEMail& frm = open();
    child<QToolButton>("sbtn_Edit")->click();
    type("edt_Host", QStringLiteral("mail.example.org"));
    frm.activateWindow();  // shortcuts need the active window
    ASSERT_TRUE(QTest::qWaitForWindowActive(&frm));
    QTest::keyClick(&frm, Qt::Key_S, Qt::ControlModifier);
    // Polls the database instead of reading once, which leaves the shortcut time to be handled.
    EXPECT_TRUE(QTest::qWaitFor([this] { return stored("Host").toString() == "mail.example.org"; }));
    EXPECT_FALSE(child<QWidget>("pnl_Einstellungen")->isEnabled());
    EXPECT_EQ(child<QToolButton>("sbtn_Save")->toolTip(),
              QStringLiteral("Änderungen speichern (F11 oder Strg+S)"));
}

TEST_F(MailSettingsTest, LongProtectedPasswordIsKeptWhole) {
    const QString password(50, QLatin1Char('p'));
    // Encryption adds a prefix and a nonce, so a password of 50 characters is stored as a longer
    // text. A column limited to 50 would cut it, and a shortened value could not be revealed.
    storeSettings({{"Password", PasswordProtection::forUser().protect(password)}});
    EXPECT_GT(stored("Password").toString().size(), 50);
    EXPECT_EQ(PasswordProtection::forUser().reveal(stored("Password").toString()), password);
    // A restart finds the column already widened and keeps the value.
    stopDataModule();
    startDataModule();
    EXPECT_EQ(PasswordProtection::forUser().reveal(stored("Password").toString()), password);
}

// A suite of its own: the static set-up runs again for it and gives the shared pointer a fresh
// server.
class MailVersendenTest : public MailTest {};

TEST_F(MailVersendenTest, LogsOnlyWhatTheServerAccepted) {
    storeSettings(
        {{"Subject", "Unterlagen"},
         {"AuthType", 1},
         {"User", SmtpServer::kUser},
         {"Password", PasswordProtection::forUser().protect(QString::fromUtf8(SmtpServer::kPassword))},
         {"Host", "localhost"},
         {"Port", server->starttlsPort()},
         {"UseTLS", 2},
         {"TLSMethod", 6}});
    QFile pdf(path(QStringLiteral("Startliste Oberau.pdf")));
    ASSERT_TRUE(pdf.open(QIODevice::WriteOnly));
    pdf.write("%PDF-1.4");
    pdf.close();
    // Earlier tests of the suite may have left mails on the shared server, so the test counts from
    // here.
    const int before = mailCount();
    QString error;
    const QString subject =
        QStringLiteral("Startliste vom Gaufest für den Trachtenverein Edelweiß Farchant, geändert");
    procMailVersenden(dm(), QStringLiteral("vorstand@example.org"), subject, QStringLiteral("Servus\r\n"),
                      pdf.fileName(), error);
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    ASSERT_EQ(mailCount(), before + 1);
    const QJsonObject mail = server->mails().last();
    EXPECT_EQ(mail["headers"].toObject()["Subject"].toString(), subject);  // not the settings' subject
    EXPECT_EQ(mail["auth"].toObject()["mechanism"].toString(), QStringLiteral("LOGIN"));
    // The log shortens where the mail does not: the subject has 73 characters and its first 50 end
    // in "Trachtenverein Edel". Of the attachment's path the file name alone is kept.
    EXPECT_EQ(column("select An || '|' || Betreff || '|' || Datei as x from MailSent"),
              QStringLiteral("vorstand@example.org|") + subject.left(50) +
                  QStringLiteral("|Startliste Oberau.pdf"));

    // A missing attachment and a refused login log nothing.
    procMailVersenden(dm(), QStringLiteral("vorstand@example.org"), subject, QString(), path("fehlt.pdf"),
                      error);
    EXPECT_EQ(error, QStringLiteral("File-Error: ") + path("fehlt.pdf"));
    // The row exists by now, so the password is the one column that changes; host, port and TLS
    // mode stay as set above.
    storeSettings({{"Password", PasswordProtection::forUser().protect(QStringLiteral("falsch"))}});
    procMailVersenden(dm(), QStringLiteral("vorstand@example.org"), subject, QString(), pdf.fileName(),
                      error);
    EXPECT_TRUE(error.contains(QStringLiteral("535"))) << error.toStdString();
    EXPECT_EQ(scalar("select count(*) from MailSent").toInt(), 1);

    // Settings that cannot work reach the caller before anything is sent.
    storeSettings({{"TLSMethod", 0}});
    // UseTLS is still 2, and a TLS mode with method 0 has no TLS layer. This is thrown as
    // MailError, whereas file and server failures come back in the error text.
    EXPECT_THROW(procMailVersenden(dm(), QStringLiteral("vorstand@example.org"), subject, QString(),
                                   pdf.fileName(), error),
                 MailError);
    EXPECT_EQ(mailCount(), before + 1);
}

TEST_F(MailVersendenTest, LogWindowListsTheMailsOldestFirst) {
    Table& log = dm().tbl_MailSent;
    // The later mail is inserted first, so insertion order would give the wrong result and the
    // window has to sort by time.
    for (const auto& [when, to] : {std::pair{"2026-05-17T10:00:00", "b@example.org"},
                                   std::pair{"2026-05-16T09:00:00", "a@example.org"}}) {
        log.insert();
        log.setValue(QStringLiteral("Gesendet"), QDateTime::fromString(QLatin1String(when), Qt::ISODate));
        log.setValue(QStringLiteral("An"), QLatin1String(to));
        log.post();
    }
    Tfrm_MailsSent window(dm());
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Gesendete Mails"));
    EXPECT_EQ(window.grd_Mails->displayText(0, QStringLiteral("An")), QStringLiteral("a@example.org"));
    EXPECT_EQ(window.grd_Mails->displayText(1, QStringLiteral("An")), QStringLiteral("b@example.org"));
    EXPECT_EQ(window.grd_Mails->editTriggers(), QAbstractItemView::NoEditTriggers);
}

TEST_F(MailVersendenTest, LogWindowShowsTheWholeTimeOfSendingBesideLongTexts) {
    Table& log = dm().tbl_MailSent;
    log.insert();
    log.setValue(QStringLiteral("Gesendet"), QDateTime(QDate(2026, 5, 17), QTime(10, 0, 0)));
    log.setValue(QStringLiteral("An"), QStringLiteral("vorstand@trachtenverein-edelweiss-farchant.de"));
    log.setValue(QStringLiteral("Betreff"), QString(50, QLatin1Char('B')));
    // Long values in the neighbouring columns compete for width, which is when the time column
    // could be squeezed.
    log.setValue(QStringLiteral("Text"), QString(100, QLatin1Char('T')));
    log.setValue(QStringLiteral("Datei"), QString(50, QLatin1Char('D')));
    log.post();
    Tfrm_MailsSent window(dm());
    window.show();
    const QString shown = window.grd_Mails->displayText(0, QStringLiteral("Gesendet"));
    EXPECT_EQ(shown, QStringLiteral("17.05.2026 10:00:00"));
    // The text and the cell's margins on either side.
    EXPECT_GE(window.grd_Mails->columnWidth(0), window.grd_Mails->fontMetrics().horizontalAdvance(shown) + 6);
    // With the variable set, a picture of the window is saved into that folder for inspection;
    // unset or empty, nothing is written.
    if (const QString keep = qEnvironmentVariable("KW_REPORT_OUTPUT"); !keep.isEmpty())
        window.grab().save(QDir(keep).filePath(QStringLiteral("mails-sent.png")));
    window.hide();
}

}  // namespace
