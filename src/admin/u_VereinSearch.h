#pragma once

#include <QDialog>

class QCheckBox;
class QLineEdit;
class SearchList;
class Tdm;

// Picks a stored club by the beginning of its name or place, or with "Volltext" by any part of
// either. An OK result carries the chosen club's id.
class Tfrm_VereinSearch : public QDialog {
    Q_OBJECT
  public:
    explicit Tfrm_VereinSearch(Tdm& dm, QWidget* parent = nullptr);

    // The chosen club, -1 after "Abbrechen".
    int iVereinId = -1;

    void procSuchen();
    QLineEdit* edt_Name = nullptr;
    QCheckBox* chk_Volltext = nullptr;
    SearchList* list() const { return m_list; }

  private:
    Tdm& m_dm;
    SearchList* m_list;
};
