#pragma once

#include "data/MarkRange.h"
#include "ui/u_BaseForm.h"

#include <optional>

class MarkEdit;
class QLabel;
class QPushButton;
class Tdm;

// The tie-break entry window ("Rittern"): a judge's tie-break marks of one repetition and round,
// dancer after dancer, each starting at 0; or, single, one given mark. OK only.
class Tfrm_RitternEdit : public Tfrm_BaseForm {
    Q_OBJECT
  public:
    explicit Tfrm_RitternEdit(Tdm& dm, QWidget* parent = nullptr);

    int iGruppe_id = 0;
    int iPlatz = 0;
    int iWiederholung = 1;
    int iRichter_id = 0;
    int iDurchgang = 1;
    bool bSingle = false;

    // Single: the mark of `person` given by `judge`, shown before the window opens.
    void showSingle(const QString& person, const QString& judge, double mark);
    // The typed value; empty when the text is no number.
    std::optional<double> value() const;
    // OK: single, closes; otherwise stores the typed mark and shows the next dancer, or closes
    // after the last. Text that is no number is refused and nothing moves; a mark outside the
    // event's range is taken only when the operator confirms it.
    void storeAndNext();
    // Single, the window closes however it is asked to, but not with a mark outside the range that
    // the operator does not confirm.
    void done(int result) override;

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    void showRow();
    void selectMark();

    Tdm& m_dm;
    bool m_shown = false;
    MarkRange m_range;
    QLabel* lbl_Titel1 = nullptr;
    QLabel* lbl_Titel2 = nullptr;
    QLabel* lbl_Teilnehmer = nullptr;
    QLabel* lbl_Nr = nullptr;
    MarkEdit* e_Wertung = nullptr;
    QPushButton* BitBtn1 = nullptr;
};
