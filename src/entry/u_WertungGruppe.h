#pragma once

#include "data/MarkQueries.h"
#include "ui/u_BaseForm.h"

class DataGrid;
class PanelList;
class QAction;
class QFrame;
class QLabel;
class QTabBar;
class QToolButton;
class ReportRunner;
class Tdm;

// The score overview of a group ("Wertungen"): the judges, one tab per round, and the marks the
// selected judge gave in the shown round. From here the entry window takes a judge's marks.
class Tfrm_WertungGruppe : public Tfrm_BaseForm {
    Q_OBJECT
  public:
    Tfrm_WertungGruppe(Tdm& dm, ReportRunner& report, QWidget* parent = nullptr);

    // "Wertungen eingeben" of the main window: refuses a group without judges, shows the overview
    // and evaluates the group afterwards.
    static void enterScores(Tdm& dm, ReportRunner& report, int groupId, QWidget* parent);

    int iGruppe_id = 0;
    int iDurchgang = 1;

    // Rebuilds the marks list for the selected judge and round.
    void procCreateSQL();
    // Appends the next round's tab.
    void procDurchgangNeu();
    // Enters the selected judge's marks for the shown round, from the first participant; with a
    // participant given, only that one's mark is corrected. Nothing when the event is locked.
    void enterMarks(int participantId = -1);
    // Double-click: the clicked participant's mark.
    void editMark();
    void printScoreSheet();
    // "Änderungsprotokoll" of the group.
    void printJournal();
    // Another seat on the database server changed marks or participants of the group: the list
    // reads them again, on the same participant.
    void followOtherSeat();

  protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    int selectedJudge() const;
    void sortBy(int column);

    Tdm& m_dm;
    ReportRunner& m_report;
    int iMaxDurchgang = 0;
    MarkQueries::Order m_order = MarkQueries::Order::ByMark;
    bool m_shown = false;

    QFrame* pnl_Top = nullptr;
    QToolButton* SpeedButton9 = nullptr;
    QToolButton* SpeedButton8 = nullptr;
    QToolButton* sbtn_Journal = nullptr;
    QToolButton* sbtn_Back = nullptr;
    QLabel* lbl_Titel = nullptr;
    QTabBar* TabControl1 = nullptr;
    PanelList* DBCtrlGrid1 = nullptr;
    DataGrid* JvDBUltimGrid1 = nullptr;
    QAction* act_EditWertung = nullptr;
};
