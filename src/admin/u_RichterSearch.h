#pragma once

#include <QDialog>

class SearchList;
class Tdm;

// Picks a stored judge from the judges' table, ordered by surname. Whoever restricts that table
// (the group editor) sees only those judges offered.
class Tfrm_RichterSearch : public QDialog {
    Q_OBJECT
  public:
    explicit Tfrm_RichterSearch(Tdm& dm, QWidget* parent = nullptr);

    int iRichterId = -1;
    bool bOK = false;

    SearchList* list() const { return m_list; }

  private:
    SearchList* m_list;
};
