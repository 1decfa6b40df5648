#pragma once

#include "ui/u_BaseForm.h"

#include <QList>

class DataGrid;
class PanelList;
class QAction;
class QFrame;
class QLabel;
class QMenu;
class QStackedWidget;
class QToolButton;
class Tdm;

// The main window: the event list, and an open event with its groups, participants and the tool
// bar that leads to every task of a competition.
class Tfrm_Main : public Tfrm_BaseForm {
    Q_OBJECT
  public:
    explicit Tfrm_Main(Tdm& dm, QWidget* parent = nullptr);

    // The theme in use.
    QString sStyle;

    bool eventOpen() const { return m_eventOpen; }
    // Reloads the participant list for the current group.
    void UpdateGruppe();

    void procOpenEvent();
    void procBack();
    void procLock();
    void procUpdateLockButton();
    void procDeleteEvent();
    void procCopyEvent();
    void procNewEvent();
    void procEditEvent();
    void procNewGroup();
    void procEditGroup();
    void procDeleteGroup();
    void procGroupUp();
    void procGroupDown();
    void procNewParticipant();
    void mnu_StyleClick(QAction* item);
    QMenu* styleMenu() const { return m_styleMenu; }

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
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void buildTopBar(QFrame* bar);
    QWidget* buildLeftPanel();
    QWidget* buildEventPanel();
    void buildStyleMenu();
    void applyStyle(const QString& name);
    bool handleKey(QKeyEvent* event);
    bool eventLocked() const;
    void moveGroup(bool up);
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
    PanelList* lst_Gruppe = nullptr;
    QMenu* m_styleMenu = nullptr;
};
