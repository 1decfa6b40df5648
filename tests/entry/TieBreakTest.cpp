/*
 * Runs the tie-break of a group through the main window and the database: dancers who share a
 * place dance again until their marks part them. Each test builds a group, and where a window is
 * to open it arms a handler with onNextModal before calling procTieBreak. That order is needed
 * because the call returns only once the modal window has closed, so the handler does the typing,
 * clicking and checking in between. Results are compared on screen, where decimals have a comma,
 * and in the tables, where they have a point. Rittern holds the single marks, Teilnehmer_Rittern
 * one result per dancer, place and repetition.
 */
#include "EntryFixture.h"
#include "app/u_Main.h"
#include "data/u_dm.h"
#include "entry/MarkEdit.h"
#include "entry/u_RitternGruppe.h"
#include "ui/DataGrid.h"
#include "ui/Dialogs.h"
#include "ui/PanelList.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTabBar>
#include <QTest>
#include <QToolButton>

namespace {

const QString kNoResults = QStringLiteral("Bitte erst Ergebnisse erfassen!");

class TieBreakTest : public EntryTest {
  protected:
    // Three judges, "Summe", places 1 to 3 decided by tie-break: dancers 2 and 3 tie at place 2.
    void tieAtPlaceTwo(int rounds = 1) {
        // The sums are 27, 24, 24 and 21, which gives the places 1, 2, 2 and 4. More rounds repeat
        // the same marks, so the tie stays whatever the number of rounds.
        build(3, 4, rounds);
        const std::vector<std::vector<double>> marks{{9, 9, 9}, {8, 8, 8}, {8, 8, 8}, {7, 7, 7}};
        for (size_t i = 0; i < dancers.size(); ++i)
            for (int round = 1; round <= rounds; ++round) addMarks(group, dancers[i], marks[i], round);
        evaluate();
    }
    // Must follow the marks: until places have been worked out, procTieBreak finds nothing to
    // compare and only shows kNoResults.
    void evaluate() {
        dm().procAuswertung(group);
        main().UpdateGruppe();
    }
    // Static, so that handlers without a capture can call it too. Widgets are looked up by object
    // name and type, so renaming one in a window breaks these tests at run time, not when
    // compiling.
    template <class T>
    static T* child(QWidget* w, const char* name) {
        return w->findChild<T*>(QLatin1String(name));
    }
    // Every judge in turn, by keyboard: Ctrl+E, then the judge's marks for the dancers by number.
    void enterAllJudges(QWidget* window, const std::vector<std::vector<QString>>& marks) {
        auto* judges = child<PanelList>(window, "DBCtrlGrid1");
        for (size_t judge = 0; judge < marks.size(); ++judge) {
            // The closed entry window leaves no window active.
            window->activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(window));
            judges->setFocus();
            // Home makes the start independent of the judge selected in the pass before. For the
            // third judge the keys are Home, Down, Down.
            QTest::keyClick(judges, Qt::Key_Home);
            for (size_t down = 0; down < judge; ++down) QTest::keyClick(judges, Qt::Key_Down);
            // Armed before Ctrl+E, which opens the modal entry window. That window starts at
            // "0,0", goes on to the next dancer after each mark and closes by itself after the
            // last, so each inner list needs exactly one mark per tied dancer.
            onNextModal([judgeMarks = marks[judge]](QWidget* entry) {
                EXPECT_EQ(entry->findChild<MarkEdit*>("e_Wertung")->text(), "0,0");
                for (const QString& mark : judgeMarks) typeMark(entry, mark);
                EXPECT_FALSE(entry->isVisible());
            });
            QTest::keyClick(window, Qt::Key_E, Qt::ControlModifier);
        }
    }
    // One item per entry as number/place/repetition=result, with "-" while no result is stored.
    // "2/2/1=25.5" is dancer 2, place 2, first repetition, 25.5 points. Sorting by repetition and
    // number keeps the text stable however the entries were written.
    QString entries() {
        return column(
            "select t.Nr || '/' || tr.Platz || '/' || tr.Wiederholung || '=' || case when tr.Wertung is null "
            "then '-' else printf('%.1f', tr.Wertung) end as "
            "x "
            "from Teilnehmer_Rittern tr, Teilnehmer t where tr.Teilnehmer_id=t.id order by tr.Wiederholung, "
            "t.Nr");
    }
    // Counts the marks of all entries together. Two tied dancers, three judges and one round make
    // 6 for each repetition, so a second repetition brings the count to 12.
    int tieBreakMarks() { return scalar("select count(*) from Rittern").toInt(); }
};

TEST_F(TieBreakTest, ATieAtPlaceTwoIsDancedOffOverTwoRepetitions) {
    tieAtPlaceTwo();
    EXPECT_EQ(places(), "1:1,2:2,3:2,4:4");
    onNextModal([this](QWidget* w) {
        EXPECT_EQ(w->windowTitle(), "Rittern");
        EXPECT_EQ(child<QLabel>(w, "lbl_Titel1")->text(), "Rittern um Platz 2");
        EXPECT_EQ(child<QLabel>(w, "lbl_Titel2")->text(), "Buam");
        // The bar for repetitions has no tabs while there is only one repetition. The bar for
        // rounds has its tab from the start.
        EXPECT_EQ(child<QTabBar>(w, "TabControl1")->count(), 0);
        EXPECT_EQ(child<QTabBar>(w, "TabControl2")->tabText(0), "Durchgang 1");
        // The entries and their marks are already stored when the window appears. The results are
        // still null, although a mark row exists for every judge.
        EXPECT_EQ(entries(), "2/2/1=-,3/2/1=-");
        EXPECT_EQ(tieBreakMarks(), 6);

        // Each dancer gets 8 + 8.5 + 9 = 25.5, so the first repetition decides nothing.
        enterAllJudges(w, {{"8", "8"}, {"8,5", "8,5"}, {"9", "9"}});
        auto* grid = child<DataGrid>(w, "JvDBUltimGrid1");
        EXPECT_EQ(grid->displayText(0, "Teilnehmer"), "Tänzer 2");
        EXPECT_EQ(grid->displayText(1, "Wertung"), "25,5");
        EXPECT_EQ(entries(), "2/2/1=25.5,3/2/1=25.5");

        // Still tied: a second repetition for both, its tab added beside "Rittern 1".
        child<QToolButton>(w, "SpeedButton10")->click();
        auto* repetitions = child<QTabBar>(w, "TabControl1");
        ASSERT_EQ(repetitions->count(), 2);
        EXPECT_EQ(repetitions->tabText(1), "Rittern 2");
        // Adding a repetition does not switch to it. The Ctrl+PageDown below is needed, or the
        // next marks would overwrite those of the first repetition.
        EXPECT_EQ(repetitions->currentIndex(), 0);
        EXPECT_EQ(tieBreakMarks(), 12);
        w->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(w));
        QTest::keyClick(w, Qt::Key_PageDown, Qt::ControlModifier);  // to the new repetition
        EXPECT_EQ(repetitions->currentIndex(), 1);
        // Dancer 2 gets 9 + 9 + 8.5 = 26.5 and dancer 3 gets 8 + 8 + 8.5 = 24.5, which ends the
        // tie.
        enterAllJudges(w, {{"9", "8"}, {"9", "8"}, {"8,5", "8,5"}});
        EXPECT_EQ(entries(), "2/2/1=25.5,3/2/1=25.5,2/2/2=26.5,3/2/2=24.5");

        // The per-judge view shows the selected judge's marks and whether they count.
        child<QCheckBox>(w, "cbx_Gesamt")->setChecked(false);
        EXPECT_EQ(grid->gridModel()->columnCount(), 5);
        EXPECT_EQ(grid->gridModel()->headerData(4, Qt::Horizontal, Qt::DisplayRole).toString(), "W");

        // With 26.5 against 24.5 there is no tie left, so the button that added a repetition
        // before now only shows a message and the two tabs remain.
        child<QToolButton>(w, "SpeedButton10")->click();
        EXPECT_EQ(Dialogs::texts().value(0), "In der Gruppe muss nicht mehr gerittert werden.");
        EXPECT_EQ(repetitions->count(), 2);
        child<QToolButton>(w, "sbtn_Back")->click();
    });
    main().procTieBreak();
    // The dancer's total runs over both repetitions: 25.5 + 26.5 = 52.0. Dancer 3 reaches 50.0 and
    // drops to place 3.
    EXPECT_EQ(scalar(QString("select Rittern from Teilnehmer where id=%1").arg(dancers[1])).toDouble(), 52.0);
    EXPECT_EQ(places(), "1:1,2:2,3:3,4:4");
    EXPECT_EQ(dm().qry_GrpTeiln.valueAt(2, "Nr").toInt(), 3);  // the main window shows the new places
    EXPECT_EQ(dm().qry_GrpTeiln.valueAt(2, "Platz").toInt(), 3);
}

TEST_F(TieBreakTest, NothingToDanceOffTellsSoUnlessThereWereTieBreaksBefore) {
    build(3, 3);
    // The sums are 27, 26 and 25, so each place is held by one dancer.
    for (size_t i = 0; i < dancers.size(); ++i) addMarks(group, dancers[i], {9.0 - i, 9, 9});
    evaluate();
    EXPECT_FALSE(opensWindow([&] { main().procTieBreak(); }));
    EXPECT_EQ(Dialogs::texts(), QStringList{"In der Gruppe \"Buam\" muss nicht gerittert werden."});
    EXPECT_EQ(places(), "1:1,2:2,3:3");

    // A place danced off before opens again, without the box.
    Dialogs::startScript();
    // Stores a result of 20.0 for dancer 2 at place 2, first repetition. This entry alone makes
    // the window open, as the places themselves hold no tie.
    addEntry(dancers[1], 2, 1, 20.0);
    // Counted because the expectations in the handler run only if a window opens. Without the
    // count the test would pass even if none did.
    int opened = 0;
    onNextModal([&](QWidget* w) {
        ++opened;
        EXPECT_EQ(child<QLabel>(w, "lbl_Titel1")->text(), "Rittern um Platz 2");
        w->close();
    });
    main().procTieBreak();
    EXPECT_EQ(opened, 1);
    EXPECT_TRUE(Dialogs::texts().isEmpty());
}

TEST_F(TieBreakTest, WithoutResultsNothingIsWritten) {
    build(3, 2);
    // Both calls end in the same message but for different reasons, and neither may leave an entry
    // behind.
    main().procTieBreak();  // not evaluated: no place
    evaluate();             // evaluated, but nobody has a mark
    main().procTieBreak();
    EXPECT_EQ(Dialogs::texts(), QStringList({kNoResults, kNoResults}));
    EXPECT_EQ(entries(), "");
}

TEST_F(TieBreakTest, ALockedEventOpensTheTieBreakButTakesNoMark) {
    tieAtPlaceTwo();
    lockEvent();
    onNextModal([this](QWidget* w) {
        // The lock does not stop the entries and their six marks from being created on opening. It
        // stops marks from being entered and repetitions from being added.
        EXPECT_EQ(tieBreakMarks(), 6);
        EXPECT_FALSE(child<QToolButton>(w, "SpeedButton9")->isEnabled());
        w->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(w));
        child<QCheckBox>(w, "cbx_Gesamt")->setChecked(false);
        auto* grid = child<DataGrid>(w, "JvDBUltimGrid1");
        // Tries the keyboard and the double click, after switching to the view where a row is one
        // judge's mark. None of them may open an entry window.
        EXPECT_FALSE(opensWindow([&] {
            QTest::keyClick(w, Qt::Key_E, Qt::ControlModifier);
            QTest::keyClick(w, Qt::Key_Asterisk);
            emit grid->doubleClicked(grid->model()->index(0, 0));
        }));
        child<QToolButton>(w, "SpeedButton10")->click();
        EXPECT_EQ(child<QTabBar>(w, "TabControl1")->count(), 0);
        w->close();
    });
    main().procTieBreak();
    EXPECT_TRUE(Dialogs::texts().isEmpty());
    EXPECT_EQ(places(), "1:1,2:2,3:2,4:4");
}

TEST_F(TieBreakTest, OneMarkIsStoredHoweverItsWindowCloses) {
    tieAtPlaceTwo();
    // Two handlers are nested: the outer one works in the tie-break window, and the inner one is
    // armed just before the double click that opens the window for a single mark.
    onNextModal([this](QWidget* w) {
        child<QCheckBox>(w, "cbx_Gesamt")->setChecked(false);
        auto* grid = child<DataGrid>(w, "JvDBUltimGrid1");
        onNextModal([](QWidget* single) {
            EXPECT_EQ(single->findChild<QLabel*>("lbl_Titel1")->text(), "Rittern Platz 2");
            EXPECT_EQ(single->findChild<QLabel*>("lbl_Titel2")->text(), " Preisrichter:  Richter 1");
            EXPECT_EQ(single->findChild<QLabel*>("lbl_Teilnehmer")->text(), "3 Tänzer");
            QTest::keyClicks(single->focusWidget(), "7,5");
            single->close();  // the title bar's button, not OK
        });
        // Moves the query to dancer 3, and the grid's current row follows it. The double click
        // then concerns that dancer's mark from judge 1.
        ASSERT_TRUE(dm().qry_RitternAnzeige.locate({"Nr"}, {3}));
        emit grid->doubleClicked(grid->currentIndex());
        EXPECT_EQ(grid->displayText(dm().qry_RitternAnzeige.recNo(), "Wertung"), "7,5");
        EXPECT_EQ(dm().qry_RitternAnzeige.value("Nr").toInt(), 3);
        // The dancer's result follows the corrected mark at once.
        child<QCheckBox>(w, "cbx_Gesamt")->setChecked(true);
        // The other two judges still stand at 0, so the total is 7.5 + 0 + 0.
        EXPECT_EQ(grid->displayText(1, "Wertung"), "7,5");
        w->close();
    });
    main().procTieBreak();
}

TEST_F(TieBreakTest, AMarkOutsideTheRangeIsStoredOnlyWhenConfirmed) {
    tieAtPlaceTwo(2);
    const QString question =
        "Die Wertung 83,0 liegt außerhalb des Wertungsbereichs 0,0 bis 10,0. Trotzdem speichern?";
    onNextModal([&](QWidget* w) {
        // Ctrl+Tab steps through the rounds, and so does Ctrl+PageUp while there is one repetition.
        w->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(w));
        auto* rounds = child<QTabBar>(w, "TabControl2");
        QTest::keyClick(w, Qt::Key_Tab, Qt::ControlModifier);
        EXPECT_EQ(rounds->currentIndex(), 1);
        QTest::keyClick(w, Qt::Key_PageUp, Qt::ControlModifier);
        EXPECT_EQ(rounds->currentIndex(), 0);

        onNextModal([&](QWidget* entry) {
            // Refusing keeps the entry window on dancer 2 with "83" selected, so the next typing
            // replaces it. "8,3" then goes to dancer 2 and "8" to dancer 3.
            Dialogs::setNextAnswer(QMessageBox::No);
            typeMark(entry, "83");
            EXPECT_EQ(entry->findChild<QLabel*>("lbl_Nr")->text(), "2");
            EXPECT_EQ(entry->findChild<MarkEdit*>("e_Wertung")->selectedText(), "83");
            typeMark(entry, "8,3");
            typeMark(entry, "8");
            EXPECT_FALSE(entry->isVisible());
        });
        QTest::keyClick(w, Qt::Key_E, Qt::ControlModifier);
        EXPECT_EQ(Dialogs::texts(), QStringList{question});
        // No is the default button, so pressing Enter on the question does not store the mark.
        EXPECT_EQ(Dialogs::records()[0].defaultButton, QMessageBox::No);
        EXPECT_EQ(column("select Wertung as x from Rittern where Wertung<>0 order by id"), "8.3,8.0");

        // One mark: neither OK nor closing the window takes 83 unconfirmed.
        Dialogs::startScript();
        child<QCheckBox>(w, "cbx_Gesamt")->setChecked(false);
        auto* grid = child<DataGrid>(w, "JvDBUltimGrid1");
        onNextModal([](QWidget* single) {
            auto* edit = single->findChild<MarkEdit*>("e_Wertung");
            Dialogs::setNextAnswer(QMessageBox::No);
            typeMark(single, "83");
            EXPECT_TRUE(single->isVisible());
            EXPECT_EQ(edit->selectedText(), "83");
            Dialogs::setNextAnswer(QMessageBox::No);
            single->close();
            EXPECT_TRUE(single->isVisible());
            Dialogs::setNextAnswer(QMessageBox::Yes);
            single->close();
            EXPECT_FALSE(single->isVisible());
        });
        ASSERT_TRUE(dm().qry_RitternAnzeige.locate({"Nr"}, {3}));
        emit grid->doubleClicked(grid->currentIndex());
        EXPECT_EQ(Dialogs::texts(), QStringList({question, question, question}));
        // Only the confirmed close stores the mark: dancer 3's 8.0 becomes 83.0, while dancer 2's
        // 8.3 stays.
        EXPECT_EQ(column("select Wertung as x from Rittern where Wertung<>0 order by id"), "8.3,83.0");
        w->close();
    });
    main().procTieBreak();
}

TEST_F(TieBreakTest, AnEntryForAnotherPlaceNeitherKeepsADancerOutNorGainsMarks) {
    tieAtPlaceTwo();
    // Dancer 2 already has an entry with three marks, but for place 1. He must still get a new one
    // for place 2, and the old entry must keep exactly its own three marks.
    const int earlier = addEntry(dancers[1], 1, 1, 24.0);
    addEntryMarks(group, earlier, {8.0, 8.0, 8.0});
    onNextModal([](QWidget* w) { w->close(); });
    main().procTieBreak();
    EXPECT_EQ(entries(), "2/1/1=24.0,2/2/1=-,3/2/1=-");
    EXPECT_EQ(
        scalar(QString("select count(*) from Rittern where Teilnehmer_Rittern_id=%1").arg(earlier)).toInt(),
        3);
    EXPECT_EQ(tieBreakMarks(), 3 + 6);
}

TEST_F(TieBreakTest, NoRoundsGiveEntriesWithoutMarks) {
    tieAtPlaceTwo(1);
    // Set to 0 only after the evaluation, so the tie at place 2 already exists. Two dancers, three
    // judges and no rounds give 0 marks, yet both entries are written.
    exec(QString("update Gruppe set Durchgaenge=0 where id=%1").arg(group));
    onNextModal([](QWidget* w) {
        EXPECT_EQ(child<QTabBar>(w, "TabControl2")->count(), 0);
        EXPECT_EQ(w->findChild<DataGrid*>("JvDBUltimGrid1")->model()->rowCount(), 0);
        w->close();
    });
    main().procTieBreak();
    EXPECT_EQ(entries(), "2/2/1=-,3/2/1=-");
    EXPECT_EQ(tieBreakMarks(), 0);
}

}  // namespace
