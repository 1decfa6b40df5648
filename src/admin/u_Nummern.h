#pragma once

#include "data/StartNumbers.h"
#include "ui/u_BaseForm.h"

class DataGrid;
class QLabel;
class Tdm;

// Gives the participants of one group their start numbers: by lot, by hand or by closing up, and
// refuses to close on numbers that do not run 1, 2, 3 … without repeats or gaps. The caller
// restricts tbl_TeilnehmerNr to the group, orders it by "Nr" and sets iAnz before showing it.
class Tfrm_Nummern : public Tfrm_BaseForm {
    Q_OBJECT
  public:
    Tfrm_Nummern(Tdm& dm, int gruppeId, QWidget* parent = nullptr);

    // Participants of the group, withdrawn ones included.
    int iAnz = 0;

    void procDrawNumbers();
    void procCloseUpGaps();
    void procMoveToFront();
    void procRemoveNumbers();
    // Asks for the number of the participant in that row of the list.
    void procEnterNumber(int row);

    // The checks on the group's numbers above 0.
    bool funcKeineNummern();
    bool funcNrEinsFehlt();
    // The repeated numbers, joined by ",".
    bool funcNummernDoppelt(QString& sNummern);
    // The gaps as " a<->b", joined by ", ".
    bool funcNummernLuecken(QString& sLuecken);

    // Closes only when the group has no numbers or a complete numbering.
    void done(int result) override;

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    QList<int> idsInListOrder() const;

    Tdm& m_dm;
    StartNumbers m_numbers;
    DataGrid* grd_Nummern = nullptr;
    QLabel* lbl_Anzahl = nullptr;
};
