#pragma once

#include "ui/u_BaseForm.h"

#include <QList>

class QComboBox;
class QLabel;
class QLineEdit;
class QSpinBox;
class QToolButton;
class Tdm;

// Enters or changes a dancer (person mode) or a judge (judge mode). It only collects the values:
// the caller presets the boxes, shows the dialog and, after an OK result, reads them and writes
// them to Person or Richter.
class Tfrm_Person : public Tfrm_BaseForm {
    Q_OBJECT
  public:
    explicit Tfrm_Person(Tdm& dm, QWidget* parent = nullptr);

    // Judge mode: all clubs, "E-Mail" in place of the sex, the number box holds the judge's "Nr.".
    bool bRichter = false;
    // The club to preselect; after "Neuen Verein erfassen" the new club.
    int iVerein_id = -1;
    // The club ids of the club box, item by item.
    QList<int> sl;

    QLineEdit* edt_Vorname = nullptr;
    QLineEdit* edt_Nachname = nullptr;
    QComboBox* cbx_Verein = nullptr;
    // Index 0 "männlich", 1 "weiblich": stored as index + 1.
    QComboBox* cbx_Geschlecht = nullptr;
    // Person mode: the year of birth ("Jahrgang"); judge mode: the judge's number ("Nr.").
    QSpinBox* edt_Jahrgang = nullptr;
    QLineEdit* edt_EMail = nullptr;

    // Shows an existing person's stored sex (0 "männlich", 1 "weiblich") instead of a proposal.
    void presetGeschlecht(int index);
    // The id of the club chosen in the box, -1 when none is.
    int selectedVereinId() const;

    // The steps of opening: fills the club box and sets up the mode. Runs when the dialog shows.
    void FormShow();
    void procNeuerVerein();

  protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;

  private:
    void fillVereine();

    Tdm& m_dm;
    QLabel* lbl_Geschlecht = nullptr;
    QLabel* lbl_Jahrgang = nullptr;
    QToolButton* sbtn_NeuerVerein = nullptr;
    bool m_geschlechtPreset = false;
};
