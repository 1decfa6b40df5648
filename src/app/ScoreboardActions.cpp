/*
 * Drives the scoreboard and its settings window from two actions and a button. Both windows are
 * looked up by their own find() on each call and created only when missing, so no pointer to them
 * is kept here. The settings window sends its requests back through the same actions, and the
 * scoreboard can ask for the settings window in turn.
 */
#include "ScoreboardActions.h"

#include "live/LiveResults.h"
#include "platform/sql/SqlError.h"
#include "scoreboard/u_TurnierDisplay.h"
#include "scoreboard/u_TurnierDisplaySettings.h"
#include "ui/Dialogs.h"

#include <QAction>
#include <QCoreApplication>
#include <QWidget>

// The window owns this object, which owns the two actions. Adding them to the window makes their
// shortcuts work there.
ScoreboardActions::ScoreboardActions(Tdm& dm, QWidget* window, std::function<int()> currentGroup,
                                     std::function<const LiveResults*()> liveResults)
    : QObject(window),
      m_dm(dm),
      m_window(window),
      m_currentGroup(std::move(currentGroup)),
      m_liveResults(std::move(liveResults)) {
    act_Presenter = new QAction(QStringLiteral("Anzeigetafel"), this);
    act_Presenter->setObjectName(QStringLiteral("act_Presenter"));
    act_Presenter->setShortcut(QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_A));
    connect(act_Presenter, &QAction::triggered, this, &ScoreboardActions::procPresenter);
    act_Gruppe = new QAction(QStringLiteral("Gruppe anzeigen"), this);
    act_Gruppe->setObjectName(QStringLiteral("act_Gruppe"));
    act_Gruppe->setShortcut(QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_S));
    connect(act_Gruppe, &QAction::triggered, this, &ScoreboardActions::procGruppe);
    window->addActions({act_Presenter, act_Gruppe});
}

Tfrm_TurnierDisplay& ScoreboardActions::procTurnierDisplayShow() {
    Tfrm_TurnierDisplay* display = Tfrm_TurnierDisplay::find();
    if (display) {
        display->update();
    } else {
        display = new Tfrm_TurnierDisplay(m_dm, m_window);
        // Connected only on creation; doing it for a scoreboard already found would add a second
        // connection and run the slot twice per request.
        connect(display, &Tfrm_TurnierDisplay::settingsRequested, this,
                &ScoreboardActions::procTurnierDisplaySettingsShow);
        // Made for the hall: a new scoreboard goes straight to its monitor.
        display->placeOnMonitor(Tfrm_TurnierDisplay::storedMonitor(m_dm));
        // Null until the live results are made; the scoreboard then starts without a code.
        if (const LiveResults* live = m_liveResults())
            display->showQrCode(live->scoreboardQrCode());
    }
    display->raise();
    return *display;
}

void ScoreboardActions::procPresenter() {
    procTurnierDisplayShow();
    QCoreApplication::processEvents();
    // Looked up again because the events just processed may have closed the scoreboard, which
    // would leave the earlier reference dangling.
    Tfrm_TurnierDisplay* display = Tfrm_TurnierDisplay::find();
    if (!display)
        return;
    // Also moves a scoreboard that was already open, which procTurnierDisplayShow leaves where it
    // is.
    display->placeOnMonitor(Tfrm_TurnierDisplay::storedMonitor(m_dm));
    display->FormShow();
    display->raise();
    display->activateWindow();
}

void ScoreboardActions::procGruppe() {
    const int group = m_currentGroup();
    if (group == 0)
        return;
    // The group is opened before the scoreboard is touched, so a database error leaves the display
    // as it was.
    try {
        Tfrm_TurnierDisplay::procOpenGroup(m_dm, group);
    } catch (const SqlError& e) {
        Dialogs::error(m_window, e.text());
        return;
    }
    Tfrm_TurnierDisplay& display = procTurnierDisplayShow();
    display.procShowGroupTexts();
    display.ShowPanelGruppe();
    // Centred after the texts are set and the panel is shown, as both can affect the layout.
    display.procCenterControls();
    display.announceStep();
}

void ScoreboardActions::procScoreboardButton() {
    // The trigger runs procPresenter to its end before returning, so the settings window comes up
    // last, in front.
    act_Presenter->trigger();
    procTurnierDisplaySettingsShow();
}

void ScoreboardActions::procTurnierDisplaySettingsShow() {
    if (Tfrm_TurnierDisplaySettings* settings = Tfrm_TurnierDisplaySettings::find()) {
        settings->update();
        settings->raise();
        settings->activateWindow();
        return;
    }
    auto* settings = new Tfrm_TurnierDisplaySettings(m_dm, m_window);
    connect(settings, &Tfrm_TurnierDisplaySettings::startRequested, act_Presenter, &QAction::trigger);
    // The scoreboard is brought up first and the group put on it second; the other way round,
    // procPresenter's FormShow would run after the group was shown.
    connect(settings, &Tfrm_TurnierDisplaySettings::groupRequested, this, [this] {
        procScoreboardButton();
        act_Gruppe->trigger();
    });
    settings->show();
}
