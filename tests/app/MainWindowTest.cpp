/*
 * Runs the real main window on a database in a program folder and checks both what it shows and
 * what it leaves in the tables. A test usually calls start(), fills the tables by SQL with
 * fiveGroups(), and then calls the window's own methods or sends clicks and keys. Answers for
 * dialogs must be queued before the call that asks for them, and the recorded boxes are compared
 * afterwards. The data module outlives the window, so a test can restart the window alone. The
 * last two tests build a whole Program instead, to cover its start with a failing and a working
 * database.
 */
#include "CompetitionBuilder.h"
#include "ModalAnswer.h"
#include "ProgramFolderFixture.h"
#include "app/Program.h"
#include "app/u_Main.h"
#include "data/u_dm.h"
#include "scoreboard/u_TurnierDisplay.h"
#include "ui/DataGrid.h"
#include "ui/Dialogs.h"
#include "ui/PanelList.h"
#include "ui/Themes.h"

#include <sqlite3.h>
#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QSettings>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>
#include <QToolButton>

namespace {

// The window exists only after start(). Until then frm(), and with it button(), child() and
// openEvent(), would dereference a null pointer.
class MainWindowTest : public ProgramFolderTest {
  protected:
    // Test mode moves the standard paths of Qt to separate test folders, so the cache file written
    // by a failed copy stays out of the user's own folders.
    MainWindowTest() {
        QStandardPaths::setTestModeEnabled(true);
        Dialogs::startScript();
    }
    // hide() sends no close event, so the work done at closing, such as writing kw.ini and
    // emptying temp, runs only where a test asks for it with close(). The window is destroyed
    // while the script is still on, so that a box shown during its destruction would not wait for
    // a user.
    ~MainWindowTest() override {
        if (m_frm)
            m_frm->hide();
        m_frm.reset();
        Dialogs::stopScript();
    }

    // The data module has to be started first, because the window is built on a reference to it.
    Tfrm_Main& start() {
        startDataModule();
        m_frm = std::make_unique<Tfrm_Main>(dm());
        m_frm->show();
        return *m_frm;
    }
    Tfrm_Main& frm() { return *m_frm; }
    // Replaces the window but keeps the data module. close() lets the old window store its
    // settings, and reset() destroys it before the new one is built, so the two never exist side
    // by side. The new window is not shown yet, which lets a test prepare something before show().
    void restart() {
        m_frm->close();
        m_frm.reset();
        m_frm = std::make_unique<Tfrm_Main>(dm());
    }
    // exec() writes past the open tables, so rows added or changed that way appear in them only
    // after a refresh.
    void refresh() {
        dm().tbl_Verein.refresh();
        dm().tbl_VereinVeranstalter.refresh();
        dm().tbl_Veranstaltung.refresh();
    }
    // The event must be the current record, since procOpenEvent() takes no id. A failed ASSERT in
    // here leaves only this helper; the calling test goes on.
    void openEvent(int id) {
        ASSERT_TRUE(dm().tbl_Veranstaltung.locate({"id"}, {id}));
        frm().procOpenEvent();
        ASSERT_TRUE(frm().eventOpen());
    }
    // The result is null if no button has this object name; callers use it without a check, so a
    // renamed button crashes the test.
    QToolButton* button(const char* name) { return frm().findChild<QToolButton*>(QLatin1String(name)); }
    template <class T>
    T* child(const char* name) {
        return frm().findChild<T*>(QLatin1String(name));
    }
    // An event with five groups in the order A..E, the third without gender and fee.
    void fiveGroups() {
        // The keys cross over: event 1 belongs to Verein 2 and event 2 to Verein 1. Mixing up the
        // two ids therefore gives a visibly wrong result.
        exec(
            "insert into Verein (id, Ort, Bezeichnung) values (1, 'Ruhpolding', 'GTEV'), (2, 'Inzell', "
            "NULL)");
        exec(
            "insert into Veranstaltung (id, Bezeichnung, Datum, Verein_id, Locked) values "
            "(1, 'Gaupreisplatteln', '2026-06-14', 2, 1), (2, 'Herbst', '2025-10-03', 1, 0)");
        // All five groups belong to event 1, event 2 has none. Sort runs from 0 to 4 in step with
        // the ids 11 to 15, and the nulls are spread over different columns so that a copy can be
        // checked for each of them.
        exec(
            "insert into Gruppe (id, Bezeichnung, Plattler, Veranstaltung_id, Sort, Geschlecht, Durchgaenge, "
            "Gebuehr) "
            "values (11, 'A', 'erste', 1, 0, 1, 1, 5), (12, 'B', NULL, 1, 1, 2, 2, 5), "
            "(13, 'C', 'dritte', 1, 2, NULL, 1, NULL), (14, 'D', NULL, 1, 3, 0, NULL, 8), "
            "(15, 'E', NULL, 1, 4, 1, 1, 8)");
        refresh();
    }
    // Gives the names in one string joined by commas, such as "A,B,C,D,E". The id decides between
    // equal Sort values, so the string stays the same from run to run.
    QString groupOrder(int event) {
        return column(
            QStringLiteral("select Bezeichnung as x from Gruppe where Veranstaltung_id=%1 order by Sort, id")
                .arg(event));
    }

  private:
    std::unique_ptr<Tfrm_Main> m_frm;
};

TEST_F(MainWindowTest, FirstStartWithoutSettingsUsesWedgewoodLightAndWritesItAtTheEnd) {
    ASSERT_FALSE(QFile::exists(path("kw.ini")));
    start();
    EXPECT_EQ(frm().sStyle, QStringLiteral("Wedgewood Light"));
    EXPECT_EQ(Themes::current(), QStringLiteral("Wedgewood Light"));
    QStringList items, checked;
    for (QAction* a : frm().styleMenu()->actions()) {
        items << a->text();
        if (a->isChecked())
            checked << a->text();
    }
    EXPECT_EQ(items, Themes::names());
    EXPECT_EQ(checked, QStringList{"Wedgewood Light"});
    EXPECT_EQ(frm().windowTitle(), QStringLiteral("Kranzlwett"));
    frm().close();
    EXPECT_TRUE(readFile("kw.ini").contains("[Style]"));
    EXPECT_TRUE(readFile("kw.ini").contains("Last=Wedgewood Light"));
}

TEST_F(MainWindowTest, ChosenThemeIsMarkedAndBackAfterARestart) {
    start();
    QAction* amakrits = nullptr;
    for (QAction* a : frm().styleMenu()->actions())
        if (a->text() == QLatin1String("Amakrits"))
            amakrits = a;
    ASSERT_TRUE(amakrits);
    // The click handler must take the name without the mark, as the comparison of sStyle below
    // shows.
    amakrits->setText("&Amakrits");  // as a menu with accelerator marks shows it
    frm().mnu_StyleClick(amakrits);
    EXPECT_EQ(frm().sStyle, QStringLiteral("Amakrits"));
    int marks = 0;
    for (QAction* a : frm().styleMenu()->actions()) marks += a->isChecked() ? 1 : 0;
    EXPECT_EQ(marks, 1);
    EXPECT_TRUE(amakrits->isChecked());
    // Moves the window away from where it opened, so a stored default place could not pass for the
    // right one.
    const QRect where = frm().geometry().translated(7, 5);
    frm().setGeometry(where);
    restart();
    EXPECT_EQ(frm().sStyle, QStringLiteral("Amakrits"));
    EXPECT_EQ(Themes::current(), QStringLiteral("Amakrits"));
    dm().bMonitorCreated = true;  // showing the main window clears it
    frm().show();
    EXPECT_FALSE(dm().bMonitorCreated);
    // The main window keeps its place directly under the organisation.
    const QString stored = QStringLiteral("%1,%2,%3,%4")
                               .arg(where.left())
                               .arg(where.top())
                               .arg(where.left() + where.width())
                               .arg(where.top() + where.height());
    // The last two numbers are left plus width and top plus height. They are one more than
    // QRect::right() and bottom() give: a window at left 100 with width 900 is stored with 1000,
    // while right() returns 999.
    EXPECT_EQ(QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Oxlund"))
                  .value("NormPos")
                  .toString(),
              stored);
}

TEST_F(MainWindowTest, UnknownThemeInTheSettingsIsReportedAndTheCurrentOneStays) {
    writeFile("kw.ini", "[Style]\r\nLast=Verschollen\r\n");
    // Themes keeps its current theme outside the window. Setting one that differs from the
    // first-start default shows that the unknown name leaves the current theme alone instead of
    // falling back to Wedgewood Light.
    Themes::apply("Amakrits");
    start();
    EXPECT_EQ(frm().sStyle, QStringLiteral("Amakrits"));
    ASSERT_EQ(Dialogs::records().size(), 1);
    EXPECT_EQ(Dialogs::records()[0].kind, Dialogs::Kind::Error);
}

TEST_F(MainWindowTest, FilesInTempAreGoneAfterTheEndButFoldersStay) {
    writeFile("temp/chart.png", "x");
    // Directory listings in Qt leave out names with a leading dot on Unix unless hidden files are
    // asked for, so this file needs its own check.
    writeFile("temp/.hidden", "x");
    writeFile("temp/keep/inner.pdf", "x");
    start();
    frm().close();
    EXPECT_FALSE(QFile::exists(path("temp/chart.png")));
    EXPECT_FALSE(QFile::exists(path("temp/.hidden")));
    EXPECT_TRUE(QFile::exists(path("temp/keep/inner.pdf")));
}

TEST_F(MainWindowTest, OpeningWithoutEventsIsRefused) {
    start();
    frm().procOpenEvent();
    EXPECT_FALSE(frm().eventOpen());
    EXPECT_EQ(Dialogs::texts(), QStringList{"Bitte zuerst eine Veranstaltung erstellen."});
    EXPECT_EQ(Dialogs::records()[0].kind, Dialogs::Kind::Information);
}

TEST_F(MainWindowTest, OpenAndBack) {
    start();
    fiveGroups();
    openEvent(1);
    EXPECT_EQ(frm().windowTitle(), QStringLiteral("Gaupreisplatteln"));
    EXPECT_TRUE(button("sbtn_Back")->isVisible());
    for (const char* hidden : {"sbtn_NewEvent", "sbtn_Open", "sbtn_Lock"})
        EXPECT_FALSE(button(hidden)->isVisible()) << hidden;
    EXPECT_TRUE(child<PanelList>("lst_Gruppe")->isVisible());
    // Opening also moves the organiser table to the event's own Verein, which is 2 for event 1.
    EXPECT_EQ(dm().tbl_VereinVeranstalter.value("id").toInt(), 2);
    // The event is locked: the seven buttons that change it are off, the others stay.
    for (const char* off : {"sbtn_GroupUp", "sbtn_GroupDown", "sbtn_NewGroup", "sbtn_NewParticipant",
                            "sbtn_RemoveParticipant", "sbtn_StartNumbers", "sbtn_ParticipantFromList"})
        EXPECT_FALSE(button(off)->isEnabled()) << off;
    for (const char* on :
         {"sbtn_PrintStartList", "sbtn_ScoreEntry", "sbtn_TieBreak", "sbtn_Chart", "sbtn_Scoreboard"})
        EXPECT_TRUE(button(on)->isEnabled()) << on;

    frm().procBack();
    EXPECT_FALSE(frm().eventOpen());
    EXPECT_EQ(frm().windowTitle(), QStringLiteral("Kranzlwett"));
    EXPECT_FALSE(button("sbtn_Back")->isVisible());
    EXPECT_TRUE(button("sbtn_Open")->isVisible());
    EXPECT_FALSE(child<PanelList>("lst_Gruppe")->isVisible());
    // Event 2 is not locked, so the buttons switched off for event 1 have to come back on.
    openEvent(2);
    EXPECT_TRUE(button("sbtn_NewGroup")->isEnabled());
}

TEST_F(MainWindowTest, ToolBarHasFifteenButtonsWithTheirHintsInOrder) {
    start();
    QStringList hints;
    // The buttons come in the order they were added to the bar as children. The list below
    // therefore fixes that order and not the positions on the screen.
    for (QToolButton* b :
         child<QWidget>("pnl_ToolBar")->findChildren<QToolButton*>(Qt::FindDirectChildrenOnly))
        hints << b->toolTip();
    EXPECT_EQ(hints,
              QStringList({"Gruppe erstellen", "Teilnehmer erfassen Strg+T", "Teilnehmer aus Liste holen F3",
                           "Teilnehmer entfernen", "Startnummern vergeben", "Startliste drucken",
                           "Listen für Preisrichter", "Wertungen eingeben", "Rittern durchführen",
                           "Ergebnisliste der Gruppe", "Gesamtergebnis drucken", "Sonder-Liste ausdrucken",
                           "Richter-Wertungen drucken", "Diagramm Richterwertungen", "Anzeigetafel"}));
}

TEST_F(MainWindowTest, LockButtonTogglesAndAlwaysDescribesTheCurrentEvent) {
    start();
    fiveGroups();
    QToolButton* lock = button("sbtn_Lock");
    // Moving the record alone has to change the hint; nothing is clicked yet.
    ASSERT_TRUE(dm().tbl_Veranstaltung.locate({"id"}, {1}));
    EXPECT_EQ(lock->toolTip(), QStringLiteral("Veranstaltung entsperren"));
    ASSERT_TRUE(dm().tbl_Veranstaltung.locate({"id"}, {2}));
    EXPECT_EQ(lock->toolTip(), QStringLiteral("Veranstaltung für Änderungen sperren"));
    lock->click();
    EXPECT_EQ(scalar("select Locked from Veranstaltung where id=2").toInt(), 1);
    EXPECT_EQ(lock->toolTip(), QStringLiteral("Veranstaltung entsperren"));
    // recNo() counts from zero and serves directly as the row of the grid.
    EXPECT_TRUE(child<DataGrid>("grd_Veranstaltung")->rowStyle(dm().tbl_Veranstaltung.recNo()).bold);
    lock->click();
    EXPECT_EQ(scalar("select Locked from Veranstaltung where id=2").toInt(), 0);
    EXPECT_EQ(lock->toolTip(), QStringLiteral("Veranstaltung für Änderungen sperren"));
}

TEST_F(MainWindowTest, RefusedLockIsShownInGermanAndTheWindowGoesOn) {
    start();
    fiveGroups();
    ASSERT_TRUE(dm().tbl_Veranstaltung.locate({"id"}, {2}));
    // Another program holds the write lock; the data module does not wait for it.
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(dm().Db.path()).constData(), &other), SQLITE_OK);
    // An immediate transaction takes the write lock at once, without having written anything.
    ASSERT_EQ(sqlite3_exec(other, "begin immediate", nullptr, nullptr, nullptr), SQLITE_OK);
    // With a timeout of zero SQLite reports the lock straight away. Waiting would be pointless
    // here, since the lock is given up further down in this same thread.
    sqlite3_busy_timeout(dm().Db.handle(), 0);
    QToolButton* lock = button("sbtn_Lock");
    lock->click();
    ASSERT_EQ(Dialogs::records().size(), 1);
    EXPECT_EQ(Dialogs::records()[0].kind, Dialogs::Kind::Error);
    EXPECT_TRUE(Dialogs::texts()[0].startsWith(QStringLiteral(
        "Die Datenbank ist gerade von einem anderen Programm gesperrt. Bitte später noch einmal versuchen.")))
        << Dialogs::texts()[0].toStdString();
    // The refused edit has to be cancelled. A table left in the edit state could write the change
    // when the record is moved.
    EXPECT_EQ(dm().tbl_Veranstaltung.state(), Cursor::State::Browse);
    EXPECT_EQ(lock->toolTip(), QStringLiteral("Veranstaltung für Änderungen sperren"));
    // The lock must be released before the second click, which is expected to write.
    sqlite3_exec(other, "rollback", nullptr, nullptr, nullptr);
    sqlite3_close(other);

    // Moving to another event writes nothing of the refused change; the button works again.
    ASSERT_TRUE(dm().tbl_Veranstaltung.locate({"id"}, {1}));
    EXPECT_EQ(scalar("select Locked from Veranstaltung where id=2").toInt(), 0);
    ASSERT_TRUE(dm().tbl_Veranstaltung.locate({"id"}, {2}));
    lock->click();
    EXPECT_EQ(scalar("select Locked from Veranstaltung where id=2").toInt(), 1);
    EXPECT_EQ(Dialogs::records().size(), 1);
}

TEST_F(MainWindowTest, CopyOfALockedEventIsUnlockedWithItsGroupsInOrder) {
    start();
    fiveGroups();
    // One judge link and one participant give the copy something to leave behind; both counts must
    // still be 1 at the end.
    exec("insert into Gruppe_Richter (Gruppe_id, Richter_id) values (11, 1)");
    exec("insert into Teilnehmer (Person_id, Gruppe_id) values (1, 11)");
    exec("update Veranstaltung set MarkMin=5, MarkMax=9.5 where id=1");
    ASSERT_TRUE(dm().tbl_Veranstaltung.locate({"id"}, {1}));
    Dialogs::setNextAnswer(QStringLiteral("Gaupreisplatteln 2027"));
    frm().procCopyEvent();
    EXPECT_EQ(Dialogs::records()[0].caption, QStringLiteral("Abfrage"));
    EXPECT_EQ(Dialogs::records()[0].text, QStringLiteral("Neue Bezeichnung"));

    // The copy gets the highest id, here 3 after events 1 and 2, and becomes the current record.
    const int copy = scalar("select max(id) from Veranstaltung").toInt();
    EXPECT_EQ(dm().tbl_Veranstaltung.value("id").toInt(), copy);
    EXPECT_EQ(dm().tbl_Veranstaltung.value("Bezeichnung").toString(),
              QStringLiteral("Gaupreisplatteln 2027"));
    EXPECT_FALSE(dm().tbl_Veranstaltung.value("Locked").toBool());
    EXPECT_EQ(dm().tbl_Veranstaltung.value("Datum").toDate(), QDate(2026, 6, 14));
    EXPECT_EQ(dm().tbl_Veranstaltung.value("Verein_id").toInt(), 2);
    EXPECT_EQ(dm().tbl_Veranstaltung.value("MarkMin").toDouble(), 5.0);
    EXPECT_EQ(dm().tbl_Veranstaltung.value("MarkMax").toDouble(), 9.5);
    EXPECT_EQ(groupOrder(copy), QStringLiteral("A,B,C,D,E"));
    // Packs gender, fee, Plattler and rounds of a group into one text. Group C shows the special
    // case: its null gender arrives as -1, while its null fee stays null, which gives
    // "-1/null/dritte/1". The fee 5 reads as 5.0 because it comes back as a real number.
    EXPECT_EQ(column(QStringLiteral(
                         "select COALESCE(Geschlecht, 'null') || '/' || COALESCE(Gebuehr, 'null') || '/' || "
                         "COALESCE(Plattler, 'null') || '/' || COALESCE(Durchgaenge, 'null') as x "
                         "from Gruppe where Veranstaltung_id=%1 order by Sort")
                         .arg(copy)),
              QStringLiteral("1/5.0/erste/1,2/5.0/null/2,-1/null/dritte/1,0/8.0/null/null,1/8.0/null/1"));
    // Only the event and its groups are copied.
    EXPECT_EQ(scalar("select count(*) from Gruppe_Richter").toInt(), 1);
    EXPECT_EQ(scalar("select count(*) from Teilnehmer").toInt(), 1);
    // The group table follows the current event. The database now holds ten groups, five for each
    // of the two, and only those of the copy are counted here.
    EXPECT_EQ(dm().tbl_Gruppe.recordCount(), 5);
    EXPECT_EQ(scalar("select Locked from Veranstaltung where id=1").toInt(), 1);
}

TEST_F(MainWindowTest, CancelledCopyChangesNothing) {
    start();
    fiveGroups();
    frm().procCopyEvent();  // no answer: cancelled
    EXPECT_EQ(scalar("select count(*) from Veranstaltung").toInt(), 2);
}

TEST_F(MainWindowTest, FailedGroupCopyKeepsTheEventAndWritesTheStatements) {
    start();
    fiveGroups();
    // A file left by an earlier run would otherwise satisfy the checks below.
    QFile::remove(Tfrm_Main::failedCopyFile());
    // The third group cannot be written.
    exec(
        "create temp trigger refuse before insert on Gruppe when new.Bezeichnung='C' "
        "begin select raise(abort, 'nein'); end");
    ASSERT_TRUE(dm().tbl_Veranstaltung.locate({"id"}, {1}));
    Dialogs::setNextAnswer(QStringLiteral("Kopie"));
    frm().procCopyEvent();
    EXPECT_EQ(Dialogs::texts().last(), QStringLiteral("Fehler beim Gruppen kopieren."));
    EXPECT_EQ(Dialogs::records().last().kind, Dialogs::Kind::Message);
    // The new event itself is kept, unlike its groups, so they can still be added to it with the
    // statements from the file.
    EXPECT_EQ(scalar("select count(*) from Veranstaltung where Bezeichnung='Kopie' and Locked=0").toInt(), 1);
    EXPECT_EQ(scalar("select count(*) from Gruppe").toInt(), 5);  // none half copied
    EXPECT_TRUE(Tfrm_Main::failedCopyFile().startsWith(
        QStandardPaths::writableLocation(QStandardPaths::CacheLocation)));
    QFile file(Tfrm_Main::failedCopyFile());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    // The statements carry the id 3 of the new event. Jahrgang and Notiz are NULL because
    // fiveGroups() does not fill them.
    EXPECT_TRUE(
        text.contains("insert into Gruppe (Bezeichnung,Plattler,Jahrgang,Sort,Geschlecht,Durchgaenge,"
                      "Gebuehr,Veranstaltung_id,Notiz) values ('A','erste',NULL,0,1,1,5,3,NULL);"))
        << text.toStdString();
    EXPECT_TRUE(text.contains("('C','dritte',NULL,2,-1,1,NULL,3,NULL);")) << text.toStdString();
    // All five groups are in the file, also A and B, whose inserts had gone through before the
    // failure.
    EXPECT_EQ(text.count("insert into Gruppe"), 5);
}

TEST_F(MainWindowTest, MovingGroups) {
    start();
    fiveGroups();
    openEvent(1);
    Table& groups = dm().tbl_Gruppe;
    // Opening the event leaves its first group current, so there is nothing above to swap with.
    frm().procGroupUp();  // the first one up
    EXPECT_EQ(groupOrder(1), QStringLiteral("A,B,C,D,E"));
    groups.last();
    frm().procGroupDown();  // the last one down
    EXPECT_EQ(groupOrder(1), QStringLiteral("A,B,C,D,E"));

    // Positions count from zero, so 2 is the third group. C and B trade places, but the record
    // position remains 2, where B now stands.
    groups.moveTo(2);  // C
    frm().procGroupUp();
    EXPECT_EQ(groupOrder(1), QStringLiteral("A,C,B,D,E"));
    EXPECT_EQ(groups.recNo(), 2);  // the highlighted place stays
    EXPECT_EQ(groups.value("Bezeichnung").toString(), QStringLiteral("B"));
    // Now B is the current group and moves up past C, which restores the first order.
    frm().procGroupUp();  // a second click swaps the same two again
    EXPECT_EQ(groupOrder(1), QStringLiteral("A,B,C,D,E"));

    // Position 3 is D, which trades places with E below it.
    groups.moveTo(3);
    frm().procGroupDown();
    EXPECT_EQ(groupOrder(1), QStringLiteral("A,B,C,E,D"));
    EXPECT_EQ(groups.recNo(), 3);
}

TEST_F(MainWindowTest, DeletingGroups) {
    start();
    fiveGroups();
    exec("insert into Richter (id, Nachname) values (7, 'Richter')");
    // Judge 7 is linked to B and to C. Deleting B must remove only the link of group 12, and the
    // judge himself has to stay.
    exec("insert into Gruppe_Richter (Gruppe_id, Richter_id) values (12, 7), (13, 7)");
    exec("insert into Teilnehmer (Person_id, Gruppe_id, Abgesagt) values (1, 11, 1)");
    openEvent(1);
    Table& groups = dm().tbl_Gruppe;

    Dialogs::setNextAnswer(QMessageBox::Yes);
    // The question comes first and the participants are checked only after Yes, hence two boxes. A
    // withdrawn participant blocks the deletion like any other.
    frm().procDeleteGroup();  // A holds a withdrawn participant only
    EXPECT_EQ(Dialogs::texts(), QStringList({"Gruppe A wirklich löschen?",
                                             "Bitte zuerst die Teilnehmer aus der Gruppe entfernen."}));
    EXPECT_EQ(groupOrder(1), QStringLiteral("A,B,C,D,E"));

    // From here on B is the current group; it has a judge but no participants.
    groups.moveTo(1);
    Dialogs::setNextAnswer(QMessageBox::No);
    frm().procDeleteGroup();
    EXPECT_EQ(groupOrder(1), QStringLiteral("A,B,C,D,E"));

    Dialogs::setNextAnswer(QMessageBox::Yes);
    frm().procDeleteGroup();
    EXPECT_EQ(groupOrder(1), QStringLiteral("A,C,D,E"));
    EXPECT_EQ(column("select Gruppe_id as x from Gruppe_Richter"), QStringLiteral("13"));
    EXPECT_EQ(scalar("select count(*) from Richter").toInt(), 1);
    EXPECT_EQ(groups.recordCount(), 4);
}

TEST_F(MainWindowTest, ParticipantListOfTheSelectedGroup) {
    start();
    fiveGroups();
    exec(
        "insert into Person (id, Nachname, Vorname, Geschlecht, Verein_id) values "
        "(1, 'Huber', 'Sepp', 1, 1), (2, 'Maier', 'Resi', 2, 2), (3, 'Gruber', 'Toni', 1, 1)");
    // The start numbers run against the names: Huber has 2, Maier 1 and Gruber 3. The rows below
    // come as Gruber, Huber, Maier, so the list is sorted by name and not by number.
    exec(
        "insert into Teilnehmer (Person_id, Gruppe_id, Nr, Platz, Wertung, WertungAlle, Abgesagt) values "
        "(1, 11, 2, 1, 28.5, 57, 0), (2, 11, 1, 2, 27, 54.25, 0), (3, 11, 3, NULL, NULL, NULL, 1), "
        "(1, 12, 1, NULL, NULL, NULL, 0)");
    openEvent(1);
    DataGrid* grid = child<DataGrid>("grd_Teilnehmer");
    QStringList titles;
    for (int c = 0; c < grid->model()->columnCount(); ++c)
        titles << grid->model()->headerData(c, Qt::Horizontal).toString();
    EXPECT_EQ(titles, QStringList({"Nr", "Nachname", "Vorname", "G.", "Verein", "Wertung", "Alle", "Rittern",
                                   "Platz"}));
    ASSERT_EQ(grid->model()->rowCount(), 3);
    EXPECT_EQ(grid->displayText(0, "Nachname"), QStringLiteral("Gruber"));
    // Gruber is the one with Abgesagt set to 1.
    EXPECT_TRUE(grid->rowStyle(0).struckOut);
    EXPECT_FALSE(grid->rowStyle(1).struckOut);
    EXPECT_EQ(grid->displayText(1, "Wertung"), QStringLiteral("28,5"));
    // 54.25 is exact in binary, so rounding half to even would show 54,2. The list rounds the half
    // up to 54,3.
    EXPECT_EQ(grid->displayText(2, "Alle"), QStringLiteral("54,3"));
    // The cell is found by the column's name, not by its title, which is "G." here.
    EXPECT_EQ(grid->displayText(2, "Geschlecht"), QStringLiteral("w"));
    EXPECT_EQ(grid->displayText(2, "Verein"), QStringLiteral("Inzell"));

    // Moves on from group A with three participants to group B with one.
    dm().tbl_Gruppe.next();  // selecting another group reloads the list
    EXPECT_EQ(grid->model()->rowCount(), 1);
}

// Under the participants the group's state: not scored, provisional with the reason, or final.
TEST_F(MainWindowTest, GroupDisplaySaysWhetherTheResultIsFinal) {
    start();
    fiveGroups();
    CompetitionBuilder build(dm().Db);
    const int huber = build.dancer(11, 1, QStringLiteral("Huber"), QStringLiteral("Sepp"), 1);
    const int maier = build.dancer(11, 2, QStringLiteral("Maier"), QStringLiteral("Resi"), 2);
    const int kofler = build.judge(QStringLiteral("Kofler"), QStringLiteral("Alois"));
    const int brandl = build.judge(QStringLiteral("Brandl"), QStringLiteral("Vroni"));
    build.groupJudge(11, kofler, 1);
    build.groupJudge(11, brandl, 2);
    openEvent(1);
    auto* state = child<QLabel>("lbl_GroupState");
    EXPECT_EQ(state->text(), QStringLiteral("noch nicht gewertet"));

    build.mark(kofler, huber, 1, 8.0);
    build.mark(kofler, maier, 1, 7.5);  // the second judge's list is skipped
    // The builder writes marks straight to the database. The group has to be evaluated first and
    // the display updated after that, since the label shows the outcome of the evaluation.
    dm().procAuswertung(11);
    frm().UpdateGruppe();
    // Judge 2 has given no mark in round 1 to either dancer. The two gaps are joined into one
    // entry with the number of participants, not listed one by one.
    EXPECT_EQ(
        state->text(),
        QStringLiteral("Vorläufiges Ergebnis – Wertungen fehlen: Richter 2, Durchgang 1 (2 Teilnehmer)"));

    build.mark(brandl, huber, 1, 8.0);
    build.mark(brandl, maier, 1, 7.5);
    dm().procAuswertung(11);
    frm().UpdateGruppe();
    EXPECT_EQ(state->text(), QStringLiteral("Ergebnis"));
}

TEST_F(MainWindowTest, ShortcutsOnlyInTheirState) {
    start();
    fiveGroups();
    frm().activateWindow();
    // Qt delivers shortcuts only in the active window, and a window becomes active some time after
    // the request.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&frm()));
    auto* events = child<DataGrid>("grd_Veranstaltung");
    events->setFocus();
    // Unlocks event 1, so that the lock is not what stops Ctrl+T; the marks entered below are.
    exec("update Veranstaltung set Locked=0 where id=1");
    refresh();
    ASSERT_TRUE(dm().tbl_Veranstaltung.locate({"id"}, {1}));
    exec("insert into Teilnehmer (id, Gruppe_id) values (1, 11)");
    exec("insert into Wertung (Teilnehmer_id) values (1)");

    QTest::keyClick(events, Qt::Key_F3);  // nothing in the event list
    EXPECT_TRUE(Dialogs::records().isEmpty());
    // Ctrl+T runs its checks: the marks of the current group are reported, nothing is entered.
    QTest::keyClick(events, Qt::Key_T, Qt::ControlModifier);
    ASSERT_EQ(Dialogs::records().size(), 1);
    EXPECT_EQ(Dialogs::texts()[0],
              QStringLiteral("Es wurde bei der Gruppe schon mit der Eingabe von Wertungen begonnen."
                             "\n\rKeine Erfassung weiterer Teilnehmer mehr möglich!"));
    EXPECT_FALSE(frm().eventOpen());

    QTest::keyClick(events, Qt::Key_O, Qt::ControlModifier);
    EXPECT_TRUE(frm().eventOpen());
    const QString caption = frm().windowTitle();
    // Points the table at event 2 while event 1 is still open. If Ctrl+O worked in this state, the
    // title would change from Gaupreisplatteln to Herbst.
    dm().tbl_Veranstaltung.locate({"id"}, {2});
    QTest::keyClick(child<PanelList>("lst_Gruppe"), Qt::Key_O, Qt::ControlModifier);
    QTest::keyClick(child<PanelList>("lst_Gruppe"), Qt::Key_N, Qt::ControlModifier);
    EXPECT_EQ(frm().windowTitle(), caption);
    // Escape must not close the main window.
    QTest::keyClick(child<PanelList>("lst_Gruppe"), Qt::Key_Escape);
    EXPECT_TRUE(frm().isVisible());
    EXPECT_EQ(scalar("select count(*) from Veranstaltung").toInt(), 2);
}

TEST_F(MainWindowTest, CtrlDelDeletesTheCurrentEventAfterAsking) {
    start();
    fiveGroups();
    frm().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&frm()));
    auto* events = child<DataGrid>("grd_Veranstaltung");
    events->setFocus();
    ASSERT_TRUE(dm().tbl_Veranstaltung.locate({"id"}, {2}));
    // With no answer queued the question counts as No, so the event is still there for the second
    // key press.
    QTest::keyClick(events, Qt::Key_Delete, Qt::ControlModifier);  // answered No
    Dialogs::setNextAnswer(QMessageBox::Yes);
    QTest::keyClick(events, Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(Dialogs::texts(), QStringList({"Datensatz löschen?", "Datensatz löschen?"}));
    EXPECT_EQ(column("select id as x from Veranstaltung"), QStringLiteral("1"));
    EXPECT_EQ(scalar("select count(*) from Gruppe").toInt(), 5);  // groups stay
}

// Each key opens its window only in its state; elsewhere it goes on to the control with the focus.
TEST_F(MainWindowTest, KeysOpenTheirWindowsOnlyInTheirState) {
    start();
    fiveGroups();
    // fiveGroups() leaves event 2 without a group, and F3 and Ctrl+T need one to enter
    // participants into.
    CompetitionBuilder(dm().Db).group(2, QStringLiteral("Buam"));
    struct Case {
        int openEvent;  // 0 for the event list
        const char* focus;
        QKeyCombination key;
        const char* opens;  // the window's name, empty for none
    } const cases[] = {
        {0, "grd_Veranstaltung", Qt::Key_Return, "frm_Veranstaltung"},
        {0, "grd_Veranstaltung", Qt::KeypadModifier | Qt::Key_Enter, "frm_Veranstaltung"},
        {0, "grd_Veranstaltung", Qt::CTRL | Qt::Key_N, "frm_Veranstaltung"},
        {0, "grd_Veranstaltung", Qt::Key_F3, ""},
        {0, "sbtn_Open", Qt::CTRL | Qt::Key_Delete, ""},  // only in the event list
        {2, "lst_Gruppe", Qt::Key_Return, ""},
        {2, "lst_Gruppe", Qt::CTRL | Qt::Key_N, ""},
        {2, "grd_Teilnehmer", Qt::Key_F3, "frm_PersonSearch"},
        {2, "lst_Gruppe", Qt::CTRL | Qt::Key_T, "frm_Person"},
        {1, "lst_Gruppe", Qt::Key_F3, ""},  // the event is locked
        {1, "lst_Gruppe", Qt::CTRL | Qt::Key_T, ""},
    };
    for (const Case& c : cases) {
        // Brings the window back to the event list before each case; on the first pass no event is
        // open and the call changes nothing that matters here.
        frm().procBack();
        // The cases for the event list have no event id of their own and use event 2.
        ASSERT_TRUE(dm().tbl_Veranstaltung.locate({"id"}, {c.openEvent ? c.openEvent : 2}));
        if (c.openEvent)
            frm().procOpenEvent();
        frm().activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&frm()));
        QWidget* focus = child<QWidget>(c.focus);
        focus->setFocus();
        QString opened;
        // Has to be arranged before the key press, because a modal window keeps keyClick() from
        // returning until it is closed.
        QTimer* answer = answerNextModal([&opened](QWidget* window) {
            opened = window->objectName();
            auto* cancel = window->findChild<QToolButton*>(QStringLiteral("sbtn_Cancel"));
            // Leaves by the window's own Cancel button where it can be used, and rejects the
            // dialog otherwise.
            if (cancel && cancel->isEnabled())
                cancel->click();
            else
                static_cast<QDialog*>(window)->reject();
        });
        QTest::keyClick(focus, c.key.key(), c.key.keyboardModifiers());
        // No window came, so the timer is still waiting. Left alive, it would answer the window of
        // a later case and write into a string that no longer exists.
        if (opened.isEmpty())
            delete answer;
        EXPECT_EQ(opened, QLatin1String(c.opens))
            << c.openEvent << " " << c.focus << " " << QKeySequence(c.key).toString().toStdString();
    }
    EXPECT_TRUE(Dialogs::records().isEmpty());
    // Ctrl+N did open its window in the event list, but cancelling it must not leave a new event
    // behind.
    EXPECT_EQ(scalar("select count(*) from Veranstaltung").toInt(), 2);

    // The scoreboard's keys, too, only work in an open event.
    frm().procBack();
    QTest::keyClick(child<QWidget>("grd_Veranstaltung"), Qt::Key_A, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_FALSE(Tfrm_TurnierDisplay::find());
    openEvent(2);
    QTest::keyClick(child<QWidget>("lst_Gruppe"), Qt::Key_S, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_TRUE(Tfrm_TurnierDisplay::find());
}

TEST_F(MainWindowTest, GroupListRowsAndTheCloseButtonFollowTheWindowSize) {
    // The cases agree with a row height of 59.2 pixels at 96 ppi, scaled with the resolution: 740
    // / 59.2 is 12.5 and gives 12, while at 120 ppi a row takes 74 pixels and 740 / 74 gives 10.
    // Halves go to the even number, and the result is at least 1, even for a height of 10.
    struct Case {
        int height, ppi, rows;
    } const cases[] = {
        {592, 96, 10},
        {148, 96, 2} /* 2.5 to the even 2 */,
        {740, 96, 12} /* 12.5 */,
        {88, 96, 1},
        {10, 96, 1},
        {740, 120, 10},
        {888, 144, 10},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Tfrm_Main::groupRowCount(c.height, c.ppi), c.rows) << c.height << " at " << c.ppi;

    start();
    frm().resize(900, 600);
    // Lets the pending resize and layout events run before the position is read.
    QCoreApplication::processEvents();
    QToolButton* close = button("sbtn_Close");
    // QRect::right() is the last pixel inside the button, hence the extra 1. In a parent 900 wide,
    // a button whose last pixel is 894 leaves 900 - 894 - 1 = 5.
    EXPECT_EQ(close->parentWidget()->width() - close->geometry().right() - 1, 5);
}

}  // namespace

namespace {

// Starts neither data module nor window, because the tests build both through Program. That object
// is local to the test, so it is gone before the script is stopped.
class ProgramStartTest : public ProgramFolderTest {
  protected:
    ProgramStartTest() {
        QStandardPaths::setTestModeEnabled(true);
        Dialogs::startScript();
    }
    ~ProgramStartTest() override { Dialogs::stopScript(); }
};

TEST_F(ProgramStartTest, FailingDatabaseStartIsShownAndTheWindowStillOpens) {
    // The statement has a syntax error, so setting up the database fails while Program is being
    // built.
    writeFile("GenerateDb.sql", "CREATE TABLE Kaputt (;");
    Program program(path());
    ASSERT_EQ(Dialogs::records().size(), 1);
    EXPECT_EQ(Dialogs::records()[0].kind, Dialogs::Kind::Error);
    EXPECT_FALSE(Dialogs::texts()[0].isEmpty());
    program.frm_Main.show();
    program.frm_Main.procOpenEvent();
    EXPECT_EQ(Dialogs::texts().last(), QStringLiteral("Bitte zuerst eine Veranstaltung erstellen."));
    // Locking and copying have no event to work on. They must return without a box, which leaves
    // the two records from the failed start and the refused opening.
    program.frm_Main.procLock();
    program.frm_Main.procCopyEvent();
    EXPECT_EQ(Dialogs::records().size(), 2);
}

TEST_F(ProgramStartTest, RegularStartShowsNoBox) {
    Program program(path());
    EXPECT_TRUE(Dialogs::records().isEmpty());
    EXPECT_TRUE(program.dm.tbl_Veranstaltung.isOpen());
}

}  // namespace
