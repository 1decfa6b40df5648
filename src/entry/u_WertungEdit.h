#pragma once

#include "data/MarkRange.h"
#include "ui/u_BaseForm.h"

class MarkEdit;
class QLabel;
class QPushButton;
class Tdm;

// The entry window ("Wertung"): the marks of one judge for one round, participant after
// participant in start-number order. OK stores and moves on; the arrows move without storing.
class Tfrm_WertungEdit : public Tfrm_BaseForm {
    Q_OBJECT
  public:
    explicit Tfrm_WertungEdit(Tdm& dm, QWidget* parent = nullptr);

    int iGruppe_id = 0;
    int iDurchgang = 1;
    // The participant to start with; -1 for the first.
    int iTeilnehmer_id = -1;
    int iRichter_id = 0;
    // One mark corrected from the overview: OK stores it and closes.
    bool bSingle = false;

    // OK: stores the typed mark (0 for a withdrawn participant) and shows the next participant, or
    // closes after the last. Text that is no number is refused and nothing moves; a mark outside the
    // event's range is stored only when the operator confirms it.
    void storeAndNext();
    // The arrows: move without storing, the marks read afresh.
    void showPrevious();
    void showNext();

  protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

  private:
    void openList();
    void showParticipant();
    void moveBy(int step);
    // The typed text selected again, ready to be overtyped.
    void selectMark();

    Tdm& m_dm;
    bool m_shown = false;
    MarkRange m_range;
    QLabel* Panel1 = nullptr;
    QLabel* lbl_Teilnehmer = nullptr;
    QLabel* lbl_Nr = nullptr;
    MarkEdit* e_Wertung = nullptr;
    QPushButton* BitBtn1 = nullptr;
    QPushButton* bbtn_Prev = nullptr;
    QPushButton* bbtn_Next = nullptr;
    QPushButton* BitBtn2 = nullptr;
};
