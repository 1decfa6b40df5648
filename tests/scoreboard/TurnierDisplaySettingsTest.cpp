/*
 * Tests the window that controls the scoreboard: choice of monitor, colours, default fonts, the
 * panel in front, stepping through a group, and the extended area. The tests press its buttons and
 * then look at the scoreboard, the recorded dialogs and the exact text of kw.ini. The window can
 * stand alone, through procTurnierDisplaySettingsShow(), or come with a scoreboard through the
 * main window's button, and several buttons behave differently in the two cases. kw.ini has to be
 * written before start(), and a dialog's answer set before the click that asks for it.
 */
#include "ScoreboardFixture.h"

#include "app/u_Main.h"
#include "data/u_dm.h"
#include "scoreboard/u_TurnierDisplay.h"
#include "scoreboard/u_TurnierDisplaySettings.h"
#include "ui/Dialogs.h"

#include <QFrame>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QRadioButton>
#include <QScreen>
#include <QToolButton>

namespace {

// Holds a comment line and sections that do not belong to this window. Comparing the whole file
// against it shows that saving leaves them untouched, down to the line ends.
const QByteArray kOtherSettings =
    "; KranzlwettEx\r\n[Datenbank]\r\nPfad=Lokal\r\n\r\n[Style]\r\nLast=Amakrits\r\n";

class SettingsTest : public ScoreboardTest {
  protected:
    // The main window's "Anzeigetafel" button: the scoreboard, then this window.
    Tfrm_TurnierDisplaySettings& openBoth() {
        frm().findChild<QToolButton*>("sbtn_Scoreboard")->click();
        Tfrm_TurnierDisplaySettings* window = settings();
        // Without this check a button that opened nothing would lead to a null reference in the
        // tests.
        if (!window)
            throw std::runtime_error("no settings window");
        return *window;
    }
};

TEST_F(SettingsTest, ListsTheMonitorsAndMovesTheScoreboardToTheChosenOne) {
    writeFile("kw.ini", kOtherSettings);
    start();
    Tfrm_TurnierDisplaySettings& window = openBoth();
    ASSERT_TRUE(dm().bMonitorCreated);
    EXPECT_EQ(window.windowTitle(), "Anzeigetafel");
    QStringList entries;
    for (QRadioButton* entry : window.rg_Monitore->findChildren<QRadioButton*>()) entries << entry->text();
    EXPECT_EQ(entries, QStringList({"Monitor 1: 1024x768", "Monitor 2: 1920x1080"}));
    EXPECT_EQ(window.rg_Monitore->height(), 100);
    // The entry of the monitor the settings window is on.
    EXPECT_EQ(window.selectedMonitor(), int(QGuiApplication::screens().indexOf(window.screen())));
    EXPECT_EQ(display().backgroundName(), "BackSmall.jpg");

    // The index counts from zero, so 1 is the entry "Monitor 2", and the same 1 is stored as
    // DisplayIndex.
    window.selectMonitor(1);
    window.sbtn_Monitor->click();
    EXPECT_EQ(readFile("kw.ini"), kOtherSettings + "\r\n[Monitor]\r\nDisplayIndex=1\r\n");
    EXPECT_EQ(display().geometry(), QGuiApplication::screens().at(1)->geometry());
    // The picture was BackSmall.jpg on the 1024 × 768 screen, so moving to the 1920 × 1080 one has
    // to choose the background anew.
    EXPECT_EQ(display().backgroundName(), "BackWide.jpg");
    EXPECT_FALSE(display().groupPanelInFront());
}

TEST_F(SettingsTest, ColoursAreAppliedAndStoredAsBlueGreenRed) {
    writeFile("kw.ini", kOtherSettings);
    start();
    Tfrm_TurnierDisplaySettings& window = openBoth();
    // Red group panel, black texts until chosen otherwise.
    EXPECT_EQ(display().pnl_Gruppe->palette().color(QPalette::Window), QColor(Qt::red));
    Dialogs::setNextAnswer(QColor(0, 0, 255));
    window.findChild<QToolButton*>("sbtn_ColGruppe")->click();
    EXPECT_EQ(Dialogs::records().last().text, "#000000");  // the dialog is not preset with the swatch
    EXPECT_EQ(display().pnl_Gruppe->palette().color(QPalette::Window), QColor(0, 0, 255));
    // The stored number is blue × 65536 + green × 256 + red: pure blue gives 255 × 65536 =
    // 16711680, and the yellow chosen next gives 255 × 256 + 255 = 65535. One changed colour
    // writes all three entries.
    EXPECT_EQ(readFile("kw.ini"),
              kOtherSettings + "\r\n[Color]\r\nColFontStart=0\r\nColGruppe=16711680\r\nColFontGruppe=0\r\n");

    Dialogs::setNextAnswer(QColor(255, 255, 0));
    window.findChild<QToolButton*>("sbtn_ColFontGruppe")->click();
    EXPECT_EQ(Dialogs::records().last().text, "#0000ff");  // it starts with the colour it gave last
    EXPECT_EQ(display().text("DBText4")->palette().color(QPalette::WindowText), QColor(255, 255, 0));
    // The notice keeps its own red and does not follow the font colour of the group panel.
    EXPECT_EQ(display().text("lbl_Ausfall")->palette().color(QPalette::WindowText), QColor(Qt::red));
    // Cancelled: nothing changes, all three are written again.
    window.findChild<QToolButton*>("sbtn_ColFontStart")->click();
    // No answer was set for this click, so the dialog counts as cancelled and the text stays
    // black.
    EXPECT_EQ(display().text("dbt_StartTitel")->palette().color(QPalette::WindowText), QColor(Qt::black));
    EXPECT_TRUE(readFile("kw.ini").endsWith(
        "[Color]\r\nColFontStart=0\r\nColGruppe=16711680\r\nColFontGruppe=65535\r\n"));
}

TEST_F(SettingsTest, ColourChosenWithoutScoreboardIsShownByTheNextOne) {
    start();
    frm().procTurnierDisplaySettingsShow();
    ASSERT_TRUE(settings());
    EXPECT_FALSE(dm().bMonitorCreated);
    Dialogs::setNextAnswer(QColor(0, 128, 0));
    settings()->findChild<QToolButton*>("sbtn_ColGruppe")->click();
    // Without a scoreboard the step and close buttons must do nothing; above all they must not
    // create one.
    settings()->sbtn_Next->click();
    settings()->sbtn_Prior->click();
    settings()->sbtn_Close->click();
    EXPECT_EQ(Tfrm_TurnierDisplay::find(), nullptr);
    settings()->sbtn_DispStart->click();
    // The colour was chosen before this scoreboard existed, so it must have been kept and applied
    // when the board was made.
    EXPECT_EQ(display().pnl_Gruppe->palette().color(QPalette::Window), QColor(0, 128, 0));
    settings()->sbtn_Close->click();
    EXPECT_FALSE(dm().bMonitorCreated);
    // The close button closes the scoreboard only; the settings window stays for the next start.
    EXPECT_TRUE(settings()->isVisible());
}

TEST_F(SettingsTest, DefaultFontsNeedTheScoreboard) {
    writeFile("kw.ini", kOtherSettings + "\r\n[DBText1]\r\nLeft=10\r\nTop=20\r\nFontSize=30\r\n");
    start();
    frm().procTurnierDisplaySettingsShow();
    settings()->procShowSettings();
    settings()->sbtn_DefaultSettings->click();
    EXPECT_EQ(Dialogs::texts(),
              QStringList({"Einstellung kann nur bei angezeigtem Monitor-Fenster vorgenommen werden."}));
    EXPECT_EQ(Dialogs::records().first().kind, Dialogs::Kind::Information);
    // A refused reset leaves the stored layout in place.
    EXPECT_EQ(readFile("kw.ini"), kOtherSettings + "\r\n[DBText1]\r\nLeft=10\r\nTop=20\r\nFontSize=30\r\n");

    settings()->sbtn_DispStart->click();
    EXPECT_EQ(display().layout("DBText1").fontSize, 30);
    settings()->sbtn_DefaultSettings->click();
    EXPECT_EQ(display().layout("DBText1").fontSize, 16);
    EXPECT_EQ(display().layout("DBText1").left, 500);
    // The reset drops the stored [DBText1] section, so the built-in layout holds from now on. The
    // colours are written with their starting values; 255 is pure red, because red is the lowest
    // byte.
    EXPECT_EQ(readFile("kw.ini"),
              kOtherSettings + "\r\n[Color]\r\nColFontStart=0\r\nColGruppe=255\r\nColFontGruppe=0\r\n");
}

TEST_F(SettingsTest, GroupButtonShowsTheMainWindowsGroupAndTheStepButtonsDriveIt) {
    const int group = build().group(event, "Buben");
    // The number 3 is left out on purpose, so that stepping on has a gap to report.
    for (int nr : {1, 2, 4}) build().dancer(group, nr, QStringLiteral("Huber%1").arg(nr), "Sepp", club);
    start();
    dm().tbl_Gruppe.refresh();
    frm().procTurnierDisplaySettingsShow();
    settings()->sbtn_DispGroup->click();
    ASSERT_TRUE(display().groupPanelInFront());
    EXPECT_EQ(board(), "1 Huber1 Sepp | 2 Huber2 Sepp | ");
    settings()->sbtn_Next->click();
    // From 1 the board steps to 2, with 4 as the next dancer; the gap between them brings the
    // notice for 3. Stepping back hides the notice again.
    EXPECT_EQ(board(), "2 Huber2 Sepp | 4 Huber4 Sepp | 3 abgesagt");
    settings()->sbtn_Prior->click();
    EXPECT_EQ(board(), "1 Huber1 Sepp | 2 Huber2 Sepp | ");
    // Start brings the start panel back.
    settings()->sbtn_DispStart->click();
    EXPECT_FALSE(display().groupPanelInFront());
}

TEST_F(SettingsTest, ExtendedAreaOpensAndClosesAgainAndAgain) {
    start();
    frm().procTurnierDisplaySettingsShow();
    Tfrm_TurnierDisplaySettings& window = *settings();
    const double ppi = window.screen()->logicalDotsPerInch();
    EXPECT_EQ(Tfrm_TurnierDisplaySettings::collapsedHeight(96), 277);
    EXPECT_EQ(Tfrm_TurnierDisplaySettings::extendedHeight(144), 774);
    // The heights grow with the screen's resolution: 277 at 96 ppi becomes 277 × 120 / 96 = 346.25
    // at 120 ppi, of which 346 is used. In the same way 774 at 144 ppi stands for 516 at 96 ppi.
    EXPECT_EQ(Tfrm_TurnierDisplaySettings::collapsedHeight(120), 346);  // 346.25
    // Repeated so that a height which did not return exactly to its start would show up in the
    // next round.
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(window.Panel1->isHidden());
        EXPECT_EQ(window.height(), Tfrm_TurnierDisplaySettings::collapsedHeight(ppi));
        window.sbtn_SettingsShow->click();
        EXPECT_FALSE(window.Panel1->isHidden());
        EXPECT_TRUE(window.sbtn_SettingsShow->isHidden());
        EXPECT_EQ(window.height(), Tfrm_TurnierDisplaySettings::extendedHeight(ppi));
        window.sbtn_SettingsHide->click();
    }
    // Closed and opened again, it starts collapsed.
    window.sbtn_SettingsShow->click();
    window.close();
    frm().procTurnierDisplaySettingsShow();
    // The closed window is not brought back; a new one is made, which is why its extended area is
    // hidden although it was open at closing.
    EXPECT_NE(settings(), &window);
    EXPECT_TRUE(settings()->Panel1->isHidden());
}

}  // namespace
