#pragma once

#include <QObject>
#include <functional>

class LiveResults;
class QAction;
class QWidget;
class Tdm;
class Tfrm_TurnierDisplay;

// The scoreboard beside the main window: "Anzeigetafel" on its monitor with the start panel
// (Ctrl+Alt+A), the current group on it (Ctrl+Alt+S), and its settings window. The window enables
// both actions while an event is open.
class ScoreboardActions : public QObject {
    Q_OBJECT
  public:
    // `currentGroup` gives the id of the group to show, 0 for none; `liveResults` the live results
    // once they are made, whose address the scoreboard shows as a code.
    ScoreboardActions(Tdm& dm, QWidget* window, std::function<int()> currentGroup,
                      std::function<const LiveResults*()> liveResults);

    QAction* act_Presenter = nullptr;
    QAction* act_Gruppe = nullptr;

    // Finds the scoreboard and repaints it, or creates it on its monitor; then brings it forward.
    Tfrm_TurnierDisplay& procTurnierDisplayShow();
    // Creates the settings window when missing, otherwise refreshes it; then brings it forward.
    void procTurnierDisplaySettingsShow();
    // The button "Anzeigetafel": the scoreboard on its monitor, then its settings window.
    void procScoreboardButton();

  private:
    void procPresenter();
    void procGruppe();

    Tdm& m_dm;
    QWidget* m_window;
    std::function<int()> m_currentGroup;
    std::function<const LiveResults*()> m_liveResults;
};
