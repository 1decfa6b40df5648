#pragma once

#include "data/PersonSearch.h"
#include "ui/u_BaseForm.h"

#include <QList>

class QComboBox;
class QLineEdit;
class SearchList;
class Tdm;

// Picks a stored person by the beginning of the last name and by club. The club chosen last is
// offered again at the next opening.
class Tfrm_PersonSearch : public Tfrm_BaseForm {
    Q_OBJECT
  public:
    explicit Tfrm_PersonSearch(Tdm& dm, QWidget* parent = nullptr);

    // The chosen person, -1 after "Abbrechen"; bOK only after a choice.
    int iPersonId = -1;
    bool bOK = false;
    // The club ids of the club box, item by item; -1 stands for "[keiner]".
    QList<int> sl;

    using SortField = PersonSearch::SortField;
    // Runs the search with the name and club given and the order chosen by the column titles.
    void procSuchen();
    // Orders the results by these fields; a sort the query cannot carry out is dropped silently.
    void procSortieren(const QList<SortField>& fields);
    const QList<SortField>& sortFields() const { return m_sort; }

    QLineEdit* edt_Name = nullptr;
    QComboBox* cbx_Verein = nullptr;
    SearchList* list() const { return m_list; }

  protected:
    void done(int result) override;

  private:
    void titleClicked(int column);
    void clubChanged(int index);

    Tdm& m_dm;
    SearchList* m_list;
    QList<SortField> m_sort;
    bool m_filling = false;
};
