#pragma once

#include "ui/u_BaseForm.h"

#include <functional>

class DataGrid;
class PanelList;
class QAction;
class QCheckBox;
class QFrame;
class QLabel;
class QTabBar;
class QToolButton;
class ReportRunner;
class Tdm;

// The tie-break of one place ("Rittern"): the dancers who hold it, their results over all judges
// or one judge's marks, one tab per repetition and per round. From here the judges' tie-break
// marks are entered and a further repetition is started while the place stays tied.
class Tfrm_RitternGruppe : public Tfrm_BaseForm {
    Q_OBJECT
  public:
    Tfrm_RitternGruppe(Tdm& dm, ReportRunner& report, QWidget* parent = nullptr);

    // "Rittern durchführen" of the main window: finds the places to dance off in the group, opens
    // this window for each in ascending order and places the group after each; `refresh` shows the
    // new places in the main window.
    static void runTieBreaks(Tdm& dm, ReportRunner& report, int groupId, QWidget* parent,
                             const std::function<void()>& refresh);

    int iGruppe_id = 0;
    int iDurchgang = 1;
    int iPlatz = 0;
    int iWiederholung = 1;

    // Rebuilds the list: every dancer's result (overall view) or the selected judge's marks.
    void buildOverview();
    // Enters the selected judge's marks for the shown repetition and round, then computes every
    // dancer's result. Nothing when the event is locked.
    void enterMarks();
    // Double-click in the per-judge view: one mark, stored however its window closes.
    void editMark();
    // Starts a further repetition when the results are still tied; nothing when locked.
    void decideRepetition();
    void printSheet();

  protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    int selectedJudge() const;

    Tdm& m_dm;
    ReportRunner& m_report;
    bool m_shown = false;

    QFrame* pnl_Top = nullptr;
    QLabel* lbl_Titel1 = nullptr;
    QLabel* lbl_Titel2 = nullptr;
    // Tells of earlier entries of this place that a correction replaced.
    QLabel* lbl_Replaced = nullptr;
    QToolButton* SpeedButton8 = nullptr;
    QToolButton* SpeedButton9 = nullptr;
    QToolButton* SpeedButton10 = nullptr;
    QToolButton* sbtn_Back = nullptr;
    QTabBar* TabControl1 = nullptr;
    QTabBar* TabControl2 = nullptr;
    PanelList* DBCtrlGrid1 = nullptr;
    DataGrid* JvDBUltimGrid1 = nullptr;
    QCheckBox* cbx_Gesamt = nullptr;
    QAction* act_EditRittern = nullptr;
};
