/*
 * Tests how lists, entry forms and statements are made for clubs, previewed and sent by mail, from
 * the click on a button of the event editor to the mail that a test server receives. A test
 * creates an event, opens the editor on it, queues the answers to the dialogs and only then
 * clicks, because a click returns after the dialogs it opened are closed. The results are read
 * from the files in the test folder, the server's mails, the MailSent table and the recorded
 * messages. The handlers also note which dialogs and files were shown.
 */
#include "EventFixture.h"
#include "MailFixture.h"
#include "ModalAnswer.h"
#include "ReportTestSupport.h"
#include "admin/ClubDocuments.h"
#include "admin/EntryFormRun.h"
#include "admin/u_TextAnzeige.h"
#include "admin/u_Veranstaltung.h"
#include "data/u_dm.h"
#include "mail/u_MailSenden.h"
#include "mail/u_SD_BelegEMail.h"
#include "platform/desktop/TableFileReader.h"
#include "platform/report/widgets/ReportPreview.h"
#include "platform/report/widgets/ReportRunner.h"
#include "reports/JudgeAnalysisWindow.h"
#include "ui/Dialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDirIterator>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QRegularExpression>
#include <QTimer>
#include <QToolButton>

namespace {

// Reads the number from the output of pdfInfo. It is 0 when no such line is found, so a comparison
// of two counts needs a check against 0 as well.
int pageCount(const QString& pdf) {
    static const QRegularExpression pages(QStringLiteral("Pages:\\s+(\\d+)"));
    return pages.match(pdfInfo(pdf)).captured(1).toInt();
}

// Holds the editor under test with its report runner, and collects what the dialogs and the file
// manager would have shown. A test calls openEditor before markClub, click or answerSendDialogs,
// as these work on the editor or on the club list behind it.
class ClubDocumentsTest : public MailTest {
  protected:
    void SetUp() override {
        MailTest::SetUp();
        // The runner works in the test folder, so the report templates of the source tree are
        // copied there before it is made.
        QDir().mkpath(path(QStringLiteral("Report")));
        QDirIterator it(QStringLiteral(KW_SOURCE_DIR "/resources/Report"), {QStringLiteral("*.fr3")});
        while (it.hasNext()) {
            it.next();
            QFile::copy(it.filePath(), path(QStringLiteral("Report/") + it.fileName()));
        }
        storeSettings();
        runner = std::make_unique<ReportRunner>(dm().Db, path(), nullptr);
    }
    void TearDown() override {
        if (frm)
            frm->hide();
        MailTest::TearDown();
    }

    // A new event with three clubs, added out of name order.
    int smallEvent() {
        Table& events = dm().tbl_Veranstaltung;
        events.insert();
        events.setValue(QStringLiteral("Bezeichnung"), QStringLiteral("Gaufest"));
        events.setValue(QStringLiteral("Grundbeitrag"), 20.0);
        events.post();
        // The id is read before anything else is inserted, since the registrations below refer to
        // it.
        const int event = int(events.lastAutoInc());
        // By name the order is Almrausch, Edelweiß, Zugspitzler, so a run in order of entry would
        // be noticed. The slash and the colon may not appear in file names, and one club has no
        // contact.
        for (const auto& [name, contact] :
             {std::pair{"Zugspitzler", "Resi Zahler"}, std::pair{"Almrausch Bergen/Süd", "Sepp Huber"},
              std::pair{"Edelweiß: Farchant", ""}}) {
            Table& clubs = dm().tbl_Verein;
            clubs.insert();
            clubs.setValue(QStringLiteral("Bezeichnung"), QString::fromUtf8(name));
            clubs.setValue(QStringLiteral("Ansprechpartner"), QString::fromUtf8(contact));
            clubs.setValue(QStringLiteral("EMail"), QStringLiteral("vorstand@example.org"));
            clubs.post();
            Table& registrations = dm().tbl_Veranstaltung_Verein;
            registrations.insert();
            registrations.setValue(QStringLiteral("Veranstaltung_id"), event);
            // The club's new id is still the last one of its table here, as the registrations are
            // a table of their own.
            registrations.setValue(QStringLiteral("Verein_id"), clubs.lastAutoInc());
            registrations.post();
        }
        return event;
    }
    Tfrm_Veranstaltung& openEditor(int event) {
        // An event may have been written straight to the database, so the table is read again
        // before the event is looked up in it.
        dm().tbl_Veranstaltung.refresh();
        // EXPECT and not ASSERT, because ASSERT can return only from a function without a result.
        EXPECT_TRUE(dm().tbl_Veranstaltung.locate({QStringLiteral("id")}, {event}));
        frm = std::make_unique<Tfrm_Veranstaltung>(dm());
        frm->setReportRunner(*runner);
        frm->procUpdateButtons(false);
        frm->show();
        // Takes the place of the real file manager, so no window of the desktop opens and the test
        // can check which file was to be shown.
        frm->documents()->showInFileManager = [this](const QString& file) { shownFiles << file; };
        return *frm;
    }
    // Moves the club list to this club, which makes it the one that the buttons for a single club
    // work on. A failed ASSERT leaves only this method, and the test goes on.
    void markClub(int club) { ASSERT_TRUE(dm().qry_VerstVerein.locate({QStringLiteral("id")}, {club})); }
    // The name must be that of an existing button; the result of the search is not checked.
    void click(const char* name) { frm->findChild<QAbstractButton*>(QLatin1String(name))->click(); }
    // Answers the next send dialogs in turn: true sends, false cancels.
    void answerSendDialogs(QList<bool> answers, std::function<void(Tfrm_MailSenden*)> look = {}) {
        // Ends the recursion: once the answers are used up, no further dialog is expected or
        // answered.
        if (answers.isEmpty())
            return;
        answerNext<Tfrm_MailSenden>([this, answers, look](Tfrm_MailSenden* dialog) {
            // Noted before the test's own handler runs, so the list keeps the subject as it was
            // preset even if the handler changes it.
            shownDialogs << dialog->edt_Betreff->text() + QLatin1Char('|') +
                                dialog->lst_Dateien->item(0)->text();
            if (look)
                look(dialog);
            // The next answer is queued before the button is clicked, because the click lets the
            // run go on to the next club and its dialog. With the answers true and false, the
            // first dialog sends, the second cancels and a third would stay unanswered.
            answerSendDialogs(answers.mid(1), look);
            dialog->findChild<QPushButton*>(answers.first() ? "btn_Senden" : "btn_Abbrechen")->click();
        });
    }

    // Declared before the editor, and so destroyed after it: the editor works with this runner.
    std::unique_ptr<ReportRunner> runner;
    std::unique_ptr<Tfrm_Veranstaltung> frm;
    QStringList shownDialogs;
    QStringList shownFiles;
};

TEST_F(ClubDocumentsTest, FileNamesLoseWhatAFolderCannotHold) {
    EXPECT_EQ(ClubDocuments::funcDateiname(QStringLiteral("Startliste A/B\\C:D*E?F\"G<H>I|J ÄÖ.pdf")),
              QStringLiteral("Startliste A_B_C_D_E_F_G_H_I_J ÄÖ.pdf"));
}

TEST_F(ClubDocumentsTest, JudgeAnalysisOpensOnTheWholeEvent) {
    openEditor(smallEvent());
    QString caption;
    // A value that is no scope, so the check below also fails if another window opened.
    int scope = -1;
    closeNextModal([&](QWidget* modal) {
        caption = modal->windowTitle();
        if (auto* window = qobject_cast<JudgeAnalysisWindow*>(modal))
            scope = window->cbx_Umfang->currentData().toInt();
    });
    // The click blocks until the window is closed, which is why the handler is set up before it.
    click("btn_Richteranalyse");
    EXPECT_EQ(caption, QStringLiteral("Richteranalyse"));
    EXPECT_EQ(scope, 0);
}

TEST_F(ClubDocumentsTest, MailingAllClubsGoesInNameOrderAndStopsWhereTheUserCancels) {
    const int before = mailCount();
    openEditor(smallEvent());
    frm->findChild<QCheckBox*>("chk_AlleVereine")->setChecked(true);
    QStringList texts;
    // The first club's mail is sent and the second one cancelled, so the third must never come up.
    // The handler reads the preset fields and then changes the subject, to show that the mail and
    // its log entry take the subject from the dialog.
    answerSendDialogs({true, false}, [&texts](Tfrm_MailSenden* dialog) {
        texts << dialog->edt_An->text() + QLatin1Char('|') + dialog->edt_Name->text() + QLatin1Char('|') +
                     dialog->edt_Von->text() + QLatin1Char('|') + dialog->mem_Text->toPlainText();
        dialog->edt_Betreff->setText(QStringLiteral("Startliste Gaufest – neu"));
    });
    click("sbtn_MailStartliste");

    EXPECT_EQ(shownDialogs,
              QStringList({QStringLiteral("Startliste Gaufest|Startliste Almrausch Bergen_Süd.pdf"),
                           QStringLiteral("Startliste Gaufest|Startliste Edelweiß_ Farchant.pdf")}));
    ASSERT_EQ(texts.size(), 2);
    EXPECT_EQ(texts[0],
              QStringLiteral("vorstand@example.org|Sepp Huber|festleitung@example.org|"
                             "Servus Sepp Huber,\n\n\n   im Anhang die Startliste fürs Gaufest\n\n\n"
                             "Mit Plattlergruß\nDie Festleitung"));
    // Without a contact the name field is empty, which leaves two bars side by side, and the
    // greeting has nothing after the space.
    EXPECT_TRUE(texts[1].contains(QStringLiteral("||festleitung@example.org|Servus ,\n")));
    EXPECT_TRUE(QFile::exists(path(QStringLiteral("Startliste Almrausch Bergen_Süd.pdf"))));
    // The second PDF exists although its mail was cancelled, because the file is made before the
    // dialog that lists it. The third club was never reached.
    EXPECT_TRUE(QFile::exists(path(QStringLiteral("Startliste Edelweiß_ Farchant.pdf"))));
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("Startliste Zugspitzler.pdf"))));
    // One message for one mail sent; cancelling adds none.
    EXPECT_EQ(Dialogs::texts(), QStringList(QStringLiteral("Mail erfolgreich versendet.")));

    ASSERT_EQ(mailCount(), before + 1);
    const QJsonObject mail = server->mails().last();
    EXPECT_EQ(mail["headers"].toObject()["Subject"].toString(), QStringLiteral("Startliste Gaufest – neu"));
    const QJsonArray parts = mail["parts"].toArray();
    // The first part is the text and the second the attachment. The text arrives with the line
    // ends of mail, CR and LF.
    ASSERT_EQ(parts.size(), 2);
    EXPECT_TRUE(
        parts[0].toObject()["text"].toString().startsWith(QStringLiteral("Servus Sepp Huber,\r\n\r\n\r\n")));
    EXPECT_EQ(parts[1].toObject()["filename"].toString(),
              QStringLiteral("Startliste Almrausch Bergen_Süd.pdf"));
    // The log holds one row, with the changed subject; the cancelled mail leaves none.
    EXPECT_EQ(column("select Betreff || '|' || Datei as x from MailSent"),
              QStringLiteral("Startliste Gaufest – neu|Startliste Almrausch Bergen_Süd.pdf"));
}

// The entry forms go to the clubs through the same run, each as the club's own workbook; the
// confirmation of what a club's forms brought goes as a PDF like the other lists.
TEST_F(ClubDocumentsTest, EntryFormsAndTheirConfirmationAreMailedToTheClubs) {
    const int before = mailCount();
    const int event = smallEvent();
    openEditor(event);
    // The list is sorted by name, so row 1, counted from 0, is the club with the colon in its
    // name.
    const int club = dm().qry_VerstVerein.valueAt(1, QStringLiteral("id")).toInt();
    markClub(club);
    answerSendDialogs({true});
    // The answers are taken in the order in which they are queued: first what to do with the
    // forms, then the date.
    Dialogs::setNextAnswer(EntryFormRun::kMailMarkedClub);
    Dialogs::setNextAnswer(QStringLiteral("15.04.2026"));
    click("btn_MeldebogenErstellen");
    EXPECT_EQ(shownDialogs,
              QStringList(QStringLiteral("Meldebogen Gaufest|Meldebogen Edelweiß_ Farchant.xlsx")));
    ASSERT_EQ(mailCount(), before + 1);
    const QJsonArray parts = server->mails().last()["parts"].toArray();
    ASSERT_EQ(parts.size(), 2);
    EXPECT_EQ(parts[1].toObject()["filename"].toString(),
              QStringLiteral("Meldebogen Edelweiß_ Farchant.xlsx"));
    // The colon is replaced in the file name only. Inside the workbook, in its fourth row, the
    // club keeps its real name.
    EXPECT_EQ(TableFileReader::read(path(QStringLiteral("Meldebogen Edelweiß_ Farchant.xlsx"))).rows.value(3),
              (QStringList{QStringLiteral("Verein:"), QStringLiteral("Edelweiß: Farchant")}));

    // Emptied so that the next comparison sees the second run alone. The same club is still
    // marked.
    shownDialogs.clear();
    answerSendDialogs({true});
    click("sbtn_MailMeldungen");
    EXPECT_EQ(shownDialogs,
              QStringList(QStringLiteral("Meldungen Gaufest|Meldungen Edelweiß_ Farchant.pdf")));
    EXPECT_EQ(mailCount(), before + 2);
}

TEST_F(ClubDocumentsTest, CancelOfTheProgressEndsTheRunAfterTheCurrentClub) {
    openEditor(smallEvent());
    frm->findChild<QCheckBox*>("chk_AlleVereine")->setChecked(true);
    QString progressText;
    // The progress is cancelled while the first club's send dialog is open, and that dialog is
    // then still answered with send. The current club is thus completed before the run stops.
    answerSendDialogs({true}, [this, &progressText](Tfrm_MailSenden*) {
        auto* progress = frm->findChild<QProgressDialog*>(QStringLiteral("dlg_MailRun"));
        // In a handler this ASSERT leaves only the handler; the dialog is answered all the same.
        ASSERT_TRUE(progress);
        progressText = progress->labelText();
        progress->cancel();
    });
    click("sbtn_MailGesamtergebnis");
    EXPECT_EQ(progressText, QStringLiteral("Verein 1 von 3: Almrausch Bergen/Süd"));
    EXPECT_EQ(shownDialogs.size(), 1);
    // The second club's file is missing, so the run stopped before making it and not just before
    // mailing it.
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("Gesamtergebnis Edelweiß_ Farchant.pdf"))));
}

TEST_F(ClubDocumentsTest, FeeStatementGoesTwiceWhenTheEventChargesFees) {
    const EventFixture event = EventFixture::build(dm().Db, 2, 12);
    openEditor(event.eventId);
    markClub(event.clubId);
    answerSendDialogs({true});
    click("sbtn_MailBeitraege");
    const QString file = path(QStringLiteral("Beitragsaufstellung GTEV D'Loisachtaler Oberau.pdf"));
    // Counted now, because the second run below writes to the same file name.
    const int twice = pageCount(file);
    // The attachment has the size of the file on disk, so the pages counted here are those that
    // were mailed.
    ASSERT_EQ(server->mails().last()["parts"].toArray()[1].toObject()["size"].toInt(), QFile(file).size());

    // Both basic fees of the event and the fees of its groups are set to 0, so that no charge of
    // any kind is left. The editor's table is then read again, as these statements go past it.
    exec(QStringLiteral("update Veranstaltung set Grundbeitrag=0, Grundbeitrag1=0 where id=%1")
             .arg(event.eventId));
    exec(QStringLiteral("update Gruppe set Gebuehr=0 where Veranstaltung_id=%1").arg(event.eventId));
    dm().tbl_Veranstaltung.refresh();
    answerSendDialogs({true});
    click("sbtn_MailBeitraege");
    const int once = pageCount(file);
    // Without this check two unreadable files would pass, since 0 equals 2 * 0.
    EXPECT_GT(once, 0);
    EXPECT_EQ(twice, 2 * once);
    EXPECT_TRUE(pdfInfo(file).contains(QRegularExpression(QStringLiteral("Keywords:\\s+Gesamtergebnis\\n"))));
}

TEST_F(ClubDocumentsTest, FailuresAreReportedAndTheManualWayOffered) {
    openEditor(smallEvent());
    // The first club by name, whose contact and file name appear in the expected text below.
    dm().qry_VerstVerein.first();

    // The server closes the connection: the exchange's error, nothing logged.
    answerSendDialogs({true},
                      [](Tfrm_MailSenden* dialog) { dialog->edt_An->setText("abbruch@example.org"); });
    click("sbtn_MailStartliste");
    EXPECT_EQ(
        Dialogs::texts().last(),
        QStringLiteral("Fehler beim Mailversand: Exception raised when a connection has close gracefully "
                       "during socket operations."));

    // Settings that cannot work: "Fehler: ", the mail as text and the file in the file manager.
    storeSettings({{"UseTLS", 1}, {"TLSMethod", 0}});
    QString manual;
    // Waits for the window with the mail as text, which follows the send dialog. Both handlers are
    // set up before the click and are told apart by the type of window.
    answerNext<Tfrm_TextAnzeige>([&manual](Tfrm_TextAnzeige* window) {
        manual = window->mem_Text->toPlainText();
        window->close();
    });
    answerSendDialogs({true});
    click("sbtn_MailStartliste");
    EXPECT_EQ(Dialogs::texts().last(),
              QStringLiteral("Fehler: Für eine TLS-Verbindung muss in den Maileinstellungen eine SSL-Option "
                             "gewählt sein."));
    const QString pdf = path(QStringLiteral("Startliste Almrausch Bergen_Süd.pdf"));
    EXPECT_TRUE(
        manual.startsWith(QStringLiteral("vorstand@example.org\n\nSepp Huber\n\nStartliste Gaufest\n\n"
                                         "Servus Sepp Huber,")));
    EXPECT_TRUE(manual.endsWith(pdf));
    // A single entry after two failures: the closed connection did not show a file, the unusable
    // settings did.
    EXPECT_EQ(shownFiles, QStringList(pdf));
    EXPECT_EQ(scalar("select count(*) from MailSent").toInt(), 0);
}

TEST_F(ClubDocumentsTest, SubjectOfTheSettingsPresetsTheSendDialogWhenSet) {
    openEditor(smallEvent());
    dm().qry_VerstVerein.first();
    for (const auto& [stored, shown] : {std::pair{"", "Startliste Gaufest"},
                                        std::pair{"Unterlagen vom Gaufest", "Unterlagen vom Gaufest"}}) {
        // The settings change while the editor stays open, so each click has to read them again to
        // preset the right subject.
        storeSettings({{"Subject", QString::fromUtf8(stored)}});
        // Cancelling is enough here, as the subject is noted when the dialog opens.
        answerSendDialogs({false});
        click("sbtn_MailStartliste");
        ASSERT_FALSE(shownDialogs.isEmpty());
        // The part before the first bar is the subject; the file name follows it.
        EXPECT_EQ(shownDialogs.last().section(QLatin1Char('|'), 0, 0), QString::fromUtf8(shown));
    }
    const Tfrm_SD_BelegEMail settings(dm());
    EXPECT_TRUE(settings.findChild<QLineEdit*>("edt_Subject")->toolTip().contains("„Mail senden“"));
}

TEST_F(ClubDocumentsTest, MailSentButNotLoggedIsNotOfferedForSendingByHand) {
    openEditor(smallEvent());
    dm().qry_VerstVerein.first();
    // The trigger refuses every new row in MailSent, so the mail goes out and only the logging
    // fails.
    exec(
        "create trigger MailSentGesperrt before insert on MailSent "
        "begin select raise(abort, 'Protokoll gesperrt'); end");
    bool manualOffered = false;
    // A timer looks for the text window, because it is not expected to come. If it did, it would
    // block the click until closed, so the timer notes it and closes it.
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&manualOffered] {
        if (auto* manual = qobject_cast<Tfrm_TextAnzeige*>(QApplication::activeModalWidget())) {
            manualOffered = true;
            manual->close();
        }
    });
    watch.start(10);
    const int before = mailCount();
    answerSendDialogs({true});
    click("sbtn_MailStartliste");
    // The server did receive the mail. Offering to send it by hand would therefore bring it to the
    // club twice.
    EXPECT_EQ(mailCount(), before + 1);
    // With no message at all, value gives an empty text instead of reading outside the list, and
    // the check below fails with it.
    const QString told = Dialogs::texts().value(Dialogs::texts().size() - 1);
    EXPECT_TRUE(
        told.startsWith(QStringLiteral("Die Mail wurde versendet. Nur ihr Eintrag in „Gesendete "
                                       "Mails“ konnte nicht gespeichert werden: ")))
        << told.toStdString();
    // The reason given by the database must be part of the message.
    EXPECT_TRUE(told.contains(QStringLiteral("Protokoll gesperrt"))) << told.toStdString();
    EXPECT_FALSE(manualOffered);
    EXPECT_TRUE(shownFiles.isEmpty());
}

TEST_F(ClubDocumentsTest, PreviewsUseTheirTemplates) {
    const EventFixture event = EventFixture::build(dm().Db, 1, 6);
    exec(QStringLiteral("update Veranstaltung set Locked=1 where id=%1")
             .arg(event.eventId));  // still printable
    openEditor(event.eventId);
    // A button, the marked club, and the template and outline that its preview must use. The first
    // two rows press the same button: the club without participants gets a different template from
    // the one with them.
    struct Row {
        const char* button;
        int club;
        const char* file;
        bool outline;
    } rows[] = {{"btn_Beitragsaufstellung", event.idleClubId, "Beiträge_VereinNicht.fr3", false},
                {"btn_Beitragsaufstellung", event.clubId, "Beiträge_Verein.fr3", false},
                {"btn_StarterListen", event.clubId, "StartlisteVereine.fr3", true},
                {"btn_GemeldeteTeilnehmer", event.clubId, "Meldeliste_Verein.fr3", true},
                {"btn_Meldungen", event.clubId, "Meldungen_Verein.fr3", false}};
    for (const Row& r : rows) {
        // Names the template in any failure of this round, as the checks are shared by all rows.
        SCOPED_TRACE(r.file);
        markClub(r.club);
        QString shown;
        answerNext<ReportPreview>([this, &shown](ReportPreview* preview) {
            // The template is noted while the preview is open, and the preview is then closed so
            // that the click can return.
            shown = QFileInfo(runner->fileName()).fileName();
            preview->close();
        });
        click(r.button);
        EXPECT_EQ(shown, QString::fromUtf8(r.file));
        EXPECT_EQ(runner->outlineVisible(), r.outline);
        // The prepared pages stay in the runner after the preview is closed; an empty report would
        // pass the checks on template and outline.
        EXPECT_FALSE(runner->prepared().pages.empty());
    }
    EXPECT_EQ(runner->outlineWidth(), 250);
    // None of the previews may raise a message, although the event is locked.
    EXPECT_TRUE(Dialogs::texts().isEmpty());
}

}  // namespace
