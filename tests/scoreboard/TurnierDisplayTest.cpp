/*
 * Exercises the audience display, first through its static rules on plain numbers, then through a
 * running main window. The fixture tests usually prepare kw.ini and dancers, call start(), open
 * the display with act_Presenter or showGroup, and step it with NextPart, PrevPart or keys. They
 * compare board(), which reads "current dancer | next dancer | notice of withdrawn numbers".
 * Settings reach the display through kw.ini and dancers through the database, so a test changes
 * either one and then reopens or steps the display to see the effect.
 */
#include "ScoreboardFixture.h"

#include "app/u_Main.h"
#include "data/u_dm.h"
#include "platform/desktop/IniFile.h"
#include "scoreboard/u_TurnierDisplay.h"
#include "ui/Dialogs.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QMouseEvent>
#include <QScreen>
#include <QTest>

namespace {

TEST(TurnierDisplayRules, MonitorForTheStoredIndex) {
    struct Case {
        int stored, monitors, expected;
    };
    // An index that names a connected monitor is kept; one outside the range, negative or too
    // high, gives the last monitor. So -1 and 7 of 3 both give 2, and with no monitors at all the
    // result is still 0, not -1.
    for (const Case& c : {Case{0, 1, 0}, Case{3, 1, 0}, Case{-1, 0, 0}, Case{1, 2, 1}, Case{0, 2, 0},
                          Case{2, 2, 1}, Case{-1, 3, 2}, Case{7, 3, 2}})
        EXPECT_EQ(Tfrm_TurnierDisplay::monitorIndex(c.stored, c.monitors), c.expected)
            << c.stored << " of " << c.monitors;
}

TEST(TurnierDisplayRules, BackgroundByTheMonitorsShape) {
    EXPECT_EQ(Tfrm_TurnierDisplay::backgroundFile({1920, 1080}), "BackWide.jpg");   // 16:9
    EXPECT_EQ(Tfrm_TurnierDisplay::backgroundFile({1280, 800}), "BackWide.jpg");    // 16:10
    // The limit itself belongs to the small picture: 1500 / 1000 is 1.5 and stays small, while
    // 1280 / 800 is 1.6 and is already wide.
    EXPECT_EQ(Tfrm_TurnierDisplay::backgroundFile({1500, 1000}), "BackSmall.jpg");  // exactly 3:2
    EXPECT_EQ(Tfrm_TurnierDisplay::backgroundFile({1024, 768}), "BackSmall.jpg");   // 4:3
    EXPECT_EQ(Tfrm_TurnierDisplay::backgroundFile({1280, 1024}), "BackSmall.jpg");  // 5:4
}

TEST(TurnierDisplayRules, WithdrawnNumbersBetweenCurrentAndNext) {
    EXPECT_EQ(Tfrm_TurnierDisplay::funcAbsageNr(3, 5), "4");
    EXPECT_EQ(Tfrm_TurnierDisplay::funcAbsageNr(3, 7), "4,5,6");
    // Neighbouring numbers leave nothing between them, so the text is empty.
    EXPECT_EQ(Tfrm_TurnierDisplay::funcAbsageNr(3, 4), "");
    // A next number of 0 stands for no next dancer, so nothing counts as withdrawn after the last
    // one.
    EXPECT_EQ(Tfrm_TurnierDisplay::funcAbsageNr(6, 0), "");
}

TEST(TurnierDisplayRules, ColoursAsTheSettingsFileKeepsThem) {
    // The stored integer holds red in the lowest byte and blue in the highest: 255 is red and
    // 16711680, which is 0xFF0000, is blue.
    EXPECT_EQ(Tfrm_TurnierDisplay::colourFromSetting(255), QColor(Qt::red));
    EXPECT_EQ(Tfrm_TurnierDisplay::colourFromSetting(0), QColor(Qt::black));
    EXPECT_EQ(Tfrm_TurnierDisplay::colourSetting(QColor(0, 0, 255)), 16711680);
    // Three different channel values show up a swap of any two bytes, which pure red or black
    // could not do in full.
    EXPECT_EQ(Tfrm_TurnierDisplay::colourSetting(QColor(0x12, 0x34, 0x56)), 0x563412);
}

TEST_F(ScoreboardTest, OpensMaximisedOnTheStoredMonitorWithTheStartPanel) {
    writeFile("kw.ini", "[Monitor]\nDisplayIndex=1\n");
    start();
    EXPECT_FALSE(dm().bMonitorCreated);
    frm().act_Presenter->trigger();
    ASSERT_TRUE(dm().bMonitorCreated);
    // Kept as a reference so that the second opening can be compared by address. In this test the
    // name hides the board() helper.
    Tfrm_TurnierDisplay& board = display();
    QScreen* projector = QGuiApplication::screens().at(1);
    EXPECT_EQ(board.screen(), projector);
    EXPECT_EQ(board.geometry(), projector->geometry());
    EXPECT_TRUE(board.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_FALSE(board.groupPanelInFront());
    EXPECT_EQ(board.backgroundName(), "BackWide.jpg");
    EXPECT_EQ(text("dbt_StartTitel")->text(), "Gaupreisplatteln 2026");
    EXPECT_EQ(text("dbt_StartUntertitel")->text(), "des Chiemgau-Alpenverbandes");
    EXPECT_EQ(text("lbl_Turnierinfo")->text(), "Am 14. Juni 2026\nRuhpolding");
    EXPECT_EQ(text("dbt_Verein")->text(), "GTEV D'Rauschberger Ruhpolding");
    EXPECT_TRUE(board.findChild<QWidget*>("img_Logo")->isVisibleTo(&board));
    EXPECT_EQ(text("dbt_StartTitel")->width(), board.width());

    // A second opening finds the same window.
    frm().act_Presenter->trigger();
    EXPECT_EQ(&display(), &board);
    board.close();
    EXPECT_FALSE(dm().bMonitorCreated);
    // Closing must also make find() return null; the reference taken above is not used after the
    // close.
    EXPECT_EQ(Tfrm_TurnierDisplay::find(), nullptr);
}

TEST_F(ScoreboardTest, MonitorThatIsNotConnectedMeansTheLastOneAndTheLaptopGetsTheSmallPicture) {
    // With two screens, index 5 is out of range and falls back to the last one, index 1.
    writeFile("kw.ini", "[Monitor]\nDisplayIndex=5\n");
    start();
    frm().act_Presenter->trigger();
    EXPECT_EQ(display().geometry(), QGuiApplication::screens().at(1)->geometry());
    // An open display would only be found again by the next trigger, so it has to be closed before
    // the new index can take effect.
    closeWindows();
    // Written while the program runs: the index is read at each opening, not just at start().
    IniFile(dm().kwIniPath()).writeInteger("Monitor", "DisplayIndex", 0);
    frm().act_Presenter->trigger();
    EXPECT_EQ(display().geometry(), QGuiApplication::screens().at(0)->geometry());
    EXPECT_EQ(display().backgroundName(), "BackSmall.jpg");
}

TEST_F(ScoreboardTest, MissingOrBrokenPictureLeavesThePanelWhiteWithoutAMessage) {
    // Each monitor meets a different failure: the 4:3 one finds no file, the 16:9 one finds a file
    // that is not an image.
    QFile::remove(path("BackSmall.jpg"));
    writeFile("BackWide.jpg", "kein Bild");
    for (int monitor : {0, 1}) {
        IniFile(dm().kwIniPath()).writeInteger("Monitor", "DisplayIndex", monitor);
        // The program starts only in the first pass; the second reopens the display within the
        // same run.
        if (monitor == 0)
            start();
        frm().act_Presenter->trigger();
        // Rendering the panel and reading a pixel near its corner checks what is really painted,
        // not just which file name was chosen.
        const QImage shown = display().pnl_Start->grab().toImage();
        EXPECT_EQ(shown.pixelColor(5, 5), QColor(Qt::white)) << display().backgroundName().toStdString();
        closeWindows();
    }
    EXPECT_TRUE(Dialogs::records().isEmpty());
}

TEST_F(ScoreboardTest, NothingHappensWithoutAnOpenEvent) {
    start();
    // Leaves the event, so both actions below run without one and must open no window.
    frm().procBack();
    frm().act_Presenter->trigger();
    frm().act_Gruppe->trigger();
    EXPECT_EQ(Tfrm_TurnierDisplay::find(), nullptr);
    EXPECT_FALSE(dm().bMonitorCreated);
}

TEST_F(ScoreboardTest, NoticeNamesTheStartNumbersWithdrawnBetweenCurrentAndNext) {
    const int one = build().group(event, "Buben", "2014 - 2016");
    // The last argument marks the dancer as withdrawn, here number 4 only.
    for (int nr : {1, 2, 3, 4, 5, 6})
        build().dancer(one, nr, QStringLiteral("Huber%1").arg(nr), "Sepp", club, nr == 4);
    const int three = build().group(event, "Madln");
    for (int nr : {1, 2, 3, 4, 5, 6, 7})
        build().dancer(three, nr, QStringLiteral("Maier%1").arg(nr), "Anna", club, nr >= 4 && nr <= 6);
    start();
    showGroup(one);
    ASSERT_TRUE(display().groupPanelInFront());
    EXPECT_EQ(text("dbt_Gruppe")->text(), "Buben");
    EXPECT_EQ(text("dbt_Jahrgang")->text(), "2014 - 2016");
    EXPECT_EQ(text("DBText5")->text(), "D'Falkenstoana Inzell");
    EXPECT_EQ(text("DBText1")->text(), "Gaupreisplatteln 2026");
    EXPECT_EQ(board(), "1 Huber1 Sepp | 2 Huber2 Sepp | ");
    display().NextPart();
    display().NextPart();
    // Two steps make 3 current. Number 4 is skipped, so 5 is next and the notice names the gap, as
    // funcAbsageNr(3, 5) does.
    EXPECT_EQ(board(), "3 Huber3 Sepp | 5 Huber5 Sepp | 4 abgesagt");
    display().NextPart();
    // No gap lies between 5 and 6, so the earlier notice must be cleared.
    EXPECT_EQ(board(), "5 Huber5 Sepp | 6 Huber6 Sepp | ");

    // Showing another group on the open display begins again at its first dancer, which is why two
    // steps reach number 3.
    showGroup(three);
    for (int i = 0; i < 2; ++i) display().NextPart();
    EXPECT_EQ(board(), "3 Maier3 Anna | 7 Maier7 Anna | 4,5,6 abgesagt");
    // Back from the next one, the notice comes again.
    display().NextPart();
    // Stepping back from 7 has to jump over all three withdrawn numbers to 3 and build the notice
    // anew.
    display().PrevPart();
    EXPECT_EQ(board(), "3 Maier3 Anna | 7 Maier7 Anna | 4,5,6 abgesagt");
}

TEST_F(ScoreboardTest, GroupPanelLinesAreCentredOnEachOtherAndClearOfTheTopEdge) {
    writeFile("kw.ini", "[Monitor]\nDisplayIndex=1\n");  // the 16:9 projector
    const int group = build().group(event, "Buben", "2014 - 2016");
    for (int nr : {1, 2}) build().dancer(group, nr, QStringLiteral("Huber%1").arg(nr), "Sepp", club);
    start();
    showGroup(group);
    const QWidget* panel = display().pnl_Gruppe;
    ASSERT_EQ(panel->width(), 1920);
    for (const char* name :
         {"dbt_Jahrgang", "dbt_Gruppe", "DBText4", "DBText5", "DBText3", "DBText6", "DBText1"}) {
        const QLabel* line = text(name);
        EXPECT_GE(line->y(), 8) << name;
        // Compared in doubled coordinates to avoid halves. A label 501 wide in 1920 would belong
        // at 709.5; both 709 and 710 differ by 1 here and pass.
        EXPECT_LE(std::abs(2 * line->x() + line->width() - panel->width()), 1) << name;
    }
    // The age class does not crowd the group's name beneath it.
    EXPECT_GE(text("dbt_Gruppe")->y() - text("dbt_Jahrgang")->y(),
              text("dbt_Jahrgang")->fontMetrics().ascent());
    // The picture is saved only when the variable names a folder; otherwise the test writes no
    // image.
    if (const QString keep = qEnvironmentVariable("KW_REPORT_OUTPUT"); !keep.isEmpty())
        display().grab().save(QDir(keep).filePath(QStringLiteral("scoreboard-group-16x9.png")));
}

TEST_F(ScoreboardTest, StepsStopAtBothEndsOfTheStartOrder) {
    const int group = build().group(event, "Buben");
    for (int nr : {1, 2, 3}) build().dancer(group, nr, QStringLiteral("Huber%1").arg(nr), "Sepp", club);
    start();
    showGroup(group);
    // Already at the first dancer, so the step back changes nothing.
    display().PrevPart();
    EXPECT_EQ(board(), "1 Huber1 Sepp | 2 Huber2 Sepp | ");
    QTest::keyClick(&display(), Qt::Key_PageDown);
    QTest::keyClick(&display(), Qt::Key_Right);
    // The last dancer has no successor: the second part goes blank and the order does not wrap
    // round to 1.
    EXPECT_EQ(board(), "3 Huber3 Sepp |  | ");
    QTest::keyClick(&display(), Qt::Key_Down);
    EXPECT_EQ(board(), "3 Huber3 Sepp |  | ");
    QTest::keyClick(&display(), Qt::Key_Up);
    EXPECT_EQ(board(), "2 Huber2 Sepp | 3 Huber3 Sepp | ");
    QTest::keyClick(&display(), Qt::Key_PageUp);
    // PageUp has already reached number 1, so this key meets the start of the order and the board
    // stays.
    QTest::keyClick(&display(), Qt::Key_Left);
    EXPECT_EQ(board(), "1 Huber1 Sepp | 2 Huber2 Sepp | ");
    // The centred texts stand in the middle of the panel, halves to the even neighbour.
    QLabel* current = text("DBText4");
    // nearbyint rounds halves to even in the default mode: a difference of 521 gives 260.5 and x
    // 260, while 523 gives 261.5 and x 262.
    EXPECT_EQ(current->x(), int(std::nearbyint((display().pnl_Gruppe->width() - current->width()) / 2.0)));
    QTest::keyClick(&display(), Qt::Key_Escape);
    EXPECT_FALSE(dm().bMonitorCreated);
}

TEST_F(ScoreboardTest, EmptySingleAndGappedGroupsWhenShown) {
    const int empty = build().group(event, "Leer");
    const int single = build().group(event, "Einzel");
    build().dancer(single, 1, "Huber", "Sepp", club);
    const int gapped = build().group(event, "Lücke");
    // Withdrawing 2, 4 and 5 makes one gap of a single number and one of two.
    for (int nr : {1, 2, 3, 4, 5, 6})
        build().dancer(gapped, nr, QStringLiteral("Maier%1").arg(nr), "Anna", club,
                       nr == 2 || nr == 4 || nr == 5);
    start();
    showGroup(gapped);
    EXPECT_EQ(board(), "1 Maier1 Anna | 3 Maier3 Anna | 2 abgesagt");
    display().NextPart();
    EXPECT_EQ(board(), "3 Maier3 Anna | 6 Maier6 Anna | 4,5 abgesagt");
    display().PrevPart();
    EXPECT_EQ(board(), "1 Maier1 Anna | 3 Maier3 Anna | 2 abgesagt");
    QLabel* notice = text("lbl_Ausfall");
    EXPECT_NEAR(notice->x() + notice->width() / 2.0, display().pnl_Gruppe->width() / 2.0, 1.0);
    showGroup(empty);
    // A step in a group without dancers must leave all three parts blank.
    display().NextPart();
    EXPECT_EQ(board(), " |  | ");
    showGroup(single);
    // A lone dancer stands in both places when the group is first shown; the first step then
    // blanks the second place.
    EXPECT_EQ(board(), "1 Huber Sepp | 1 Huber Sepp | ");
    display().NextPart();
    EXPECT_EQ(board(), "1 Huber Sepp |  | ");
}

TEST_F(ScoreboardTest, ChangesInTheMainWindowShowOnTheNextStep) {
    const int group = build().group(event, "Buben");
    for (int nr : {1, 2, 3, 4, 5}) build().dancer(group, nr, QStringLiteral("Huber%1").arg(nr), "Sepp", club);
    // Read from Person_id, since the locate below looks for this value in the id column of
    // qry_GrpTeiln.
    const int fourth = scalar("select Person_id from Teilnehmer where Nr=4").toInt();
    start();
    showGroup(group);
    display().NextPart();
    EXPECT_EQ(board(), "2 Huber2 Sepp | 3 Huber3 Sepp | ");
    // Number 4 withdraws at the desk and the group gets a new name.
    ASSERT_TRUE(dm().qry_GrpTeiln.locate({"id"}, {fourth}));
    // The answer has to be queued before procRemoveParticipant asks its question.
    Dialogs::setNextAnswer(QMessageBox::No);  // withdraw, not remove
    frm().procRemoveParticipant();
    ASSERT_EQ(scalar("select Abgesagt from Teilnehmer where Nr=4").toInt(), 1);
    // Written straight to the database without telling the display, so the new name can only
    // appear because the next step reads the group again.
    exec("update Gruppe set Bezeichnung='Buben II' where Bezeichnung='Buben'");
    display().NextPart();
    EXPECT_EQ(board(), "3 Huber3 Sepp | 5 Huber5 Sepp | 4 abgesagt");
    EXPECT_EQ(text("dbt_Gruppe")->text(), "Buben II");
    // Renumbered, the one dancing stays the one dancing.
    exec("update Teilnehmer set Nr=Nr+10 where Nr in (1, 2, 3)");
    // The order is now 5, 11, 12, 13. Huber3 is still the current dancer under his new number 13,
    // so one step back gives 12; following the old number 3 would lose him.
    display().PrevPart();
    EXPECT_EQ(board(), "12 Huber2 Sepp | 13 Huber3 Sepp | ");
    // The one dancing withdraws: the one after it dances now.
    exec("update Teilnehmer set Abgesagt=1 where Nr=12");
    // Number 12 was current and has withdrawn, so the step lands on 13 and not beyond it. As 13 is
    // the last, next and notice are blank.
    display().NextPart();
    EXPECT_EQ(board(), "13 Huber3 Sepp |  | ");
}

TEST_F(ScoreboardTest, DraggedTextStaysAfterARestartUntilTheLayoutIsReset) {
    // The comment line, the foreign section and the CRLF line ends are there to show that saving a
    // layout leaves them as they were.
    writeFile("kw.ini", "; Einstellungen\r\n[Style]\r\nLast=Amakrits\r\n\r\n[Monitor]\r\nDisplayIndex=0\r\n");
    start();
    frm().act_Presenter->trigger();
    QLabel* date = text("lbl_Turnierinfo");
    ASSERT_EQ(date->pos(), QPoint(360, 352));  // the laptop's 1024 × 768 is the layout's own size
    // Positions are relative to the label, and the global one is worked out at each call because
    // the label moves between events. On release no button counts as held any more.
    const auto send = [date](QEvent::Type type, QPoint at, Qt::MouseButton button) {
        QMouseEvent event(
            type, at, date->mapToGlobal(at), button,
            type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(Qt::LeftButton),
            Qt::NoModifier);
        QApplication::sendEvent(date, &event);
    };
    send(QEvent::MouseButtonPress, {10, 5}, Qt::LeftButton);
    EXPECT_TRUE(display().FDragging);
    // The pointer moves by (30, -20) from where it took hold, so the label goes from (360, 352) to
    // (390, 332).
    send(QEvent::MouseMove, {40, -15}, Qt::NoButton);
    // The label has followed the pointer, so its local position is again the point of the press
    // and the release adds no further movement.
    send(QEvent::MouseButtonRelease, {10, 5}, Qt::LeftButton);
    EXPECT_FALSE(display().FDragging);
    EXPECT_EQ(date->pos(), QPoint(390, 332));
    const QByteArray saved = readFile("kw.ini");
    // The old content must survive byte for byte, with the new section placed after it.
    EXPECT_TRUE(saved.startsWith(
        "; Einstellungen\r\n[Style]\r\nLast=Amakrits\r\n\r\n[Monitor]\r\nDisplayIndex=0\r\n"));
    EXPECT_TRUE(saved.contains("[lbl_Turnierinfo]\r\nLeft=390\r\nTop=332\r\nFontSize=22\r\n"));

    // Ends the first run, so the position found after the next start() can only come from kw.ini.
    frm().close();
    closeWindows();
    start();
    frm().act_Presenter->trigger();
    EXPECT_EQ(text("lbl_Turnierinfo")->pos(), QPoint(390, 332));

    display().procResetControls();
    EXPECT_EQ(text("lbl_Turnierinfo")->pos(), QPoint(360, 352));
    // Reset has to reach the label, the layout held in memory and the file; a section left in
    // kw.ini would bring the old position back at the next start.
    EXPECT_EQ(display().layout("lbl_Turnierinfo").left, 360);
    EXPECT_FALSE(readFile("kw.ini").contains("[lbl_Turnierinfo]"));
    EXPECT_TRUE(readFile("kw.ini").startsWith("; Einstellungen\r\n[Style]\r\nLast=Amakrits\r\n"));
}

TEST_F(ScoreboardTest, FontSizeIsAskedUntilItIsANumberAndStoredWithTheNextLayout) {
    start();
    frm().act_Presenter->trigger();
    QLabel* club = text("dbt_Verein");
    const QPoint at(5, 5);
    // The middle button picks the label whose font procAskFontSize changes, by way of
    // sFontControl.
    QMouseEvent press(QEvent::MouseButtonPress, at, club->mapToGlobal(at), Qt::MiddleButton, Qt::MiddleButton,
                      Qt::NoModifier);
    QApplication::sendEvent(club, &press);
    EXPECT_EQ(display().sFontControl, "dbt_Verein");
    const int before = club->height();
    // Answers are used in the order queued: "groß" is no number, so the question comes again and
    // takes 44, which makes two records.
    Dialogs::setNextAnswer(QStringLiteral("groß"));
    Dialogs::setNextAnswer(QStringLiteral("44"));
    display().procAskFontSize();
    EXPECT_EQ(Dialogs::records().size(), 2);
    EXPECT_EQ(Dialogs::records().at(0).caption, "Schriftgröße");
    EXPECT_EQ(Dialogs::records().at(1).text, "Schriftgröße eingeben:");
    EXPECT_EQ(display().layout("dbt_Verein").fontSize, 44);
    EXPECT_GT(club->height(), before);
    // The new size applies to the label at once but is not yet in the file; the release below
    // writes it.
    EXPECT_FALSE(readFile("kw.ini").contains("FontSize=44"));
    // Cancelling changes nothing.
    display().procAskFontSize();
    // No answer is queued for the second question, which counts as cancelling, so 44 stays.
    EXPECT_EQ(display().layout("dbt_Verein").fontSize, 44);
    QMouseEvent release(QEvent::MouseButtonRelease, at, club->mapToGlobal(at), Qt::MiddleButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(club, &release);
    // Position and size are stored together, even though only the size changed. The line ends are
    // plain here, unlike in the CRLF file of the drag test.
    EXPECT_TRUE(readFile("kw.ini").contains("[dbt_Verein]\nLeft=392\nTop=480\nFontSize=44\n"));
}

}  // namespace
