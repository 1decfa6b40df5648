/*
 * Drives the main window's participant actions for a group of an event and checks the effect on
 * the database, the list query, the grid and the logged dialog texts. A test fills the tables with
 * SQL, opens the event with openEvent(), selects a person and calls a procedure of the form.
 * Message boxes take answers queued beforehand, and modal forms are filled in by a callback
 * registered before the call that opens them. Form and tests share one data module, so a row
 * selected on the query is the row the form acts on.
 */
#include "ModalAnswer.h"
#include "ProgramFolderFixture.h"
#include "admin/u_Nummern.h"
#include "admin/u_Person.h"
#include "admin/u_PersonSearch.h"
#include "app/u_Main.h"
#include "data/u_dm.h"
#include "ui/DataGrid.h"
#include "ui/Dialogs.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <memory>

namespace {

// An open event with the group "Buam" (id 11) and a second group; the participants are the
// people of `persons`, entered by the test.
class ParticipantsTest : public ProgramFolderTest {
  protected:
    // Test mode and the dialog script come first, so both are in place when the data module
    // starts. Clubs go in before the persons who point to them. Participants are left out here; a
    // test that needs them adds them before it opens the event.
    ParticipantsTest() {
        QStandardPaths::setTestModeEnabled(true);
        Dialogs::startScript();
        startDataModule();
        exec(
            "insert into Verein (id, Ort, Bezeichnung) values (1, 'Ruhpolding', 'GTEV'), (2, 'Inzell', "
            "NULL)");
        exec("insert into Veranstaltung (id, Bezeichnung, Locked) values (1, 'Gaupreisplatteln', 0)");
        exec("insert into Veranstaltung_Verein (Veranstaltung_id, Verein_id) values (1, 1), (1, 2)");
        exec(
            "insert into Gruppe (id, Bezeichnung, Veranstaltung_id, Sort) values (11, 'Buam', 1, 0), "
            "(12, 'Dirndl', 1, 1)");
        exec(
            "insert into Person (id, Nachname, Vorname, Geschlecht, Verein_id) values "
            "(1, 'Huber', 'Sepp', 1, 1), (2, 'Maier', 'Resi', 2, 2), (3, 'Gruber', 'Toni', 1, 1), "
            "(4, 'Kern', 'Vroni', 2, 2)");
        // The rows above went in by plain SQL, past these table objects, so they are read again
        // here. Otherwise locate() in openEvent() could search rows loaded before the inserts.
        for (Table* t : {&dm().tbl_Verein, &dm().tbl_Person, &dm().tbl_Veranstaltung, &dm().tbl_Gruppe})
            t->refresh();
    }
    // The form was built on dm(), and a derived destructor runs before that of the base fixture,
    // so the form is gone before the base is torn down. m_frm is empty if no event was opened,
    // hence the check before hide().
    ~ParticipantsTest() override {
        if (m_frm)
            m_frm->hide();
        m_frm.reset();
        Dialogs::stopScript();
    }

    // Participants of group 11: person ids with their start numbers, in the list's order.
    void participants(const QList<std::pair<int, QVariant>>& rows) {
        // Teilnehmer.id is not given, so the database numbers the rows in the order of the list.
        // Tests that add marks by Teilnehmer_id count on this: persons 1, 2, 3 entered in that
        // order into the fresh table get participant ids 1, 2, 3. A null number is written as the
        // SQL word NULL.
        for (const auto& [person, nr] : rows)
            exec(QStringLiteral(
                     "insert into Teilnehmer (Person_id, Gruppe_id, Nr, Abgesagt) values (%1, 11, %2, 0)")
                     .arg(person)
                     .arg(nr.isNull() ? QStringLiteral("NULL") : nr.toString()));
    }
    // Builds a new form each time, and a second call in the same test replaces the first one; the
    // loops use this to start from a freshly opened event. procOpenEvent() takes no id, so the
    // event has to be made the current row of tbl_Veranstaltung first.
    Tfrm_Main& openEvent(int id = 1) {
        m_frm = std::make_unique<Tfrm_Main>(dm());
        m_frm->show();
        EXPECT_TRUE(dm().tbl_Veranstaltung.locate({"id"}, {id}));
        m_frm->procOpenEvent();
        return *m_frm;
    }
    Tfrm_Main& frm() { return *m_frm; }
    Query& list() { return dm().qry_GrpTeiln; }
    // The list's id column holds the person's id, not Teilnehmer.id. A failed ASSERT leaves just
    // this helper, so the calling test records the failure and runs on.
    void select(int person) { ASSERT_TRUE(list().locate({"id"}, {person})); }
    // A record number below zero means no current row and becomes a null QVariant, which is what
    // SelectionAfterRemoval expects once the list is empty.
    QVariant selected() { return list().recNo() < 0 ? QVariant() : list().value("id"); }
    // Goes through the rows by index and keeps their order: persons 3 and 1 in that order give
    // "3,1", so content and sorting are checked together.
    QString listed() {
        QStringList ids;
        for (int row = 0; row < list().recordCount(); ++row) ids << list().valueAt(row, "id").toString();
        return ids.join(',');
    }
    DataGrid* grid() { return frm().findChild<DataGrid*>("grd_Teilnehmer"); }
    // The person dialog filled in and confirmed; the club by its name in the box.
    void enterPerson(const QString& vorname, const QString& nachname, const QString& verein, int geschlecht,
                     int jahrgang) {
        // Call this before the procedure that opens the dialog, since the callback runs later,
        // inside the dialog's modal loop; that is also why the values are captured by copy. The
        // sex box counts from 0 and the table from 1, so 2 picks index 1. For a club name missing
        // from the box findText() returns -1, which leaves nothing chosen.
        answerNextModal<Tfrm_Person>([=](Tfrm_Person& dialog) {
            dialog.edt_Vorname->setText(vorname);
            dialog.edt_Nachname->setText(nachname);
            dialog.cbx_Verein->setCurrentIndex(dialog.cbx_Verein->findText(verein));
            dialog.cbx_Geschlecht->setCurrentIndex(geschlecht - 1);
            dialog.edt_Jahrgang->setValue(jahrgang);
            dialog.accept();
        });
    }

  private:
    std::unique_ptr<Tfrm_Main> m_frm;
};

// Persons 1 and 2 get participant ids 1 and 2, and the tie-break rows are given matching ids, so a
// lone 2 in each check below stands for the participant who stays. Rittern points to
// Teilnehmer_Rittern rather than to the participant, so its rows have to be found through that
// table.
TEST_F(ParticipantsTest, RemovalTakesMarksAndTieBreakEntriesButNotThePerson) {
    participants({{1, QVariant()}, {2, QVariant()}});
    exec("update Teilnehmer set Wertung=27.5 where Person_id=1");
    // Marks and a tie-break entry with its marks for each participant.
    exec("insert into Wertung (Teilnehmer_id, Wertung) values (1, 9.1), (1, 9.2), (2, 8.5)");
    exec("insert into Teilnehmer_Rittern (id, Teilnehmer_id) values (1, 1), (2, 2)");
    exec("insert into Rittern (Teilnehmer_Rittern_id, Wertung) values (1, 9), (2, 8)");
    openEvent();
    select(1);

    frm().procRemoveParticipant();  // answered No
    EXPECT_EQ(scalar("select count(*) from Teilnehmer").toInt(), 2);
    EXPECT_EQ(selected(), QVariant(2));  // whatever the answer, the next row is selected afterwards
    // The refused attempt has moved the selection to person 2; without selecting again, the Yes
    // would remove the wrong participant.
    select(1);
    Dialogs::setNextAnswer(QMessageBox::Yes);
    frm().procRemoveParticipant();
    // No start numbers above 1: no withdraw offer; the name part ends in a blank.
    const QString question =
        QStringLiteral("Teilnehmer \"Sepp Huber\"  (mit Wertungen) wirklich aus der Gruppe entfernen?");
    // Refused and confirmed attempt ask the same question, and the log was not restarted in
    // between, so the text is expected twice.
    EXPECT_EQ(Dialogs::texts(), QStringList({question, question}));

    EXPECT_EQ(column("select Person_id as x from Teilnehmer"), QStringLiteral("2"));
    EXPECT_EQ(column("select Teilnehmer_id as x from Wertung"), QStringLiteral("2"));
    EXPECT_EQ(column("select Teilnehmer_id as x from Teilnehmer_Rittern"), QStringLiteral("2"));
    EXPECT_EQ(column("select Teilnehmer_Rittern_id as x from Rittern"), QStringLiteral("2"));
    EXPECT_EQ(scalar("select count(*) from Person").toInt(), 4);
    EXPECT_EQ(listed(), QStringLiteral("2"));
}

TEST_F(ParticipantsTest, WithdrawIsOfferedOnlyWithStartNumbersAboveOne) {
    // The field highest is the number of person 2, while person 1 has number 1 in each round. The
    // top number of the group is thus 1, 1, 1 and 2, and the last case alone brings the question
    // with the withdraw choice.
    struct Case {
        QVariant highest;
        bool offered;
    };
    for (const Case& c : {Case{QVariant(), false}, Case{0, false}, Case{1, false}, Case{2, true}}) {
        exec("delete from Teilnehmer");
        participants({{1, 1}, {2, c.highest}});
        // Starts the log of texts afresh; the check below expects the single question of this
        // round.
        Dialogs::startScript();
        openEvent();
        select(2);
        frm().procRemoveParticipant();  // the first question is cancelled or answered No
        EXPECT_EQ(Dialogs::texts(),
                  QStringList{c.offered ? QStringLiteral("Teilnehmer \"Resi Maier\"  entfernen (Ja) oder "
                                                         "deaktivieren (Absage) (Nein)?")
                                        : QStringLiteral("Teilnehmer \"Resi Maier\"  wirklich aus der Gruppe "
                                                         "entfernen?")})
            << c.highest.toString().toStdString();
        EXPECT_EQ(scalar("select count(*) from Teilnehmer").toInt(), 2);
        // Where withdrawing is offered, No would have set Abgesagt. A count of 0 shows that a
        // question without a queued answer counts as cancelled there.
        EXPECT_EQ(scalar("select count(*) from Teilnehmer where Abgesagt").toInt(), 0);
    }
}

// With numbers above 1 the first question has two active answers: Yes leads on to removal and a
// second question, No withdraws. The first attempt stops at the second question and changes
// nothing. The second withdraws person 2, whose number 2 and mark stay in the tables.
TEST_F(ParticipantsTest, WithdrawKeepsTheRowStruckOutAndSelectsTheNext) {
    participants({{1, 1}, {2, 2}, {3, 3}});
    exec("insert into Wertung (Teilnehmer_id, Wertung) values (2, 8.5)");
    openEvent();
    select(2);
    Dialogs::setNextAnswer(QMessageBox::Yes);  // remove? then No at "wirklich"
    Dialogs::setNextAnswer(QMessageBox::No);
    frm().procRemoveParticipant();
    EXPECT_EQ(Dialogs::texts().size(), 2);
    EXPECT_EQ(scalar("select count(*) from Teilnehmer").toInt(), 3);

    select(2);
    Dialogs::setNextAnswer(QMessageBox::No);
    frm().procRemoveParticipant();
    EXPECT_EQ(column("select Person_id as x from Teilnehmer where Abgesagt"), QStringLiteral("2"));
    EXPECT_EQ(scalar("select Nr from Teilnehmer where Person_id=2").toInt(), 2);
    EXPECT_EQ(scalar("select count(*) from Wertung").toInt(), 1);
    EXPECT_EQ(selected(), QVariant(3));
    // Grid rows count from 0, so row 1 is person 2 and row 2 is person 3.
    EXPECT_TRUE(grid()->rowStyle(1).struckOut);
    EXPECT_FALSE(grid()->rowStyle(2).struckOut);
}

TEST_F(ParticipantsTest, SelectionAfterRemoval) {
    struct Case {
        int count;    // participants 1 … count with numbers 1 … count
        int removed;  // person
        QVariant selectedAfter;
    };
    const Case cases[] = {
        {4, 2, 3},           // the next one
        {4, 4, 2},           // the last: two rows above it
        {3, 3, 1},           //
        {1, 1, QVariant()},  // the only one: no selection
    };
    // Table, script and form are set up anew for each case. Person and number are the same value,
    // so the list runs from 1 to count. In the case {4, 4, 2} the rows left are 1, 2, 3, and the
    // selection lands on 2, not on the new last row.
    for (const Case& c : cases) {
        exec("delete from Teilnehmer");
        for (int person = 1; person <= c.count; ++person) participants({{person, person}});
        Dialogs::startScript();
        openEvent();
        select(c.removed);
        Dialogs::setNextAnswer(QMessageBox::Yes);
        // With two or more participants the top number is above 1, so the question with the
        // withdraw choice comes first and its Yes is followed by a second question. A single
        // participant with number 1 gets the plain question, and one answer is enough.
        if (c.count > 1)
            Dialogs::setNextAnswer(QMessageBox::Yes);
        frm().procRemoveParticipant();
        EXPECT_EQ(scalar("select count(*) from Teilnehmer").toInt(), c.count - 1);
        EXPECT_EQ(selected(), c.selectedAfter) << c.count << " " << c.removed;
        if (c.selectedAfter.isNull()) {
            EXPECT_FALSE(grid()->selectionModel()->hasSelection());
        } else {
            // Record number and grid row both count from 0 and have to agree: the form acts on the
            // query's row, while the user sees the one marked in the grid.
            EXPECT_EQ(grid()->selectionModel()->selectedRows().value(0).row(), list().recNo());
        }
    }
}

TEST_F(ParticipantsTest, DoubleClickReactivatesAndKeepsTheSelection) {
    participants({{1, 1}, {2, 2}, {3, 3}});
    exec("update Teilnehmer set Abgesagt=1 where Person_id=2");
    openEvent();
    select(2);
    Dialogs::setNextAnswer(QMessageBox::Yes);
    // visualRect() gives viewport coordinates, so the clicks go to viewport() and not to the grid
    // itself. Index (1, 1) lies in the second row, that of person 2.
    const QRect row = grid()->visualRect(grid()->model()->index(1, 1));
    // A double click as the mouse makes it: a click, then the second press.
    QTest::mouseClick(grid()->viewport(), Qt::LeftButton, {}, row.center());
    QTest::mouseDClick(grid()->viewport(), Qt::LeftButton, {}, row.center());
    EXPECT_EQ(Dialogs::texts(), QStringList{"Teilnehmer wieder aktiv setzen?"});
    EXPECT_EQ(scalar("select count(*) from Teilnehmer where Abgesagt").toInt(), 0);
    EXPECT_EQ(selected(), QVariant(2));
    EXPECT_FALSE(grid()->rowStyle(1).struckOut);
}

TEST_F(ParticipantsTest, LockedEventIgnoresDoubleClickAndDisablesTheButtons) {
    participants({{1, 1}});
    exec("update Teilnehmer set Abgesagt=1");
    exec("update Veranstaltung set Locked=1");
    // Locked was changed by SQL, so the table object is read again before openEvent() works with
    // its row.
    dm().tbl_Veranstaltung.refresh();
    openEvent();
    // The one participant is withdrawn, which in an unlocked event brings the reactivation
    // question. An empty log therefore shows that the lock stops the double click before anything
    // is asked.
    frm().procParticipantDoubleClick();
    EXPECT_TRUE(Dialogs::texts().isEmpty());
    for (const char* name :
         {"sbtn_NewParticipant", "sbtn_ParticipantFromList", "sbtn_RemoveParticipant", "sbtn_StartNumbers"})
        EXPECT_FALSE(frm().findChild<QToolButton*>(name)->isEnabled()) << name;
}

// Group 11 has three participants, one of them withdrawn, and group 12 has one. The counts of 3
// show that the withdrawn one is included and the other group is not; person 4 stays without a
// number.
TEST_F(ParticipantsTest, StartNumbersOpenTheWindowForTheGroupWithAllItsParticipants) {
    participants({{1, QVariant()}, {2, QVariant()}, {3, QVariant()}});
    exec("update Teilnehmer set Abgesagt=1 where Person_id=2");
    exec("insert into Teilnehmer (Person_id, Gruppe_id) values (4, 12)");
    openEvent();
    // No count can be -1, so this value in a failed check tells that the callback did not get as
    // far as reading the window.
    int iAnz = -1, rows = -1;
    // click() does not return while the modal window is open, so the callback is queued first and
    // runs in that window's event loop. The locals can be captured by reference because they
    // outlive the click.
    QTimer::singleShot(0, [&] {
        auto* window = qobject_cast<Tfrm_Nummern*>(QApplication::activeModalWidget());
        ASSERT_TRUE(window);
        iAnz = window->iAnz;
        rows = dm().tbl_TeilnehmerNr.recordCount();
        Dialogs::setNextAnswer(QMessageBox::Yes);
        window->procDrawNumbers();
        // Ends the modal loop; click() returns only after this.
        window->done(QDialog::Accepted);
    });
    frm().findChild<QToolButton*>("sbtn_StartNumbers")->click();
    EXPECT_EQ(iAnz, 3);
    EXPECT_EQ(rows, 3);
    // The list shows the drawn numbers in order.
    QStringList numbers;
    // Who drew which number is not checked. Reading 1, 2, 3 from top to bottom shows that the list
    // was loaded again after the draw and is sorted by Nr.
    for (int row = 0; row < list().recordCount(); ++row) numbers << list().valueAt(row, "Nr").toString();
    EXPECT_EQ(numbers, QStringList({"1", "2", "3"}));
    EXPECT_TRUE(scalar("select Nr from Teilnehmer where Gruppe_id=12").isNull());
}

// The row in Wertung has no mark in it; that it exists is enough to close the group to further
// participants.
TEST_F(ParticipantsTest, F3IsRefusedOnceMarksExist) {
    participants({{1, 1}});
    exec("insert into Wertung (Teilnehmer_id) values (1)");
    openEvent();
    // Keyboard shortcuts in Qt depend on the active window, so the key is sent after the window
    // has become active.
    frm().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&frm()));
    QTest::keyClick(grid(), Qt::Key_F3);
    EXPECT_EQ(Dialogs::texts(),
              QStringList{"Es wurde bei der Gruppe schon mit der Eingabe von Wertungen "
                          "begonnen.\n\rKeine Erfassung weiterer Teilnehmer mehr möglich!"});
}

// A person is matched on first name, last name, club and sex. The year takes no part: case 1
// enters 1990 for Sepp Huber, who has none stored, and still person 1 is taken. Cases 3 and 4
// differ from him in club or sex and make new persons.
TEST_F(ParticipantsTest, NewParticipantTakesAMatchingPersonOrMakesANewOne) {
    struct Case {
        const char* vorname;
        const char* nachname;
        const char* verein;
        int geschlecht;
        int jahrgang;
        int person;  // the person entered, 0 for a new one
        QVariant storedJahrgang;
    };
    const Case cases[] = {
        {"sEPP", "HUBER", "GTEV", 1, 1990, 1, QVariant()},    // names ignore case; the person stays as it is
        {"JÖRG", "wörndl", "GTEV", 1, 0, 5, QVariant()},      // umlauts too
        {"Sepp", "Huber", "Inzell", 1, 1990, 0, 1990},        // another club
        {"Sepp", "Huber", "GTEV", 2, 1901, 0, 1901},          // another sex
        {"Lena", "Moser", "Inzell", 2, 1900, 0, QVariant()},  // 1900 is not a year of birth
        {"Toni", "Gruber", "", 1, 0, 0, QVariant()},          // no club: -1, and so not the Toni of GTEV
    };
    exec(
        "insert into Person (id, Nachname, Vorname, Geschlecht, Verein_id) values (5, 'Wörndl', 'Jörg', 1, "
        "1)");
    dm().tbl_Person.refresh();
    openEvent();
    for (const Case& c : cases) {
        // Counted in each round, since earlier cases may have added persons.
        const int persons = scalar("select count(*) from Person").toInt();
        enterPerson(c.vorname, c.nachname, c.verein, c.geschlecht, c.jahrgang);
        frm().procNewParticipant();
        // Ids grow with each entry, so the first row in descending order is the participant just
        // entered.
        const int person = scalar("select Person_id from Teilnehmer order by id desc").toInt();
        EXPECT_EQ(selected(), QVariant(person)) << "the new participant is the selected row";
        EXPECT_EQ(scalar("select count(*) from Person").toInt(), persons + (c.person ? 0 : 1)) << c.vorname;
        if (c.person) {
            EXPECT_EQ(person, c.person);
            EXPECT_EQ(scalar("select Vorname from Person where id=1").toString(), QStringLiteral("Sepp"));
            EXPECT_EQ(scalar("select Vorname from Person where id=5").toString(), QStringLiteral("Jörg"));
            continue;
        }
        dm().qry.close();
        dm().qry.setSql(QStringLiteral("select * from Person where id=%1").arg(person));
        dm().qry.open();
        // QLatin1String is enough because the names that get this far are plain ASCII; the case
        // with umlauts has left the loop body above. A new person with an umlaut would need
        // QString::fromUtf8().
        EXPECT_EQ(dm().qry.value("Vorname").toString(), QLatin1String(c.vorname));
        EXPECT_EQ(dm().qry.value("Nachname").toString(), QLatin1String(c.nachname));
        // The expected club id is derived from the first letter of the name: "GTEV" gives 1,
        // "Inzell" gives 2.
        EXPECT_EQ(dm().qry.value("Verein_id").toInt(), *c.verein ? (c.verein[0] == 'G' ? 1 : 2) : -1);
        EXPECT_EQ(dm().qry.value("Geschlecht").toInt(), c.geschlecht);
        EXPECT_EQ(dm().qry.value("Jahrgang"), c.storedJahrgang) << c.vorname;
    }
    // Every entry is a participant of the group, not withdrawn, without number or place.
    EXPECT_EQ(scalar("select count(*) from Teilnehmer where Gruppe_id=11 and not Abgesagt and Nr is null and "
                     "Platz is null")
                  .toInt(),
              6);
    EXPECT_EQ(list().recordCount(), 6);

    answerNextModal<Tfrm_Person>([](Tfrm_Person& dialog) { dialog.reject(); });
    frm().procNewParticipant();
    EXPECT_EQ(scalar("select count(*) from Teilnehmer").toInt(), 6);
}

TEST_F(ParticipantsTest, ParticipantFromThePersonList) {
    openEvent();
    for (const char* key : {"Gruber", ""}) {  // chosen, then cancelled
        answerNextModal<Tfrm_PersonSearch>([key](Tfrm_PersonSearch& search) {
            if (*key) {
                search.edt_Name->setText(key);
                QTest::keyClick(search.edt_Name, Qt::Key_Return);
            } else {
                QTest::keyClick(search.edt_Name, Qt::Key_Escape);
            }
        });
        frm().procParticipantFromList();
    }
    // Each row is joined as person/group/withdrawn, so 3/11/0 is person 3 in group 11, still
    // active. A second row would mean that the cancelled round had entered someone.
    EXPECT_EQ(column("select Person_id || '/' || Gruppe_id || '/' || Abgesagt as x from Teilnehmer"),
              QStringLiteral("3/11/0"));
    EXPECT_EQ(listed(), QStringLiteral("3"));
    EXPECT_EQ(scalar("select count(*) from Person").toInt(), 4);
}

// The selection starts on person 1 and has to move to the new row. Start number 3 belongs to
// person 4 here; the 3 checked at the end is Toni Gruber's person id.
TEST_F(ParticipantsTest, ParticipantFromThePersonListIsSelectedAmongOthers) {
    participants({{1, 1}, {2, 2}, {4, 3}});
    openEvent();
    select(1);
    answerNextModal<Tfrm_PersonSearch>([](Tfrm_PersonSearch& search) {
        search.edt_Name->setText("Gruber");
        QTest::keyClick(search.edt_Name, Qt::Key_Return);
    });
    frm().procParticipantFromList();
    EXPECT_EQ(selected(), QVariant(3));
}

// Person 2 takes part in both groups and is withdrawn in both, hence the 2 in the later count.
// Both entries point to the same Person row, so one correction reaches both and leaves Abgesagt
// alone.
TEST_F(ParticipantsTest, DoubleClickCorrectsThePersonEverywhere) {
    participants({{1, 1}, {2, 2}});
    exec("insert into Teilnehmer (Person_id, Gruppe_id) values (2, 12)");
    exec("update Person set Jahrgang=2001 where id=2");
    exec("update Teilnehmer set Abgesagt=1 where Person_id=2");
    openEvent();
    select(2);
    // No at the reactivation question opens the person dialog with the stored values.
    Dialogs::setNextAnswer(QMessageBox::No);
    QString shown;
    answerNextModal<Tfrm_Person>([&](Tfrm_Person& dialog) {
        shown = QStringList({dialog.edt_Vorname->text(), dialog.edt_Nachname->text(),
                             dialog.cbx_Verein->currentText(), dialog.cbx_Geschlecht->currentText(),
                             QString::number(dialog.edt_Jahrgang->value())})
                    .join('|');
        dialog.edt_Vorname->setText("Theresia");
        dialog.cbx_Verein->setCurrentIndex(dialog.cbx_Verein->findText("GTEV"));
        dialog.edt_Jahrgang->setValue(1900);  // leaves the year as it was
        dialog.accept();
    });
    frm().procParticipantDoubleClick();
    EXPECT_EQ(Dialogs::texts(), QStringList{"Teilnehmer wieder aktiv setzen?"});
    EXPECT_EQ(shown, QStringLiteral("Resi|Maier|Inzell|weiblich|2001"));
    // The first two parts are the new ones, with club 1 in place of 2. Sex and year come back as
    // they were stored.
    EXPECT_EQ(column("select Vorname || '/' || Verein_id || '/' || Geschlecht || '/' || Jahrgang as x from "
                     "Person where id=2"),
              QStringLiteral("Theresia/1/2/2001"));
    EXPECT_EQ(scalar("select count(*) from Teilnehmer where Abgesagt").toInt(), 2);  // still withdrawn
    EXPECT_EQ(selected(), QVariant(2));
    EXPECT_EQ(list().value("Vorname").toString(), QStringLiteral("Theresia"));

    // An active participant goes straight to the person dialog; cancelling changes nothing.
    select(1);
    answerNextModal<Tfrm_Person>([](Tfrm_Person& dialog) {
        dialog.edt_Vorname->setText("Josef");
        dialog.reject();
    });
    frm().procParticipantDoubleClick();
    // The one text is still that of person 2, so the double click on an active participant asked
    // nothing.
    EXPECT_EQ(Dialogs::texts().size(), 1);
    EXPECT_EQ(scalar("select Vorname from Person where id=1").toString(), QStringLiteral("Sepp"));
    EXPECT_EQ(selected(), QVariant(1));
}

TEST_F(ParticipantsTest, AnEventWithoutGroupsTakesNoParticipants) {
    exec("insert into Veranstaltung (id, Bezeichnung, Locked) values (2, 'Leer', 0)");
    // Without this the table object would not have the new event, and locate() in openEvent(2)
    // needs it.
    dm().tbl_Veranstaltung.refresh();
    openEvent(2);
    frm().procNewParticipant();
    frm().procParticipantFromList();
    frm().procStartNumbers();
    frm().procRemoveParticipant();
    // Four calls leave two messages, so two of the procedures return without a word when there is
    // no group.
    EXPECT_EQ(Dialogs::texts(),
              QStringList({"Bitte zuerst eine Gruppe erstellen.", "Bitte zuerst eine Gruppe erstellen."}));
    EXPECT_EQ(scalar("select count(*) from Teilnehmer").toInt(), 0);
}

}  // namespace
