#include "ScoreboardFixture.h"

#include "app/u_Main.h"
#include "scoreboard/u_TurnierDisplay.h"

#include <QLabel>

namespace {

// Numbers edited into kw.ini by hand are taken only as far as the scoreboard can use them.
TEST_F(ScoreboardTest, LayoutNumbersFromKwIniAreClampedToWhatTheBoardCanShow) {
    writeFile("kw.ini",
              "[Style]\r\nLast=Amakrits\r\n[DBText1]\r\nLeft=2147483647\r\nTop=-2147483648\r\n"
              "FontSize=2147483647\r\n[dbt_Verein]\r\nFontSize=-5\r\n");
    start();
    frm().act_Presenter->trigger();
    const Tfrm_TurnierDisplay::Layout huge = display().layout("DBText1");
    EXPECT_EQ(huge.fontSize, 400);
    EXPECT_EQ(huge.left, 4 * 1024);
    EXPECT_EQ(huge.top, -4 * 768);
    EXPECT_EQ(display().layout("dbt_Verein").fontSize, 1);
    EXPECT_GT(text("DBText1")->font().pixelSize(), 0);
}

}  // namespace
