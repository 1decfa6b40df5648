/*
 * Drives the group editor form against a small database, checking both what the form shows and
 * which rows end up in the tables. The fixture fills the tables and selects event 1. A test then
 * either opens the form itself through open(), or lets the main form's procNewGroup show it
 * modally. Modal windows and message boxes are answered by handlers and answers queued beforehand,
 * so each has to be set up before the call that needs it. Form and tests share the cursors in
 * dm(): moving one in a test changes which group or judge the form works on.
 */
#include "AdminFixture.h"
#include "admin/u_Gruppe.h"
#include "admin/u_RichterSearch.h"
#include "app/u_Main.h"
#include "data/u_dm.h"
#include "ui/Dialogs.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

namespace {

class GroupEditorTest : public AdminTest {
  protected:
    // Event 1 has judges 1 Zeller, 2 Auer, 3 Moser and group 11 without judges; event 2 has none.
    GroupEditorTest() {
        exec(
            "insert into Veranstaltung (id, Bezeichnung, Datum) values (1, 'Gaufest', '2026-06-14'), "
            "(2, 'Herbst', '2025-10-03')");
        // Judge 10 belongs to no event. He makes the difference between the full judge table (4
        // rows) and the event's own judges (3 rows) visible.
        exec(
            "insert into Richter (id, Nachname, Vorname) values (7, 'Zeller', 'Hans'), (8, 'Auer', 'Resi'), "
            "(9, 'Moser', 'Kurt'), (10, 'Fremd', 'Franz')");
        exec(
            "insert into Veranstaltung_Richter (Veranstaltung_id, Richter_id, Nr) values (1, 7, 1), (1, 8, "
            "2), "
            "(1, 9, 3)");
        // Sort 0 is taken in event 1 by this group, so the next new group there is expected to get
        // Sort 1.
        exec(
            "insert into Gruppe (id, Bezeichnung, Veranstaltung_id, Sort, Geschlecht, Durchgaenge) values "
            "(11, 'Aktive', 1, 0, 2, 1)");
        selectEvent(1);
    }
    // Hides the form while the fixture is still whole; m_frm is destroyed only after this body,
    // and the base class after that.
    ~GroupEditorTest() override {
        if (m_frm)
            m_frm->hide();
    }
    // The group cursor has to stand on group 11 before the form is built, as the form takes its
    // group from there. A second call replaces the earlier form, so references returned before
    // become invalid.
    Tfrm_Gruppe& open() {
        EXPECT_TRUE(dm().tbl_Gruppe.locate({"id"}, {11}));
        m_frm = std::make_unique<Tfrm_Gruppe>(dm());
        m_frm->procUpdateButtons(false);
        m_frm->show();
        return *m_frm;
    }
    // Gives the group's judges as "Surname:Nr" joined by commas, by number and then surname. It
    // reads the database and not the form's cursor, so it shows what was really stored; a judge
    // entered twice appears twice.
    QString judges(int group) {
        return column(QString("select r.Nachname || ':' || gr.Nr as x from Gruppe_Richter gr, Richter r "
                              "where r.id=gr.Richter_id and gr.Gruppe_id=%1 order by gr.Nr, r.Nachname")
                          .arg(group));
    }
    // Needs open() first and the exact object name: neither m_frm nor the result of findChild is
    // checked for null.
    bool enabled(const char* name) { return m_frm->findChild<QWidget*>(QLatin1String(name))->isEnabled(); }
    std::unique_ptr<Tfrm_Gruppe> m_frm;
};

TEST_F(GroupEditorTest, NewGroupGetsTheEventsJudgesWhenFirstSaved) {
    // The second pass covers an event without judges, where saving has nothing to copy and the
    // list must stay empty.
    for (int event : {1, 2}) {
        selectEvent(event);
        Tfrm_Main main(dm());
        // Registered before procNewGroup, which returns only after the form is closed; everything
        // in here runs in between.
        onNextModal([this](QWidget* w) {
            auto* frm = qobject_cast<Tfrm_Gruppe*>(w);
            // A failing ASSERT leaves only this lambda, not the test.
            ASSERT_TRUE(frm);
            EXPECT_EQ(frm->windowTitle(), "Gruppe");
            const auto on = [frm](const char* name) { return frm->findChild<QWidget*>(name)->isEnabled(); };
            EXPECT_FALSE(on("grd_Richter"));
            EXPECT_FALSE(on("sbtn_RichterSuchen"));
            EXPECT_TRUE(on("edt_Bezeichnung"));
            QTest::keyClicks(frm->findChild<QLineEdit*>("edt_Bezeichnung"), "Jugend");
            // Index 1 is stored as Geschlecht 2, which is the middle number in the "1/2/1" checked
            // below.
            frm->findChild<QComboBox*>("cbx_Geschlecht")->setCurrentIndex(1);
            frm->close();  // refused while the new group is open
            EXPECT_TRUE(frm->isVisible());
            EXPECT_EQ(Dialogs::texts().value(0), "Bitte erst die Bearbeitung der Gruppe beenden.");
            frm->activateWindow();  // shortcuts need the active window
            ASSERT_TRUE(QTest::qWaitForWindowActive(frm));
            // F11 saves the group. Only then does the judges' list become usable and the name box
            // locked, the reverse of the state checked above.
            QTest::keyClick(frm, Qt::Key_F11);
            // The shortcut clicks the button as a mouse would, a moment later.
            EXPECT_TRUE(QTest::qWaitFor([&] { return on("grd_Richter"); }));
            EXPECT_FALSE(on("edt_Bezeichnung"));
            EXPECT_EQ(dm().qry_GrpRicht.recordCount(),
                      dm().tbl_Veranstaltung.value("id").toInt() == 1 ? 3 : 0);
            frm->findChild<QToolButton*>("sbtn_Back")->click();
        });
        main.procNewGroup();
        const int id =
            scalar(QString("select id from Gruppe where Veranstaltung_id=%1 and Bezeichnung='Jugend'")
                       .arg(event))
                .toInt();
        ASSERT_GT(id, 0) << event;
        EXPECT_EQ(dm().tbl_Gruppe.value("id").toInt(), id);  // the new group is the selected one
        // Sort follows the groups already in the event: 1 after group 11 in event 1, 0 in the
        // empty event 2.
        EXPECT_EQ(
            scalar(QString("select Sort || '/' || Geschlecht || '/' || Durchgaenge from Gruppe where id=%1")
                       .arg(id))
                .toString(),
            event == 1 ? "1/2/1" : "0/2/1");
        EXPECT_EQ(judges(id), event == 1 ? "Zeller:1,Auer:2,Moser:3" : "");
        Dialogs::startScript();
    }
}

TEST_F(GroupEditorTest, DiscardingANewGroupClosesAndEscapeDiscardsAnEdit) {
    Tfrm_Main main(dm());
    onNextModal([](QWidget* w) {
        QTest::keyClicks(w->findChild<QLineEdit*>("edt_Bezeichnung"), "Weg");
        // Escape has to close the form as well as drop the group, or procNewGroup would not
        // return. The count of 1 afterwards is group 11 alone.
        QTest::keyClick(w, Qt::Key_Escape);
    });
    main.procNewGroup();
    EXPECT_EQ(scalar("select count(*) from Gruppe").toInt(), 1);

    Tfrm_Gruppe& frm = open();
    frm.activateWindow();  // shortcuts need the active window
    ASSERT_TRUE(QTest::qWaitForWindowActive(&frm));
    QTest::keyClick(&frm, Qt::Key_E, Qt::ControlModifier);
    // The judges' list is locked during an edit, so its state tells when the shortcut has taken
    // effect.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !enabled("grd_Richter"); }));
    QTest::keyClicks(frm.findChild<QLineEdit*>("edt_Bezeichnung"), "X");
    QTest::keyClick(&frm, Qt::Key_Escape);
    EXPECT_TRUE(frm.isVisible());
    EXPECT_EQ(frm.findChild<QLineEdit*>("edt_Bezeichnung")->text(), "Aktive");
    EXPECT_TRUE(enabled("grd_Richter"));
    QTest::keyClick(&frm, Qt::Key_Escape);  // nothing being edited: closes
    EXPECT_FALSE(frm.isVisible());
    EXPECT_TRUE(Dialogs::texts().isEmpty());
}

TEST_F(GroupEditorTest, JudgeSearchOffersOnlyTheEventsJudgesAndNumbersTheChoiceOne) {
    open();
    int offered = 0;
    onNextModal([&](QWidget* w) {
        // Counted while the dialog is open, because the table is narrowed to the event's judges
        // only for that time.
        offered = dm().tbl_Richter.recordCount();
        ASSERT_TRUE(dm().tbl_Richter.locate({"id"}, {9}));
        w->findChild<QPushButton*>("btn_OK")->click();
    });
    m_frm->procRichterSuchen();
    EXPECT_EQ(offered, 3);
    EXPECT_EQ(dm().tbl_Richter.recordCount(), 4);  // the event editor's search sees all judges again
    // Moser has number 3 in the event, but a judge picked through the search starts with 1.
    EXPECT_EQ(judges(11), "Moser:1");

    // Cancelling must lift the restriction too and add no row.
    onNextModal([](QWidget* w) { w->findChild<QPushButton*>("btn_Abbrechen")->click(); });
    m_frm->procRichterSuchen();
    EXPECT_EQ(dm().tbl_Richter.recordCount(), 4);
    EXPECT_EQ(judges(11), "Moser:1");

    // Adds every judge of the event with the event's number and does not look for those already
    // there. Moser:1 stays beside Moser:3, giving 4 rows, and the second call makes 7.
    m_frm->procAlleRichter();
    EXPECT_EQ(judges(11), "Moser:1,Zeller:1,Auer:2,Moser:3");
    m_frm->procAlleRichter();  // twice: every judge twice
    EXPECT_EQ(scalar("select count(*) from Gruppe_Richter where Gruppe_id=11").toInt(), 7);

    exec("delete from Gruppe_Richter");
    m_frm->procAlleRichter();
    ASSERT_TRUE(dm().qry_GrpRicht.locate({"id"}, {7}));
    // Auer comes first by surname.
    onNextModal([](QWidget* w) { w->findChild<QPushButton*>("btn_OK")->click(); });
    m_frm->procRichterSuchen();
    EXPECT_EQ(judges(11), "Auer:1,Zeller:1,Auer:2,Moser:3");
    // Numbers run by position: Auer 1, Zeller 2, Auer 3, Moser 4. Each number goes to all rows of
    // that judge, so Auer's first 1 is overwritten by 3 and no row keeps number 1.
    m_frm->procDurchnummerieren();
    // Auer sits twice; both rows take the number of the later one.
    EXPECT_EQ(judges(11), "Zeller:2,Auer:3,Auer:3,Moser:4");
}

TEST_F(GroupEditorTest, JudgeSearchInAnEventWithoutJudgesIsRefused) {
    exec("delete from Veranstaltung_Richter");
    open();
    m_frm->procRichterSuchen();
    EXPECT_EQ(Dialogs::texts(),
              QStringList{"Bitte zuerst bei der Veranstaltung alle Preisrichter erfassen."});
    EXPECT_EQ(dm().tbl_Richter.recordCount(), 4);
}

TEST_F(GroupEditorTest, RemovingAJudgeMarksTheNextOrAtTheEndThePreviousOne) {
    exec("insert into Gruppe_Richter (Gruppe_id, Richter_id, Nr) values (11, 7, 1), (11, 8, 2), (11, 9, 3)");
    open();
    Query& list = dm().qry_GrpRicht;
    // Marks the judge and queues the Yes before the call, since the question is asked inside
    // procRichterEntfernen.
    const auto remove = [&](int judge) {
        ASSERT_TRUE(list.locate({"id"}, {judge}));
        Dialogs::setNextAnswer(QMessageBox::Yes);
        m_frm->procRichterEntfernen();
    };
    remove(8);
    EXPECT_EQ(Dialogs::texts().value(0),
              "Möchten Sie den Preisrichter \"Resi Auer\"\r\nwirklich von der Gruppe entfernen?");
    // From 7, 8, 9 the removal of 8 marks 9. Removing 9, then the last row, falls back to 7.
    EXPECT_EQ(list.value("id").toInt(), 9);
    remove(9);
    EXPECT_EQ(list.value("id").toInt(), 7);
    remove(7);
    EXPECT_TRUE(list.isEmpty());
    // Only the group loses its judges; the event keeps all three.
    EXPECT_EQ(scalar("select count(*) from Veranstaltung_Richter").toInt(), 3);
}

TEST_F(GroupEditorTest, JudgeNumberIsAskedUntilItIsAWholeNumberAboveZero) {
    exec("insert into Gruppe_Richter (Gruppe_id, Richter_id, Nr) values (11, 7, 1), (11, 8, 2)");
    open();
    ASSERT_TRUE(dm().qry_GrpRicht.locate({"id"}, {8}));
    // "zwei" and "-3" bring the digits message before the next question, "0" just brings the
    // question again, and "7" is taken. That makes four questions and two messages, in the order
    // listed below.
    for (const char* entry : {"zwei", "0", "-3", "7"}) Dialogs::setNextAnswer(QString::fromLatin1(entry));
    m_frm->procRichterNr();
    EXPECT_EQ(Dialogs::texts(),
              QStringList({"Nummer des Richters: ", "Bitte nur Ziffern eingeben!", "Nummer des Richters: ",
                           "Nummer des Richters: ", "Bitte nur Ziffern eingeben!", "Nummer des Richters: "}));
    EXPECT_EQ(judges(11), "Zeller:1,Auer:7");
    // The list is sorted anew after the change, yet the mark has to stay on the same judge.
    EXPECT_EQ(dm().qry_GrpRicht.value("id").toInt(), 8);

    Dialogs::setNextAnswer(QString());  // cancelled: nothing changes
    m_frm->procRichterNr();
    Dialogs::setNextAnswer(QStringLiteral("1"));  // another judge's number is allowed
    m_frm->procRichterNr();
    EXPECT_EQ(judges(11), "Auer:1,Zeller:1");
    // The number is changed for the group only; the event still has 2 for Auer.
    EXPECT_EQ(scalar("select Nr from Veranstaltung_Richter where Richter_id=8").toInt(), 2);
}

TEST_F(GroupEditorTest, JudgesListWorksFromTheKeyboard) {
    exec("insert into Gruppe_Richter (Gruppe_id, Richter_id, Nr) values (11, 7, 1), (11, 8, 2)");
    Tfrm_Gruppe& frm = open();
    frm.activateWindow();  // shortcuts need the active window
    ASSERT_TRUE(QTest::qWaitForWindowActive(&frm));
    auto* grid = frm.findChild<QWidget*>("grd_Richter");
    grid->setFocus();
    Dialogs::setNextAnswer(QStringLiteral("4"));
    // No judge is chosen here: the list opens on its first row, Zeller with number 1. The new
    // number 4 moves him behind Auer, and Delete must still hit him and not the row that took his
    // place.
    QTest::keyClick(grid, Qt::Key_Return);  // as a double click: the judge's number
    EXPECT_EQ(judges(11), "Auer:2,Zeller:4");
    Dialogs::setNextAnswer(QMessageBox::Yes);
    QTest::keyClick(grid, Qt::Key_Delete);  // the renumbered judge is still the marked one
    EXPECT_EQ(judges(11), "Auer:2");
}

}  // namespace
