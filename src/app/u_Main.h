#pragma once

#include "ui/u_BaseForm.h"

#include <QList>
#include <memory>

class BackupActions;
class LiveResults;
class DataGrid;
class PrintActions;
class ReportRunner;
class PanelList;
class ParticipantActions;
class QAction;
class QFrame;
class QLabel;
class QMenu;
class QStackedWidget;
class QToolButton;
class ScoreboardActions;
class Tdm;
class Tfrm_ReportDesigner;

// The main window: the event list, and an open event with its groups, participants and the tool
// bar that leads to every task of a competition. Its layout and keys are built in
// MainWindowLayout.cpp.
class Tfrm_Main : public Tfrm_BaseForm {
    Q_OBJECT
  public:
    explicit Tfrm_Main(Tdm& dm, QWidget* parent = nullptr);
    ~Tfrm_Main() override;

    // The theme in use.
    QString sStyle;

    bool eventOpen() const { return m_eventOpen; }
    // The current group's id, 0 when the event has none.
    int currentGroupId() const;
    // Reloads the participant list for the current group.
    void UpdateGruppe();
    // Shows under the participants whether the current group's results are final.
    void showGroupState();
    // Another seat on the database server changed the group (0: perhaps any): the participant
    // list reads it again, on the same participant.
    void followOtherSeat(int groupId);
    // The status line about the connection to the database server.
    QLabel* connectionLine() const { return lbl_Connection; }

    void procOpenEvent();
    void procBack();
    void procLock();
    void procUpdateLockButton();
    void procDeleteEvent();
    void procCopyEvent();
    // A small finished event to try the program with.
    void procDemoEvent();
    void procNewEvent();
    void procEditEvent();
    void procNewGroup();
    void procEditGroup();
    void procDeleteGroup();
    void procGroupUp();
    void procGroupDown();
    // The participant operations of ParticipantActions.
    void procNewParticipant();
    void procParticipantFromList();
    void procRemoveParticipant();
    void procParticipantDoubleClick();
    void procStartNumbers();
    // "Wertungen eingeben" and "Rittern durchführen" for the current group.
    void procScoreEntry();
    void procTieBreak();
    // act_Report (Ctrl+Alt+R): the report designer, modal.
    void showReportDesigner(const QString& file = QString());
    void mnu_StyleClick(QAction* item);
    QMenu* styleMenu() const { return m_styleMenu; }
    ReportRunner& reportRunner() { return *frxReport1; }
    // The live results, made on first use; they outlive their settings window.
    LiveResults& liveResults();
    void procLiveResults();

    // The scoreboard's actions, enabled while an event is open: on its monitor with the start panel
    // (Ctrl+Alt+A), the current group on it (Ctrl+Alt+S).
    QAction* act_Presenter = nullptr;
    QAction* act_Gruppe = nullptr;
    void procTurnierDisplaySettingsShow();

    // Rows of the group list for a list height: Round(10 × height / Round(592 × ppi / 96)), both
    // rounded half to even; at least one.
    static int groupRowCount(int listHeight, int pixelsPerInch);
    // Where a failed group copy leaves its statements.
    static QString failedCopyFile();

  protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

  private:
    void buildLayout();
    void buildTopBar(QFrame* bar);
    QWidget* buildLeftPanel();
    QWidget* buildEventPanel();
    void buildShortcuts();
    // Turns the keys on and off for the window's state, the current event's lock and the focused grid.
    void procUpdateShortcuts();
    void buildStyleMenu();
    void applyStyle(const QString& name);
    void FormResize();
    void emptyTempFolder() const;

    Tdm& m_dm;
    bool m_eventOpen = false;

    QFrame* m_topBar = nullptr;
    QToolButton* sbtn_Back = nullptr;
    QToolButton* sbtn_NewEvent = nullptr;
    QToolButton* sbtn_Open = nullptr;
    QToolButton* sbtn_Lock = nullptr;
    QToolButton* sbtn_Close = nullptr;
    QToolButton* sbtn_GroupUp = nullptr;
    QToolButton* sbtn_GroupDown = nullptr;
    QList<QToolButton*> m_lockDependent;
    QStackedWidget* m_left = nullptr;
    QStackedWidget* m_centre = nullptr;
    DataGrid* grd_Veranstaltung = nullptr;
    DataGrid* grd_Teilnehmer = nullptr;
    // Whether the group's results are final, provisional (and why) or not scored yet.
    QLabel* lbl_GroupState = nullptr;
    QLabel* lbl_Connection = nullptr;
    void showConnection(bool connected);
    PanelList* lst_Gruppe = nullptr;
    QMenu* m_styleMenu = nullptr;
    // Keys that work only in some states of the window, or only while a grid has the focus.
    QAction* act_NewEvent = nullptr;
    QAction* act_EditEvent = nullptr;
    QAction* act_DeleteEvent = nullptr;
    QAction* act_ParticipantFromList = nullptr;
    QAction* act_ExportGrid = nullptr;
    // The one report component every printing window uses.
    std::unique_ptr<ReportRunner> frxReport1;
    std::unique_ptr<PrintActions> m_printActions;
    std::unique_ptr<Tfrm_ReportDesigner> frm_ReportDesigner;
    BackupActions* m_backups = nullptr;
    ScoreboardActions* m_scoreboard = nullptr;
    std::unique_ptr<ParticipantActions> m_participants;
    std::unique_ptr<LiveResults> m_liveResults;
};
