/*
 * Drives the event editor and the windows it opens against a seeded database, then compares stored
 * rows, widget states and message texts. An answer for a modal window or message has to be queued
 * before the call that opens it, because the checks after that call expect the window to be done
 * with. Message texts pile up during a test, so later checks index into the list or look at its
 * last entry. The window made by open() is shared through m_frm, which the lookup helpers read, so
 * open() comes first.
 */
#include "AdminFixture.h"
#include "admin/EntryFormRun.h"
#include "admin/EntryImportWindow.h"
#include "admin/u_Gruppe.h"
#include "admin/u_Person.h"
#include "admin/u_RichterSearch.h"
#include "admin/u_Veranstaltung.h"
#include "admin/u_Verein.h"
#include "admin/u_VereinSearch.h"
#include "app/u_Main.h"
#include "data/u_dm.h"
#include "platform/desktop/TableFileReader.h"
#include "ui/AmountBox.h"
#include "ui/Dialogs.h"

#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>

namespace {

class EventEditorTest : public AdminTest {
  protected:
    // Event 1 with judges 1, 2 and 5 and two groups that hold judge 8; event 2 also uses judge 8.
    EventEditorTest() {
        // Club 2 has no name, so lists have to show its place, Inzell, instead.
        exec(
            "insert into Verein (id, Ort, Bezeichnung) values (1, 'Ruhpolding', 'GTEV Rauschberg'), "
            "(2, 'Inzell', NULL), (3, 'Bergen', 'Hochfellner')");
        exec(
            "insert into Veranstaltung (id, Bezeichnung, Datum, Grundbeitrag, Locked) values "
            "(1, 'Gaufest', '2026-06-14', 1234.5, 0), (2, 'Herbst', '2025-10-03', NULL, 0)");
        // Ids 7 to 10 do not overlap the numbers judges carry within an event: the judge with id 8
        // has number 2. Judge 10 belongs to no event yet, and judge 9 has no club.
        exec(
            "insert into Richter (id, Nachname, Vorname, Verein_id) values (7, 'Zeller', 'Hans', 1), "
            "(8, 'Auer', 'Resi', 3), (9, 'Moser', 'Kurt', NULL), (10, 'Neu', 'Nina', 2)");
        // The numbers 1, 2 and 5 leave a gap, which shows whether the next number follows the
        // highest one or fills the hole.
        exec(
            "insert into Veranstaltung_Richter (Veranstaltung_id, Richter_id, Nr) values (1, 7, 1), (1, 8, "
            "2), "
            "(1, 9, 5), (2, 8, 2)");
        exec(
            "insert into Gruppe (id, Bezeichnung, Veranstaltung_id, Sort) values (11, 'A', 1, 0), (12, 'B', "
            "1, 1), "
            "(21, 'X', 2, 0)");
        // Judge 8 sits in groups of both events, so a change meant for event 1 can be seen to
        // spare group 21 of event 2.
        exec(
            "insert into Gruppe_Richter (Gruppe_id, Richter_id, Nr) values (11, 8, 2), (12, 8, 2), (21, 8, "
            "2)");
        exec("insert into Veranstaltung_Verein (Veranstaltung_id, Verein_id) values (1, 1)");
        // This comes last because it re-reads the tables, which do not know of rows written by
        // plain SQL.
        selectEvent(1);
    }
    ~EventEditorTest() override {
        // An unfinished edit refuses close(), as the first test shows; hiding does not depend on
        // that.
        if (m_frm)
            m_frm->hide();
    }
    Tfrm_Veranstaltung& open(bool edit = false) {
        // Another open() destroys the previous window, so references and child pointers taken from
        // it must not be used afterwards.
        m_frm = std::make_unique<Tfrm_Veranstaltung>(dm());
        m_frm->procUpdateButtons(edit);
        m_frm->show();
        return *m_frm;
    }
    QToolButton* button(const char* name) { return m_frm->findChild<QToolButton*>(QLatin1String(name)); }
    // The name must belong to an existing child, as the pointer is used unchecked. A widget also
    // counts as disabled when a parent is.
    bool enabled(const char* name) { return m_frm->findChild<QWidget*>(QLatin1String(name))->isEnabled(); }
    // Answers the judge dialog with a name and, when given, a number of its own.
    void answerJudge(const QString& first, const QString& last, int* proposed, int nr = 0) {
        // The arguments are captured by copy because the answer runs after answerJudge() has
        // returned. What `proposed` points to must live until then.
        onNextModal([=](QWidget* w) {
            auto* person = qobject_cast<Tfrm_Person*>(w);
            ASSERT_TRUE(person);
            // In this dialog the box edt_Jahrgang carries the judge's number. The proposal is read
            // before anything is typed over it.
            if (proposed)
                *proposed = person->edt_Jahrgang->value();
            person->edt_Vorname->setText(first);
            person->edt_Nachname->setText(last);
            // Zero leaves the proposed number in place.
            if (nr)
                person->edt_Jahrgang->setValue(nr);
            person->findChild<QPushButton*>("btn_OK")->click();
        });
    }
    // Lists the judges of an event as "Zeller:1,Auer:2,Moser:5". Sorting by name after number
    // gives two judges with the same number a fixed order.
    QString judges(int event) {
        return column(
            QString("select r.Nachname || ':' || vr.Nr as x from Veranstaltung_Richter vr, Richter r "
                    "where r.id=vr.Richter_id and vr.Veranstaltung_id=%1 order by vr.Nr, r.Nachname")
                .arg(event));
    }
    std::unique_ptr<Tfrm_Veranstaltung> m_frm;
};

TEST_F(EventEditorTest, NewEventFromTheMainWindowOpensJudgesAndClubsOnlyAfterTheFirstSave) {
    Tfrm_Main main(dm());
    main.show();
    // Keys reach the window's shortcuts as they do at the keyboard: in the active window.
    main.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&main));
    // The checks inside the answer run only if the window opens. Without this flag, a shortcut
    // that did nothing would skip them unnoticed.
    bool checked = false;
    onNextModal([&](QWidget* w) {
        auto* frm = qobject_cast<Tfrm_Veranstaltung*>(w);
        ASSERT_TRUE(frm);
        EXPECT_EQ(frm->windowTitle(), "Veranstaltung anlegen");
        const auto on = [frm](const char* name) { return frm->findChild<QWidget*>(name)->isEnabled(); };
        // Until the event has a row of its own there is nothing to attach judges or clubs to, so
        // those buttons are off while the title can be typed.
        EXPECT_FALSE(on("sbtn_RichterNeu"));
        EXPECT_FALSE(on("sbtn_VereinSuchen"));
        EXPECT_FALSE(on("sbtn_Edit"));
        EXPECT_TRUE(on("edt_Bezeichnung"));
        EXPECT_EQ(frm->focusWidget(), frm->findChild<QLineEdit*>("edt_Bezeichnung"));
        QTest::keyClicks(frm->findChild<QLineEdit*>("edt_Bezeichnung"), "Fruehjahrsplatteln");
        frm->close();  // refused while the new event is open
        EXPECT_TRUE(frm->isVisible());
        EXPECT_EQ(Dialogs::texts().value(0), "Bitte erst die Bearbeitung der Veranstaltung beenden.");
        // Saving reverses the state: the title is locked, and the judge and club buttons come on
        // with both lists still empty.
        frm->findChild<QToolButton*>("sbtn_Save")->click();
        EXPECT_TRUE(on("sbtn_RichterNeu"));
        EXPECT_TRUE(on("sbtn_VereinSuchen"));
        EXPECT_TRUE(on("sbtn_Edit"));
        EXPECT_FALSE(on("edt_Bezeichnung"));
        EXPECT_EQ(dm().qry_VerstRicht.recordCount(), 0);
        EXPECT_EQ(dm().qry_VerstVerein.recordCount(), 0);
        checked = true;
        // Leaving the window ends the modal step, so that control returns to the key click below.
        frm->findChild<QToolButton*>("sbtn_Back")->click();
    });
    QTest::keyClick(&main, Qt::Key_N, Qt::ControlModifier);
    ASSERT_TRUE(checked);
    // In SQL, joining with || gives NULL as soon as one part is NULL, so the comparison also
    // proves that each of these columns was filled, though only the title was typed.
    EXPECT_EQ(
        scalar(
            "select AnzRitter || '/' || Auswertung || '/' || ListenMitNamen || '/' || AnzRichter "
            "|| '/' || MarkMin || '-' || MarkMax from Veranstaltung where Bezeichnung='Fruehjahrsplatteln'")
            .toString(),
        "3/Summe/0/0/0.0-10.0");
    EXPECT_EQ(dm().tbl_Veranstaltung.value("Bezeichnung").toString(), "Fruehjahrsplatteln");  // selected
}

TEST_F(EventEditorTest, DiscardingANewEventClosesTheWindowAndAnExistingOneRestoresIt) {
    Tfrm_Main main(dm());
    // Cancelling a new event must also end its window, with no second click; the count below is
    // still that of the two seeded events.
    onNextModal([](QWidget* w) {
        QTest::keyClicks(w->findChild<QLineEdit*>("edt_Bezeichnung"), "Verworfen");
        w->findChild<QToolButton*>("sbtn_Cancel")->click();
    });
    main.procNewEvent();
    EXPECT_EQ(scalar("select count(*) from Veranstaltung").toInt(), 2);

    selectEvent(1);
    Tfrm_Veranstaltung& frm = open();
    EXPECT_EQ(frm.findChild<AmountBox*>("edt_Grundbeitrag")->text(), "1.234,50 €");
    button("sbtn_Edit")->click();
    auto* title = frm.findChild<QLineEdit*>("edt_Bezeichnung");
    // Selecting first makes the typed text replace the title instead of adding to it.
    title->selectAll();
    QTest::keyClicks(title, "Anders");
    // For an existing event, cancelling keeps the window open, brings the old title back and ends
    // editing. The query then confirms that the row was not written.
    button("sbtn_Cancel")->click();
    EXPECT_TRUE(frm.isVisible());
    EXPECT_EQ(title->text(), "Gaufest");
    EXPECT_FALSE(title->isEnabled());
    EXPECT_EQ(scalar("select Bezeichnung from Veranstaltung where id=1").toString(), "Gaufest");
}

// The seed sets no mark range, so the 0,0 and 10,0 seen first are defaults. A range from 12,5 to
// 9,5 is refused with one message, the focus goes to the first box and the row keeps 0.0-10.0.
TEST_F(EventEditorTest, MarkRangeIsStoredWithTheEventAndMustNotBeEmpty) {
    Tfrm_Veranstaltung& frm = open();
    auto* from = frm.findChild<QDoubleSpinBox*>("edt_MarkMin");
    auto* to = frm.findChild<QDoubleSpinBox*>("edt_MarkMax");
    EXPECT_EQ(from->text(), "0,0");
    EXPECT_EQ(to->text(), "10,0");
    button("sbtn_Edit")->click();
    for (auto [box, typed] : {std::pair{from, "12,5"}, std::pair{to, "9,5"}}) {
        box->selectAll();
        QTest::keyClicks(box, typed);
    }
    button("sbtn_Save")->click();
    EXPECT_EQ(
        Dialogs::texts(),
        QStringList{"Wertungen von 12,5 bis 9,5: Der erste Wert darf nicht größer sein als der zweite."});
    EXPECT_TRUE(from->isEnabled());  // still being edited
    EXPECT_EQ(frm.focusWidget(), from);
    EXPECT_EQ(scalar("select MarkMin || '-' || MarkMax from Veranstaltung where id=1").toString(),
              "0.0-10.0");

    // Only the first box is corrected. The 9,5 typed before the refusal is still in the second, so
    // 5 to 9,5 is now a valid range and both values reach the row.
    from->selectAll();
    QTest::keyClicks(from, "5");
    button("sbtn_Save")->click();
    EXPECT_FALSE(from->isEnabled());
    EXPECT_EQ(scalar("select MarkMin || '-' || MarkMax from Veranstaltung where id=1").toString(), "5.0-9.5");
    // The count is still one, so the second save raised no message.
    EXPECT_EQ(Dialogs::texts().size(), 1);
}

TEST_F(EventEditorTest, OrganiserIsChosenFromAllClubsOrderedByName) {
    // The organiser is written behind the table's back; selectEvent() re-reads it before the
    // window opens.
    exec("update Veranstaltung set Verein_id=3 where id=1");
    selectEvent(1);
    Tfrm_Veranstaltung& frm = open();
    auto* organiser = frm.findChild<QComboBox*>("cbx_Veranstalter");
    QStringList items;
    for (int i = 0; i < organiser->count(); ++i) items << organiser->itemText(i);
    // Club 2 comes first although "Inzell" is last in the alphabet: the order goes by the name,
    // which it lacks, and not by the text shown.
    EXPECT_EQ(items, QStringList({"Inzell", "GTEV Rauschberg", "Hochfellner"}));  // no name: shown by place
    EXPECT_EQ(organiser->currentText(), "Hochfellner");
    button("sbtn_Edit")->click();
    // Index 0 is Inzell, so the row must end up with club 2, an id that differs from the position
    // in the list.
    organiser->setCurrentIndex(0);
    button("sbtn_Save")->click();
    EXPECT_EQ(scalar("select Verein_id from Veranstaltung where id=1").toInt(), 2);
    EXPECT_EQ(organiser->currentText(), "Inzell");
}

TEST_F(EventEditorTest, NewJudgeIsProposedTheNextNumberAndAlwaysGetsANewRow) {
    int proposed = 0;
    selectEvent(2);
    // With its only judge gone, event 2 has no number to count from, and the proposal must be 1.
    exec("delete from Veranstaltung_Richter where Veranstaltung_id=2");
    open();
    answerJudge("Resi", "Auer", &proposed);
    m_frm->procRichterNeu();
    EXPECT_EQ(proposed, 1);
    EXPECT_EQ(judges(2), "Auer:1");
    // One row is the seeded Resi Auer and one is new: an equal name does not reuse the existing
    // judge.
    EXPECT_EQ(scalar("select count(*) from Richter where Nachname='Auer'").toInt(), 2);  // a namesake is new
    m_frm->close();

    selectEvent(1);
    open();
    answerJudge("Sepp", "Huber", &proposed);
    m_frm->procRichterNeu();
    // The highest number in event 1 is 5, so 6 is proposed; the free numbers 3 and 4 are not
    // filled.
    EXPECT_EQ(proposed, 6);
    EXPECT_EQ(judges(1), "Zeller:1,Auer:2,Moser:5,Huber:6");
    EXPECT_EQ(dm().qry_VerstRicht.recordCount(), 4);
    EXPECT_EQ(dm().qry_VerstRicht.value("Nachname").toString().trimmed(),
              "Huber");  // the new one is selected
    EXPECT_TRUE(Dialogs::texts().isEmpty());
    // A number already in use is stored and reported.
    answerJudge("Vroni", "Brandl", nullptr, 2);
    m_frm->procRichterNeu();
    // Brandl is stored with number 2 beside Auer, and the message only warns. Their order in this
    // text comes from the name.
    EXPECT_EQ(judges(1), "Zeller:1,Auer:2,Brandl:2,Moser:5,Huber:6");
    EXPECT_EQ(Dialogs::texts(), QStringList{"Achtung die Richter-Nr. 2 ist doppelt!"});
    m_frm->close();
    // Once the window has closed, the event's own count matches its judges: three seeded, plus
    // Huber and Brandl.
    EXPECT_EQ(scalar("select AnzRichter from Veranstaltung where id=1").toInt(), 5);
}

TEST_F(EventEditorTest, JudgeFromTheSearchGetsTheNextNumberOnceOnly) {
    open();
    // Each call queues the answer and then opens the search. The answer marks a judge by moving
    // the shared table's cursor, because the dialog takes its choice from there.
    const auto pick = [this](int judge) {
        onNextModal([judge, this](QWidget* w) {
            auto* search = qobject_cast<Tfrm_RichterSearch*>(w);
            ASSERT_TRUE(search);
            // The search offers all four judges, including those already in the event.
            EXPECT_EQ(dm().tbl_Richter.recordCount(), 4);
            ASSERT_TRUE(dm().tbl_Richter.locate({"id"}, {judge}));
            search->findChild<QPushButton*>("btn_OK")->click();
        });
        m_frm->procRichterSuchen();
    };
    pick(10);
    // Judge 10 gets 6, one above the highest number 5, and becomes the current row.
    EXPECT_EQ(judges(1), "Zeller:1,Auer:2,Moser:5,Neu:6");
    EXPECT_EQ(dm().qry_VerstRicht.value("id").toInt(), 10);
    // Judge 8 is in the event already, so the second pick adds no row and leaves the numbers
    // alone.
    pick(8);
    EXPECT_EQ(Dialogs::texts(), QStringList{"Der Preisrichter ist der Veranstaltung schon zugewiesen."});
    EXPECT_EQ(judges(1), "Zeller:1,Auer:2,Moser:5,Neu:6");
}

TEST_F(EventEditorTest, RenumberedJudgeChangesInEveryGroupOfTheEventAndADuplicateIsReported) {
    open();
    // The edit works on the marked judge, so the cursor is put on judge 8 first.
    ASSERT_TRUE(dm().qry_VerstRicht.locate({"id"}, {8}));
    onNextModal([](QWidget* w) {
        auto* person = qobject_cast<Tfrm_Person*>(w);
        ASSERT_TRUE(person);
        EXPECT_EQ(person->edt_Jahrgang->value(), 2);
        EXPECT_EQ(person->edt_Vorname->text(), "Resi");
        EXPECT_EQ(person->cbx_Verein->currentText(), "Hochfellner");
        // An index of -1 means no club is chosen; the row then holds -1 as its club, as the query
        // below shows.
        person->cbx_Verein->setCurrentIndex(-1);
        person->edt_EMail->setText("resi@example.org");
        person->edt_Jahrgang->setValue(4);
        person->findChild<QPushButton*>("btn_OK")->click();
    });
    m_frm->procRichterBearbeiten();
    EXPECT_TRUE(Dialogs::texts().isEmpty());
    EXPECT_EQ(judges(1), "Zeller:1,Auer:4,Moser:5");
    // Groups 11 and 12 belong to event 1 and follow the change from 2 to 4. Group 21 belongs to
    // event 2 and keeps 2.
    EXPECT_EQ(column("select Gruppe_id || ':' || Nr as x from Gruppe_Richter order by Gruppe_id"),
              "11:4,12:4,21:2");
    EXPECT_EQ(scalar("select EMail || '/' || Verein_id from Richter where id=8").toString(),
              "resi@example.org/-1");
    EXPECT_EQ(dm().qry_VerstRicht.value("id").toInt(), 8);  // still the marked judge

    onNextModal([](QWidget* w) {
        static_cast<Tfrm_Person*>(w)->edt_Jahrgang->setValue(5);
        w->findChild<QPushButton*>("btn_OK")->click();
    });
    m_frm->procRichterBearbeiten();
    // Moser already has 5. As with a new judge, the duplicate is stored and reported, not refused.
    EXPECT_EQ(Dialogs::texts(), QStringList{"Achtung die Richter-Nr. 5 ist doppelt!"});
    EXPECT_EQ(judges(1), "Zeller:1,Auer:5,Moser:5");
}

TEST_F(EventEditorTest, RemovingAJudgeOrClubAsksAndKeepsTheirOtherRows) {
    open();
    ASSERT_TRUE(dm().qry_VerstRicht.locate({"id"}, {8}));
    // The first answer is No, so the same call must leave the list unchanged; after Yes it takes
    // judge 8 out.
    Dialogs::setNextAnswer(QMessageBox::No);
    m_frm->procRichterEntfernen();
    EXPECT_EQ(judges(1), "Zeller:1,Auer:2,Moser:5");
    Dialogs::setNextAnswer(QMessageBox::Yes);
    m_frm->procRichterEntfernen();
    EXPECT_EQ(Dialogs::texts().value(0),
              "Möchten Sie den Preisrichter \"Resi Auer\"\r\nwirklich von der Veranstaltung entfernen?");
    EXPECT_EQ(judges(1), "Zeller:1,Moser:5");
    // Only the link to the event goes. The three group rows of judge 8 remain, two of them in this
    // event's groups.
    EXPECT_EQ(scalar("select count(*) from Gruppe_Richter where Richter_id=8").toInt(), 3);
    EXPECT_EQ(dm().qry_VerstRicht.recordCount(), 2);

    Dialogs::setNextAnswer(QMessageBox::Yes);
    m_frm->procVereinEntfernen();
    // Index 2 is the third question: the judge was asked about twice, once for No and once for
    // Yes.
    EXPECT_EQ(Dialogs::texts().value(2),
              "Möchten Sie den Verein \"GTEV Rauschberg\"\r\nwirklich von der Veranstaltung entfernen?");
    EXPECT_EQ(scalar("select count(*) from Veranstaltung_Verein").toInt(), 0);
    // The club leaves the event but not the club table, which still has all three.
    EXPECT_EQ(scalar("select count(*) from Verein").toInt(), 3);
}

TEST_F(EventEditorTest, ClubsAreCreatedOrFoundForTheEventOnce) {
    open();
    onNextModal([](QWidget* w) {
        auto* club = qobject_cast<Tfrm_Verein*>(w);
        ASSERT_TRUE(club);
        // Only the place is typed, so the new club is listed as "Traunstein".
        QTest::keyClicks(club->edt_Ort, "Traunstein");
        club->findChild<QPushButton*>("btn_OK")->click();
    });
    m_frm->procVereinNeu();
    EXPECT_EQ(column("select COALESCE(v.Bezeichnung, v.Ort) as x from Veranstaltung_Verein vv, Verein v "
                     "where v.id=vv.Verein_id and vv.Veranstaltung_id=1 order by 1"),
              "GTEV Rauschberg,Traunstein");
    EXPECT_EQ(dm().qry_VerstVerein.value("Vereinsname").toString().trimmed(), "Traunstein");
    // The organiser list follows at once: three seeded clubs and the new one.
    EXPECT_EQ(m_frm->findChild<QComboBox*>("cbx_Veranstalter")->count(), 4);

    // Typing part of a name and confirming takes the club found. "Inz" matches Inzell through its
    // place, since it has no name.
    const auto find = [this](const char* text) {
        onNextModal([text](QWidget* w) {
            auto* search = qobject_cast<Tfrm_VereinSearch*>(w);
            ASSERT_TRUE(search);
            search->edt_Name->setText(text);
            search->findChild<QPushButton*>("btn_OK")->click();
        });
        m_frm->procVereinSuchen();
    };
    find("Inz");
    EXPECT_EQ(dm().qry_VerstVerein.recordCount(), 3);
    EXPECT_EQ(dm().qry_VerstVerein.value("Vereinsname").toString().trimmed(), "Inzell");
    // This finds the club seeded into the event, so a message appears and the count stays at
    // three: Rauschberg, Traunstein and Inzell.
    find("GTEV");
    EXPECT_EQ(Dialogs::texts(), QStringList{"Der Verein ist der Veranstaltung schon zugewiesen."});
    EXPECT_EQ(dm().qry_VerstVerein.recordCount(), 3);
}

TEST_F(EventEditorTest, LockedEventIsReadOnlyButItsClubsStayListedAndItsJudgesAreCounted) {
    exec("update Veranstaltung set Locked=1 where id=1");
    selectEvent(1);
    open();
    // The name is streamed into the failure text; without it a failed check in the loop would not
    // tell which widget it was.
    for (const char* off : {"sbtn_Edit", "sbtn_Save", "sbtn_Cancel", "edt_Bezeichnung", "grd_Richter",
                            "sbtn_RichterNeu", "sbtn_VereinNeu", "sbtn_VereinSuchen", "sbtn_VereinEntfernen"})
        EXPECT_FALSE(enabled(off)) << off;
    for (const char* on : {"grd_Vereine", "btn_StarterListen", "btn_Gesamtergebnis", "sbtn_MailBeitraege"})
        EXPECT_TRUE(enabled(on)) << on;
    m_frm->procVereinBearbeiten();  // double click on a club: nothing opens
    // A table that had gone into editing would not be in the Browse state, so this shows that the
    // call did nothing to the club.
    EXPECT_EQ(dm().tbl_Verein.state(), Cursor::State::Browse);
    m_frm->close();
    EXPECT_FALSE(m_frm->isVisible());
    // The count is written even for a locked event: the seed left it unset, and three judges are
    // assigned.
    EXPECT_EQ(scalar("select AnzRichter from Veranstaltung where id=1").toInt(), 3);
}

TEST_F(EventEditorTest, EventAndGroupEditorsSaveWithF11OrCtrlSAndTheSaveHintNamesBoth) {
    // The group editor works on the table's current row, so group 11 is made current before the
    // window is built.
    ASSERT_TRUE(dm().tbl_Gruppe.locate({"id"}, {11}));
    const auto saveWithKey = [this](QDialog& frm, const QKeyCombination& key, const QString& title) {
        frm.show();
        frm.findChild<QToolButton*>("sbtn_Edit")->click();
        auto* edit = frm.findChild<QLineEdit*>("edt_Bezeichnung");
        edit->selectAll();
        QTest::keyClicks(edit, title);
        frm.activateWindow();  // shortcuts need the active window
        ASSERT_TRUE(QTest::qWaitForWindowActive(&frm));
        QTest::keyClick(&frm, key.key(), key.keyboardModifiers());
        // The title box turns disabled when editing ends, which makes it the sign that the key
        // press has saved. Waiting leaves the event loop time to deliver the shortcut.
        EXPECT_TRUE(QTest::qWaitFor([edit] { return !edit->isEnabled(); })) << title.toStdString();
        EXPECT_EQ(frm.findChild<QToolButton*>("sbtn_Save")->toolTip(),
                  "Änderungen speichern (F11 oder Strg+S)");
        frm.hide();
    };
    for (const QKeyCombination key : {QKeyCombination(Qt::Key_F11), Qt::CTRL | Qt::Key_S}) {
        // The key's own text, "F11" or "Ctrl+S", serves as the title. Each round so writes a
        // different value, and a key that saved nothing would leave the former title to be found.
        const QString title = QKeySequence(key).toString();
        Tfrm_Veranstaltung event(dm());
        event.procUpdateButtons(false);
        saveWithKey(event, key, title);
        EXPECT_EQ(scalar("select Bezeichnung from Veranstaltung where id=1").toString(), title);
        Tfrm_Gruppe group(dm());
        group.procUpdateButtons(false);
        saveWithKey(group, key, title);
        EXPECT_EQ(scalar("select Bezeichnung from Gruppe where id=11").toString(), title);
    }
    EXPECT_TRUE(Dialogs::texts().isEmpty());
}

TEST_F(EventEditorTest, TheMarkedClubsFormIsReadIntoItsGroupsAndADamagedOneChangesNothing) {
    Tfrm_Veranstaltung& frm = open();
    // The file object is destroyed on return, which closes the file, so its content is complete
    // before the import reads it.
    const auto write = [this](const QString& name, const QByteArray& bytes) {
        QFile file(path(name));
        file.open(QIODevice::WriteOnly);
        file.write(bytes);
        return file.fileName();
    };
    const int participants = scalar("select count(*) from Teilnehmer").toInt();
    // An .xlsx file is a zip archive and "PK\x03\x04" is how one starts, so the file looks genuine
    // but breaks off. The space after \x04 also keeps the following letters out of the hexadecimal
    // escape.
    Dialogs::setNextAnswer(QStringList{write("kaputt.xlsx", "PK\x03\x04 abgeschnitten")});
    frm.procMeldungenEinlesen();
    EXPECT_EQ(Dialogs::texts().last(),
              "„kaputt.xlsx“: Die Datei ist beschädigt oder keine Tabelle und wird nicht eingelesen.");
    EXPECT_EQ(scalar("select count(*) from Teilnehmer").toInt(), participants);

    // Read together with a damaged one, the good form still comes to the preview.
    Dialogs::setNextAnswer(QStringList{
        path("kaputt.xlsx"),
        write("meldung.csv", "Name,Vorname,Jahrgang,Gruppe\nHuber,Sepp,2011,A\nGruber,Toni,2012,B\n")});
    onNextModal([](QWidget* w) {
        auto* window = qobject_cast<EntryImportWindow*>(w);
        ASSERT_TRUE(window);
        // Club 1 is the only club in the event and so the marked one; the title names it.
        EXPECT_EQ(window->windowTitle(), "Meldungen einlesen – GTEV Rauschberg");
        window->findChild<QPushButton*>("btn_Uebernehmen")->click();
    });
    frm.procMeldungenEinlesen();
    // The CSV has no club column, so club 1 comes from the marked row. Its group names A and B are
    // resolved to groups 11 and 12 of the current event.
    EXPECT_EQ(column("select p.Nachname || ':' || p.Verein_id || ':' || t.Gruppe_id as x from Teilnehmer t "
                     "join Person p on p.id = t.Person_id order by t.Gruppe_id"),
              "Huber:1:11,Gruber:1:12");
}

TEST_F(EventEditorTest, EntryFormsForOneClubEachClubOrAllClubsAtOnce) {
    exec("insert into Veranstaltung_Verein (Veranstaltung_id, Verein_id) values (1, 2)");
    Tfrm_Veranstaltung& frm = open();
    // Rows count from zero, so the headings are in the sixth row of the form.
    const auto headingsOf = [](const QString& file) {
        return TableFileReader::read(file).rows.value(5).join(',');
    };

    // One form for all clubs, as .ods: the type follows the file's name.
    Dialogs::setNextAnswer(EntryFormRun::kAllClubs);
    // Queued answers are used up in order: which forms to make, the date, then the file name.
    Dialogs::setNextAnswer("15.04.2026");
    Dialogs::setNextAnswer(path("alle.ods"));
    frm.procMeldebogenErstellen();
    EXPECT_EQ(headingsOf(path("alle.ods")), "Nachname,Vorname,Jahrgang,Geschlecht,Gruppe,Verein,Bemerkung");

    // A form for each club, in a folder.
    const QString folder = path("boegen");
    QDir().mkpath(folder);
    // This run asks for a folder instead of a file, and for the file type, since the names are
    // made from the clubs.
    for (const QVariant& answer : {QVariant(EntryFormRun::kEachClub), QVariant(""),
                                   QVariant("Excel-Arbeitsmappe (*.xlsx)"), QVariant(folder)})
        Dialogs::setNextAnswer(answer);
    frm.procMeldebogenErstellen();
    // entryList() sorts by name, so the expected order does not depend on which form was written
    // first. Inzell again appears by its place.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files),
              (QStringList{"Meldebogen GTEV Rauschberg.xlsx", "Meldebogen Inzell.xlsx"}));
    EXPECT_EQ(TableFileReader::read(QDir(folder).filePath("Meldebogen Inzell.xlsx")).rows.value(3),
              (QStringList{"Verein:", "Inzell"}));
    EXPECT_EQ(Dialogs::texts().last(),
              QStringLiteral("2 Meldebögen geschrieben in „%1“.").arg(QDir::toNativeSeparators(folder)));

    Dialogs::setNextAnswer(EntryFormRun::kMarkedClub);
    // February has no 31st, so the text fits the pattern but is no date. The run stops there,
    // before it would ask for a file.
    Dialogs::setNextAnswer("31.02.2026");
    frm.procMeldebogenErstellen();
    EXPECT_EQ(Dialogs::texts().last(), "„31.02.2026“ ist kein Datum (TT.MM.JJJJ).");
    // Nothing is left in the queue, so no run skipped a question that was answered for it.
    EXPECT_EQ(Dialogs::pendingAnswers(), 0);
}

}  // namespace
