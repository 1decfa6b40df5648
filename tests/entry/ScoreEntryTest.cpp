/*
 * Drives the entry of marks as a user would, mostly by keyboard, and compares the windows, the
 * dialogs and the stored rows. Some tests show the overview themselves and call enterMarks; others
 * start from the main window, where the overview is modal too and places are worked out after it
 * closes. Callbacks passed to onNextModal must be registered before the action that opens the
 * window, and they nest when one modal window opens another. Checks on the database use points in
 * marks, while the windows show commas.
 */
#include "EntryFixture.h"
#include "app/u_Main.h"
#include "data/u_dm.h"
#include "entry/EntryParts.h"
#include "entry/MarkEdit.h"
#include "entry/u_WertungEdit.h"
#include "entry/u_WertungGruppe.h"
#include "platform/report/widgets/ReportRunner.h"
#include "ui/DataGrid.h"
#include "ui/Dialogs.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTabBar>
#include <QTest>
#include <QToolButton>

namespace {

// Compared character by character, including the unusual order of line feed before carriage
// return.
const QString kClosingQuestion = QStringLiteral(
    "Wenn Sie fortfahren, wird die Gruppe geschlossen.\n\rEs können keine weiteren Teilnehmer eingetragen "
    "werden.\n\rWollen Sie fortfahren?");

class ScoreEntryTest : public EntryTest {
  protected:
    // The overview was built with the report runner of the main window, so it has to go before the
    // base class destroys that window.
    void TearDown() override {
        if (m_overview)
            m_overview->hide();
        m_overview.reset();
        EntryTest::TearDown();
    }
    // The overview of the group, shown (not modal) so that the test can drive it.
    Tfrm_WertungGruppe& overview() {
        // A second call in the same test destroys the earlier overview, so references to it must
        // not be used afterwards.
        m_overview = std::make_unique<Tfrm_WertungGruppe>(dm(), report());
        m_overview->iGruppe_id = group;
        m_overview->show();
        return *m_overview;
    }
    template <class T>
    static T* child(QWidget* w, const char* name) {
        // Returns null if no child has both this name and this type. The callers use the result
        // unchecked, so a renamed widget crashes the test instead of failing an expectation.
        return w->findChild<T*>(QLatin1String(name));
    }
    static QString text(QWidget* w, const char* name) { return child<QLabel>(w, name)->text(); }
    static MarkEdit* edit(QWidget* w) { return child<MarkEdit>(w, "e_Wertung"); }
    // The judges' list of the overview moved to the judge.
    void selectJudge(int judge) { ASSERT_TRUE(dm().qry_RichtWert.locate({"id"}, {judge})); }
    // Lists the numbers in the present order of the query, so a comparison checks the sorting as
    // well as the content.
    QStringList shownNumbers() {
        QStringList numbers;
        for (int row = 0; row < dm().qry_WertungAnzeige.recordCount(); ++row)
            numbers << dm().qry_WertungAnzeige.valueAt(row, "Nr").toString();
        return numbers;
    }

    std::unique_ptr<Tfrm_WertungGruppe> m_overview;
};

TEST_F(ScoreEntryTest, AGroupWithoutJudgesOpensNothing) {
    build(0, 2);
    EXPECT_FALSE(opensWindow([&] { main().procScoreEntry(); }));
    ASSERT_EQ(Dialogs::records().size(), 1);
    EXPECT_EQ(Dialogs::records()[0].kind, Dialogs::Kind::Error);
    EXPECT_EQ(Dialogs::texts()[0],
              "Es muss zu der Gruppe mindestens ein Richter erfasst werden,\r\nbevor Wertungen eingegeben "
              "werden können.");
}

TEST_F(ScoreEntryTest, TheClosingQuestionCreatesTheMarkRowsOnce) {
    build(3, 4, 2);
    exec(QString("update Teilnehmer set Abgesagt=True where id=%1").arg(dancers[1]));
    Tfrm_WertungGruppe& frm = overview();
    // There is one tab for each of the two rounds.
    EXPECT_EQ(child<QTabBar>(&frm, "TabControl1")->count(), 2);

    Dialogs::setNextAnswer(QMessageBox::No);
    // Answering No must leave no trace: no entry window and no mark rows.
    EXPECT_FALSE(opensWindow([&] { frm.enterMarks(); }));
    EXPECT_EQ(markRows(), 0);
    EXPECT_EQ(Dialogs::texts(), QStringList{kClosingQuestion});

    Dialogs::setNextAnswer(QMessageBox::Yes);
    onNextModal([](QWidget* w) { child<QPushButton>(w, "BitBtn2")->click(); });
    frm.enterMarks();
    // Three judges, four dancers and two rounds give 24 rows, made in one go for the whole group
    // although the window was opened for a single judge and round.
    EXPECT_EQ(markRows(), 3 * 4 * 2);  // withdrawn dancer included
    EXPECT_EQ(scalar("select count(*) from Wertung where Wertung<>0 or gewertet").toInt(), 0);
    EXPECT_EQ(shownNumbers(), QStringList({"1", "2", "3", "4"}));

    // Starting the script again drops the texts recorded so far. The empty list below therefore
    // shows that the question is not asked a second time.
    Dialogs::startScript();
    onNextModal([](QWidget* w) { child<QPushButton>(w, "BitBtn2")->click(); });
    frm.enterMarks();
    EXPECT_TRUE(Dialogs::texts().isEmpty());
    EXPECT_EQ(markRows(), 3 * 4 * 2);
}

TEST_F(ScoreEntryTest, MarksAreTypedByKeyboardAndAnArrowDiscardsWhatWasTyped) {
    build(1, 4);
    exec(QString("update Teilnehmer set Abgesagt=True where id=%1").arg(dancers[2]));
    Tfrm_WertungGruppe& frm = overview();
    Dialogs::setNextAnswer(QMessageBox::Yes);
    // The checks run inside the callback because enterMarks does not return until the entry window
    // is closed.
    onNextModal([&](QWidget* w) {
        EXPECT_EQ(w->windowTitle(), "Wertung");
        EXPECT_EQ(text(w, "Panel1"), "1 Richter 1");
        EXPECT_EQ(text(w, "lbl_Teilnehmer"), "Tänzer 1");
        EXPECT_EQ(edit(w)->text(), "0,0");
        EXPECT_EQ(w->focusWidget(), edit(w));
        typeMark(w, "8,5");
        EXPECT_EQ(text(w, "lbl_Nr"), "2");
        typeMark(w, "9.");  // a trailing point is 9,0
        // The withdrawn dancer: no mark can be typed, OK stores 0.
        EXPECT_EQ(text(w, "lbl_Nr"), "ABGESAGT 3");
        EXPECT_FALSE(edit(w)->isEnabled());
        // The edit field is disabled here, so the key goes to whatever widget has the focus
        // instead.
        QTest::keyClick(w->focusWidget(), Qt::Key_Return);
        EXPECT_EQ(text(w, "lbl_Nr"), "4");
        // Text that is no number is refused where it is typed and nothing moves.
        QTest::keyClicks(edit(w), "x,");
        // The letter is rejected while typing but the comma is accepted. A comma alone is still no
        // number, which is why Enter does not move on.
        EXPECT_EQ(edit(w)->text(), ",");
        QTest::keyClick(edit(w), Qt::Key_Return);
        EXPECT_EQ(text(w, "lbl_Nr"), "4");
        EXPECT_EQ(w->focusWidget(), edit(w));
        // An arrow forgets the typed mark and shows what is stored.
        edit(w)->selectAll();
        QTest::keyClicks(edit(w), "7");
        child<QPushButton>(w, "bbtn_Prev")->click();
        EXPECT_EQ(text(w, "lbl_Nr"), "ABGESAGT 3");
        // The arrow keys do the same as the two buttons: from 4 back to 3 by button, to 2 by key,
        // then forward again by one of each.
        QTest::keyClick(w, Qt::Key_Up);
        EXPECT_EQ(text(w, "lbl_Nr"), "2");
        EXPECT_EQ(edit(w)->text(), "9,0");
        child<QPushButton>(w, "bbtn_Next")->click();
        QTest::keyClick(w, Qt::Key_Down);
        // Back on dancer 4 the field shows the stored 0,0; the 7 typed before leaving was not
        // kept.
        EXPECT_EQ(edit(w)->text(), "0,0");
        // The first Yes was used up by the closing question, so the range question needs an answer
        // of its own.
        Dialogs::setNextAnswer(QMessageBox::Yes);
        typeMark(w, "85");  // outside the range, but confirmed: stored as typed
        EXPECT_FALSE(w->isVisible());
    });
    frm.enterMarks();
    EXPECT_EQ(marksOf(judgesOf(group)[0]), "1:8.5,2:9.0,3:0.0,4:85.0");
    // The withdrawn dancer's line is struck through.
    auto* grid = child<DataGrid>(&frm, "JvDBUltimGrid1");
    // The best mark comes first: 85.0 for dancer 4, 9.0 for 2, 8.5 for 1 and 0.0 for 3.
    EXPECT_EQ(shownNumbers(), QStringList({"4", "2", "1", "3"}));
    EXPECT_TRUE(grid->rowStyle(3).struckOut);
    EXPECT_FALSE(grid->rowStyle(0).struckOut);
    EXPECT_EQ(grid->displayText(1, "Wertung"), "9,0");
    // The signal is emitted directly, in place of a mouse click on the column title.
    grid->horizontalHeader()->sectionClicked(0);  // "Nr"
    EXPECT_EQ(shownNumbers(), QStringList({"1", "2", "3", "4"}));
}

TEST_F(ScoreEntryTest, ACancelledRunKeepsWhatWasConfirmed) {
    build(2, 3);
    Tfrm_WertungGruppe& frm = overview();
    // Marks are entered for the judge selected in the list, here the second one.
    selectJudge(judgesOf(group)[1]);
    Dialogs::setNextAnswer(QMessageBox::Yes);
    onNextModal([](QWidget* w) {
        typeMark(w, "7,5");
        // This 9 is typed for dancer 2 but not confirmed with Enter, so closing the window must
        // leave the stored 0.0.
        QTest::keyClicks(w->focusWidget(), "9");
        child<QPushButton>(w, "BitBtn2")->click();
    });
    frm.enterMarks();
    EXPECT_EQ(marksOf(judgesOf(group)[1]), "1:7.5,2:0.0,3:0.0");
    // The first judge has rows as well, since they are created for all judges together, but they
    // are still at 0.0.
    EXPECT_EQ(marksOf(judgesOf(group)[0]), "1:0.0,2:0.0,3:0.0");

    // A double-click edits one dancer's mark and selects that dancer again.
    auto* grid = child<DataGrid>(&frm, "JvDBUltimGrid1");
    // Sorted by number, the order no longer depends on the marks, so the corrected dancer keeps
    // the same row.
    grid->horizontalHeader()->sectionClicked(0);
    ASSERT_TRUE(dm().qry_WertungAnzeige.locate({"Nr"}, {2}));
    onNextModal([](QWidget* w) {
        EXPECT_EQ(text(w, "lbl_Nr"), "2");
        typeMark(w, "8");
        // One mark corrected: OK goes back to the overview, not on to the next dancer.
        EXPECT_FALSE(w->isVisible());
    });
    emit grid->doubleClicked(grid->currentIndex());
    EXPECT_EQ(marksOf(judgesOf(group)[1]), "1:7.5,2:8.0,3:0.0");
    EXPECT_EQ(dm().qry_WertungAnzeige.value("Nr").toInt(), 2);
}

TEST_F(ScoreEntryTest, AMarkOutsideTheEventsRangeIsStoredOnlyWhenConfirmed) {
    build(1, 3);
    const int judge = judgesOf(group)[0];
    Tfrm_WertungGruppe& frm = overview();
    Dialogs::setNextAnswer(QMessageBox::Yes);  // the group is closed
    onNextModal([](QWidget* w) {
        typeMark(w, "10");  // the end of the range is inside
        // Each answer is set right before the mark that raises the question. The 10 and the 8,3
        // lie inside the range and ask nothing.
        Dialogs::setNextAnswer(QMessageBox::No);
        typeMark(w, "83");
        // No: the same dancer, the typed text selected to be overtyped, nothing stored.
        EXPECT_EQ(text(w, "lbl_Nr"), "2");
        EXPECT_EQ(edit(w)->selectedText(), "83");
        EXPECT_EQ(w->focusWidget(), edit(w));
        typeMark(w, "8,3");
        Dialogs::setNextAnswer(QMessageBox::Yes);
        // The text refused for dancer 2 is now confirmed for dancer 3. As this is the last dancer,
        // storing the mark also closes the window.
        typeMark(w, "83");
        EXPECT_FALSE(w->isVisible());
    });
    frm.enterMarks();
    EXPECT_EQ(marksOf(judge), "1:10.0,2:8.3,3:83.0");
    const QString question =
        "Die Wertung 83,0 liegt außerhalb des Wertungsbereichs 0,0 bis 10,0. Trotzdem "
        "speichern?";
    // One closing question and two range questions; the comparison below skips the first.
    ASSERT_EQ(Dialogs::records().size(), 3);
    EXPECT_EQ(Dialogs::texts().mid(1), QStringList({question, question}));
    EXPECT_EQ(Dialogs::records()[1].kind, Dialogs::Kind::Confirmation);
    // With No as the default button, a plain Enter on the question does not store the mark.
    EXPECT_EQ(Dialogs::records()[1].defaultButton, QMessageBox::No);

    // The event's own range, in a single correction: No keeps the window open, Enter then stores.
    exec(QString("update Veranstaltung set MarkMin=5, MarkMax=9.5 where id=%1").arg(event));
    Dialogs::startScript();
    auto* grid = child<DataGrid>(&frm, "JvDBUltimGrid1");
    ASSERT_TRUE(dm().qry_WertungAnzeige.locate({"Nr"}, {3}));
    // The limits were changed while the overview was already open and must apply at once: 4,5 lay
    // inside 0 to 10 but is now below 5. The upper end 9,5 still counts as inside.
    onNextModal([](QWidget* w) {
        Dialogs::setNextAnswer(QMessageBox::No);
        typeMark(w, "4,5");
        EXPECT_TRUE(w->isVisible());
        EXPECT_EQ(edit(w)->selectedText(), "4,5");
        // The refused text is still selected, so typing replaces it and does not append to it.
        typeMark(w, "9,5");
        EXPECT_FALSE(w->isVisible());
    });
    emit grid->doubleClicked(grid->currentIndex());
    EXPECT_EQ(
        Dialogs::texts(),
        QStringList{"Die Wertung 4,5 liegt außerhalb des Wertungsbereichs 5,0 bis 9,5. Trotzdem speichern?"});
    EXPECT_EQ(marksOf(judge), "1:10.0,2:8.3,3:9.5");
}

TEST_F(ScoreEntryTest, NoRoundsGiveNoRowsAndAnEmptyEntryWindow) {
    build(2, 2, 0);
    Tfrm_WertungGruppe& frm = overview();
    // The tab bar keeps one tab even when the group has no rounds.
    EXPECT_EQ(child<QTabBar>(&frm, "TabControl1")->count(), 1);
    Dialogs::setNextAnswer(QMessageBox::Yes);
    // The group can still be closed and the window opened, but there is no dancer to show. Enter
    // then closes the window without storing anything.
    onNextModal([](QWidget* w) {
        EXPECT_EQ(text(w, "lbl_Teilnehmer"), "");
        EXPECT_FALSE(edit(w)->isEnabled());
        QTest::keyClick(w->focusWidget(), Qt::Key_Return);
        EXPECT_FALSE(w->isVisible());
    });
    frm.enterMarks();
    EXPECT_EQ(markRows(), 0);
    EXPECT_EQ(dm().qry_WertungAnzeige.recordCount(), 0);
}

TEST_F(ScoreEntryTest, ALateJudgeOrDancerHasNoRows) {
    build(2, 2);
    Tfrm_WertungGruppe& frm = overview();
    Dialogs::setNextAnswer(QMessageBox::Yes);
    onNextModal([](QWidget* w) { child<QPushButton>(w, "BitBtn2")->click(); });
    // This closes the group and creates its four rows, two judges by two dancers. What is added
    // below comes too late for that.
    frm.enterMarks();
    addParticipant(group, 3);
    const int late = exec("insert into Richter (Nachname) values ('Spät')");
    exec(QString("insert into Gruppe_Richter (Gruppe_id, Richter_id, Nr) values (%1, %2, 3)")
             .arg(group)
             .arg(late));
    // The judge was inserted directly into the table, so the list has to be read again before it
    // can find the new row.
    dm().qry_RichtWert.refresh();
    ASSERT_TRUE(dm().qry_RichtWert.locate({"id"}, {late}));
    EXPECT_EQ(dm().qry_WertungAnzeige.recordCount(), 0);
    onNextModal([](QWidget* w) {
        EXPECT_EQ(text(w, "lbl_Teilnehmer"), "");
        child<QPushButton>(w, "BitBtn1")->click();
    });
    frm.enterMarks();
    selectJudge(judgesOf(group)[0]);
    EXPECT_EQ(shownNumbers(), QStringList({"1", "2"}));
    // Entering marks for the late judge created nothing: there are still 4 rows, not the 9 that
    // three judges and three dancers would give.
    EXPECT_EQ(markRows(), 4);
}

TEST_F(ScoreEntryTest, ALockedEventShowsMarksButTakesNoneAndIsStillEvaluated) {
    build(1, 2);
    // The marks must be there before the event is locked, as the entry windows take none
    // afterwards.
    addMarks(group, dancers[0], {9.0});
    addMarks(group, dancers[1], {8.0});
    lockEvent();
    onNextModal([&](QWidget* w) {
        EXPECT_FALSE(child<QToolButton>(w, "SpeedButton9")->isEnabled());
        EXPECT_EQ(dm().qry_WertungAnzeige.recordCount(), 2);
        // Neither the keys nor a double-click open the entry window.
        w->activateWindow();
        // Offscreen windows may never report active; the keys below go to the window either way.
        (void)QTest::qWaitForWindowActive(w);
        auto* grid = child<DataGrid>(w, "JvDBUltimGrid1");
        // The overview is itself modal, so this watches for a second window on top of it while
        // both shortcuts and the double-click are tried.
        EXPECT_FALSE(opensWindow([&] {
            QTest::keyClick(w, Qt::Key_E, Qt::ControlModifier);
            QTest::keyClick(w, Qt::Key_Asterisk);
            emit grid->doubleClicked(grid->model()->index(0, 0));
        }));
        child<QToolButton>(w, "sbtn_Back")->click();
    });
    main().procScoreEntry();
    // Places are still worked out when the overview closes: 9.0 comes before 8.0.
    EXPECT_EQ(places(), "1:1,2:2");
}

TEST_F(ScoreEntryTest, ASevenJudgeGroupIsEnteredByKeyboardAlone) {
    build(7, 4);
    exec(QString("update Teilnehmer set Abgesagt=True where id=%1").arg(dancers[3]));
    // Each row: one dancer's marks from judge 1 to 7, as typed from the paper sheets.
    const std::vector<QStringList> sheets{{"8", "8,5", "9", "9.0", "9,5", "9.5", "10"},
                                          {"6", "8,5", "8,5", "9", "9,5", "9,5", "9,8"},
                                          {"8,5", "8,5", "8,5", "9", "9,5", "9,5", "10"}};
    Dialogs::setNextAnswer(QMessageBox::Yes);
    onNextModal([&](QWidget* w) {
        auto* judges = child<QWidget>(w, "DBCtrlGrid1");
        for (int judge = 0; judge < 7; ++judge) {
            // A closed entry window leaves no window active.
            w->activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(w));
            judges->setFocus();
            // Starts from the top for each judge, so the number of Down presses equals the judge's
            // index wherever the selection was left.
            QTest::keyClick(judges, Qt::Key_Home);
            for (int down = 0; down < judge; ++down) QTest::keyClick(judges, Qt::Key_Down);
            // Registered while the overview is still open and before the shortcut below opens the
            // entry window. The judge is captured by value, because the callback must keep the
            // index of this turn.
            onNextModal([&, judge](QWidget* entry) {
                EXPECT_EQ(text(entry, "Panel1"), QString("%1 Richter %1").arg(judge + 1));
                // The sheets mix comma and point, so both separators pass through the window. The
                // fourth dancer has no sheet, which leaves the window on the withdrawn line.
                for (const QStringList& sheet : sheets) typeMark(entry, sheet[judge]);
                QTest::keyClick(entry->focusWidget(), Qt::Key_Enter);  // withdrawn: OK stores 0
                EXPECT_FALSE(entry->isVisible());
            });
            // The judges alternate between the two shortcuts, Ctrl+E for even indexes and the
            // asterisk for odd ones.
            QTest::keyClick(w, judge % 2 ? Qt::Key_Asterisk : Qt::Key_E,
                            judge % 2 ? Qt::NoModifier : Qt::ControlModifier);
        }
        // Dancers 1 and 3 share a 10, dancer 2 has 9,8 and the withdrawn dancer 0.
        EXPECT_EQ(shownNumbers(), QStringList({"1", "3", "2", "4"}));  // judge 7's marks, best first
        QTest::keyClick(w, Qt::Key_Escape);
    });
    main().procScoreEntry();
    // Seven entry windows were opened but the question came once, at the first.
    EXPECT_EQ(Dialogs::texts(), QStringList{kClosingQuestion});
    EXPECT_EQ(places(), "1:1,2:3,3:2,4:4");
    // The score is not the plain sum of the marks: those of the first and the third dancer both
    // add up to 63.5, yet the scores differ, 37.0 against 36.5.
    EXPECT_EQ(score(dancers[0]), 37.0);
    EXPECT_EQ(score(dancers[1]), 35.5);
    EXPECT_EQ(score(dancers[2]), 36.5);
    EXPECT_EQ(dm().qry_GrpTeiln.valueAt(0, "Platz").toInt(), 1);  // the main window shows the places
}

TEST_F(ScoreEntryTest, AWholeGroupIsKeyedRoundAfterRoundWithoutTheMouse) {
    constexpr int kJudges = 3, kDancers = 12, kRounds = 2;
    build(kJudges, kDancers, kRounds);
    // A mark of its own for every judge, dancer and round, as typed from the sheets.
    const auto sheet = [](int round, int judge, int dancer) {
        // The remainder runs from 0 to 39, so marks lie between 6,0 and 9,9 and raise no range
        // question. Round 1, judge index 0, dancer 1 gives 36 and so "9,6". The step of 7 gives
        // the twelve dancers of one sheet different marks, so a mark stored for the wrong dancer
        // would show.
        return QString::number(6.0 + 0.1 * ((dancer * 7 + judge * 13 + round * 29) % 40), 'f', 1)
            .replace('.', ',');
    };
    Dialogs::setNextAnswer(QMessageBox::Yes);  // the group is closed at the first entry
    onNextModal([&](QWidget* w) {
        auto* rounds = child<QTabBar>(w, "TabControl1");
        // Only keys, each to whatever has the focus.
        const auto key = [w](Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier) {
            // A closed entry window leaves no window active.
            w->activateWindow();
            // Waiting is needed because the application has no focus widget while none of its
            // windows is active, and the key below is sent to that widget. A failed assertion
            // leaves just this lambda.
            ASSERT_TRUE(QTest::qWaitForWindowActive(w));
            QTest::keyClick(QApplication::focusWidget(), k, m);
        };
        for (int round = 1; round <= kRounds; ++round) {
            EXPECT_EQ(rounds->currentIndex(), round - 1);
            for (int judge = 0; judge < kJudges; ++judge) {
                // Home is pressed once per round. For the other judges a single Down relies on the
                // selection staying where it was while the entry window was open.
                key(judge == 0 ? Qt::Key_Home : Qt::Key_Down);
                onNextModal([&, round, judge](QWidget* entry) {
                    EXPECT_EQ(text(entry, "Panel1"), QString("%1 Richter %1").arg(judge + 1));
                    // Taken before the first mark and compared after the last, so moving through
                    // all dancers must not resize the window.
                    const QSize size = entry->size();
                    for (int dancer = 1; dancer <= kDancers; ++dancer) {
                        EXPECT_EQ(text(entry, "lbl_Nr"), QString::number(dancer));
                        typeMark(entry, sheet(round, judge, dancer));
                    }
                    // The window closes by itself after the twelfth mark; no extra key is sent.
                    EXPECT_FALSE(entry->isVisible());
                    EXPECT_EQ(entry->size(), size);
                });
                if (judge == 1)
                    key(Qt::Key_Asterisk);
                else
                    key(Qt::Key_E, Qt::ControlModifier);
            }
            // Moves to the next round. After the second it wraps back to the first tab, which is
            // checked below.
            key(Qt::Key_Tab, Qt::ControlModifier);
        }
        // The round tabs go round both ways, by either pair of keys.
        EXPECT_EQ(rounds->currentIndex(), 0);
        key(Qt::Key_PageUp, Qt::ControlModifier);
        EXPECT_EQ(rounds->currentIndex(), 1);
        // The overview lists the rows of one judge in one round, 12 of the 72 in the table.
        EXPECT_EQ(dm().qry_WertungAnzeige.recordCount(), kDancers);
        key(Qt::Key_PageDown, Qt::ControlModifier);
        EXPECT_EQ(rounds->currentIndex(), 0);
        key(Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
        EXPECT_EQ(rounds->currentIndex(), 1);
        key(Qt::Key_Escape);
    });
    main().procScoreEntry();
    EXPECT_EQ(Dialogs::texts(), QStringList{kClosingQuestion});
    for (int round = 1; round <= kRounds; ++round)
        for (int judge = 0; judge < kJudges; ++judge) {
            // Rebuilds the expected list with the same formula used for typing, with the comma
            // turned into the point that marksOf prints.
            QStringList expected;
            for (int dancer = 1; dancer <= kDancers; ++dancer)
                expected << QString("%1:%2").arg(dancer).arg(sheet(round, judge, dancer).replace(',', '.'));
            EXPECT_EQ(marksOf(judgesOf(group)[judge], round), expected.join(',')) << round << "/" << judge;
        }
}

TEST_F(ScoreEntryTest, ALongNameNeitherWidensTheEntryWindowNorIsCutInItsText) {
    build(1, 2);
    // Both names as long as their columns allow.
    const QString surname = "Hinterkirchner-Oberschleißheim";
    const QString firstName = "Maximilian-Johannes-Bartholomä";
    exec(QString("update Person set Nachname='%1', Vorname='%2' "
                 "where id=(select Person_id from Teilnehmer where id=%3)")
             .arg(surname, firstName)
             .arg(dancers[1]));
    Tfrm_WertungGruppe& frm = overview();
    Dialogs::setNextAnswer(QMessageBox::Yes);
    onNextModal([&](QWidget* w) {
        // Measured while the first dancer's short name is shown; confirming the 8 brings up the
        // long one.
        const QSize size = w->size();
        typeMark(w, "8");
        QApplication::processEvents();  // the layout settles
        EXPECT_EQ(text(w, "lbl_Teilnehmer"), surname + " " + firstName);
        EXPECT_EQ(w->size(), size);
        // The layout must not ask for more width either, or the window would grow at the next
        // resize although its size is still unchanged here.
        EXPECT_LE(w->minimumSizeHint().width(), size.width());
        child<QPushButton>(w, "BitBtn2")->click();
    });
    frm.enterMarks();
}

TEST_F(ScoreEntryTest, TheJudgesSheetIsTheNumberedOneForTheShownRound) {
    build(2, 2, 2);
    ASSERT_TRUE(QDir().mkpath(path("Report")));
    // Both the plain sheet and the one for round 2 are present, so the test can tell which of them
    // is chosen.
    for (const QString sheet : {"PreisrichterWertung.fr3", "PreisrichterWertung2.fr3"})
        ASSERT_TRUE(QFile::copy(KW_SOURCE_DIR "/resources/Report/" + sheet, path("Report/" + sheet)));
    Tfrm_WertungGruppe& frm = overview();
    // Tab index 1 is round 2, which is the number expected in the file name and in the report
    // variable.
    child<QTabBar>(&frm, "TabControl1")->setCurrentIndex(1);
    bool previewed = false;
    onNextModal([&](QWidget* w) {
        previewed = true;
        w->close();
    });
    child<QToolButton>(&frm, "SpeedButton8")->click();
    EXPECT_TRUE(previewed);
    EXPECT_TRUE(report().fileName().endsWith("/Report/PreisrichterWertung2.fr3"));
    EXPECT_EQ(report().variable("Durchgang").toInt(), 2);
    EXPECT_EQ(report().variable("Gruppe_id").toInt(), group);
    EXPECT_TRUE(Dialogs::texts().isEmpty());

    // Without the sheet at all, the engine's error shows and the overview stays.
    QFile::remove(path("Report/PreisrichterWertung2.fr3"));
    // Both sheets are removed, so neither the numbered nor the plain one can be opened.
    QFile::remove(path("Report/PreisrichterWertung.fr3"));
    child<QToolButton>(&frm, "SpeedButton8")->click();
    // No dialog was recorded up to this point, so the single record is the error of this click.
    ASSERT_EQ(Dialogs::records().size(), 1);
    EXPECT_EQ(Dialogs::records()[0].kind, Dialogs::Kind::Error);
    EXPECT_TRUE(frm.isVisible());
}

TEST(JudgeRowCount, SixPanelsOfTheDesignedHeightRoundedHalfToEven) {
    struct Case {
        int panel, height, ppi, rows;
    };
    // A sixth of the panel height is one row, scaled by ppi over 96. A panel of 258 gives 43 per
    // row, so 300 holds 6.98 and rounds to 7; at 144 ppi a row is 64.5 and 387 holds 6. A panel of
    // 12 gives rows of 2: a height of 5 is 2.5 and goes to 2, while 7 is 3.5 and goes to 4. A
    // height of 0 still gives one row.
    for (const Case& c : {Case{258, 258, 96, 6}, Case{258, 300, 96, 7}, Case{258, 387, 144, 6},
                          Case{12, 5, 96, 2}, Case{12, 7, 96, 4}, Case{258, 0, 96, 1}})
        EXPECT_EQ(judgeRowCount(c.panel, c.height, c.ppi), c.rows)
            << c.panel << "/" << c.height << "/" << c.ppi;
}

}  // namespace
