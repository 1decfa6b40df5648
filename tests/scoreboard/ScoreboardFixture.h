#pragma once

#include "CompetitionBuilder.h"
#include "ProgramFolderFixture.h"

#include <memory>

class QLabel;
class Tfrm_Main;
class Tfrm_TurnierDisplay;
class Tfrm_TurnierDisplaySettings;

// The main window on an open event, on two monitors: "Monitor 1" a 1024 × 768 laptop screen,
// "Monitor 2" a 1920 × 1080 projector. The shipped background pictures lie in the program folder.
class ScoreboardTest : public ProgramFolderTest {
  protected:
    ScoreboardTest();
    ~ScoreboardTest() override;

    // Creates the main window and opens the event (after the test wrote kw.ini, say).
    void start();
    Tfrm_Main& frm() { return *m_main; }
    CompetitionBuilder& build() { return *m_build; }
    // The open scoreboard; fails the test when there is none.
    Tfrm_TurnierDisplay& display();
    Tfrm_TurnierDisplaySettings* settings();
    // Makes the group the main window's current one and shows it on the scoreboard.
    void showGroup(int groupId);
    QLabel* text(const char* name);
    // What the group panel tells the hall: "current | next | notice", hidden texts left empty.
    QString board();
    void closeWindows();

    int organiser = 0;
    int event = 0;
    int club = 0;

  private:
    std::unique_ptr<CompetitionBuilder> m_build;
    std::unique_ptr<Tfrm_Main> m_main;
};
