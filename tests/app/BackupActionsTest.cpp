/*
 * Triggers the two server actions of BackupActions, once on the plain file database and once on a
 * server database from PgCluster. Message boxes run as a script: answers are queued before an
 * action is triggered, and the recorded boxes are read afterwards. The server test builds an event
 * in a local file, sends that file to the server, then saves the server's data into a second file
 * and opens it to look at its tables.
 */
#include "EventFixture.h"
#include "PgCluster.h"
#include "ProgramFolderFixture.h"
#include "app/BackupActions.h"
#include "data/DatabaseFile.h"
#include "data/u_dm.h"
#include "platform/sql/Database.h"
#include "platform/sql/Engine.h"
#include "platform/sql/Query.h"
#include "ui/Dialogs.h"

#include <QAction>
#include <QWidget>

namespace {

class BackupActionsTest : public ProgramFolderTest {
  protected:
    BackupActionsTest() { Dialogs::startScript(); }
    ~BackupActionsTest() override { Dialogs::stopScript(); }

    // The program on a new server database, with a finished event in the local file beside it.
    void startOnServerWithLocalEvent() {
        // This has to be written before startDataModule(), because the choice between file and
        // server is made from it at the start.
        writeFile(QStringLiteral("kw.ini"),
                  "[Datenbank]\nServer=" + PgCluster::shared().createDatabase().toUtf8() + '\n');
        const DatabaseFile files(path());
        Database local;
        {
            // The inner block ends the query before local is opened again on the finished file.
            Query script(local);
            files.create(local, script);
        }
        local.open(files.path());
        event = EventFixture::build(local, 2, 12);
        local.close();
        startDataModule();
        actions = std::make_unique<BackupActions>(dm(), &window, [] {});
    }

    // Declared before actions, so it is destroyed after them; they are given a pointer to it.
    QWidget window;
    std::unique_ptr<BackupActions> actions;
    EventFixture event;
};

TEST_F(BackupActionsTest, OnTheFileBothServerActionsOnlySayWhatKwIniNeeds) {
    startDataModule();
    // Hides the fixture's member of the same name, which stays null in this test.
    BackupActions actions(dm(), &window, [] {});
    for (QAction* action : {actions.act_ToServer, actions.act_SaveServerData}) {
        SCOPED_TRACE(action->text().toStdString());
        const qsizetype before = Dialogs::records().size();
        action->trigger();
        // Stops here if no box came, because last() needs a record.
        ASSERT_EQ(Dialogs::records().size(), before + 1);
        EXPECT_EQ(Dialogs::records().last().kind, Dialogs::Kind::Information);
        EXPECT_TRUE(Dialogs::records().last().text.contains(
            QStringLiteral("kw.ini im Abschnitt „Datenbank“ zuerst einen Eintrag „Server“")))
            << Dialogs::records().last().text.toStdString();
    }
}

TEST_F(BackupActionsTest, TheLocalDatabaseGoesToTheServerAndComesBackAsAFile) {
    startOnServerWithLocalEvent();
    ASSERT_TRUE(dm().Db.isServer());
    // Answers are used up in the order they are queued: first the file to send, then the
    // confirmation. The count of zero below shows that both were asked for.
    Dialogs::setNextAnswer(DatabaseFile(path()).path());
    Dialogs::setNextAnswer(QMessageBox::Yes);
    actions->act_ToServer->trigger();
    EXPECT_EQ(Dialogs::pendingAnswers(), 0);
    const QString shown = Dialogs::texts().last();
    EXPECT_TRUE(shown.contains(QStringLiteral("wurde auf den Datenbankserver übertragen")))
        << shown.toStdString();
    EXPECT_TRUE(shown.contains(QStringLiteral("Veranstaltung: 1 Zeile\n"))) << shown.toStdString();
    // The data module shows what arrived, without a new start.
    ASSERT_TRUE(dm().tbl_Veranstaltung.locate({QStringLiteral("id")}, {event.eventId}));
    EXPECT_EQ(dm().tbl_Veranstaltung.value(QStringLiteral("Bezeichnung")).toString(),
              QStringLiteral("61. Gaupreisplatteln"));

    const QString target = path(QStringLiteral("Serverdaten.add"));
    Dialogs::setNextAnswer(target);
    actions->act_SaveServerData->trigger();
    EXPECT_TRUE(Dialogs::texts().last().contains(QStringLiteral("Veranstaltung: 1 Zeile\n")))
        << Dialogs::texts().last().toStdString();
    Database saved;
    saved.open(target, Tdm::coreTables());
    EXPECT_TRUE(saved.engine().tables().contains(QStringLiteral("wertung")));
}

}  // namespace
