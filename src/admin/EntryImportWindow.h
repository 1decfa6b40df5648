#pragma once

#include "data/EntryImport.h"

#include <QDialog>

class QComboBox;
class QTableWidget;
class QTableWidgetItem;

// The preview of returned forms, club by club: every row with what importing it does, the rows in
// doubt to settle by choosing a person, a known person's differing values to take over or not;
// "Übernehmen" enters the rows all at once.
class EntryImportWindow : public QDialog {
    Q_OBJECT
  public:
    enum Column { Club, File, Line, Surname, FirstName, Year, Group, Decision, Change, ColumnCount };

    EntryImportWindow(EntryImport& import, QList<EntryPreviewRow> rows, QWidget* parent = nullptr);

    QTableWidget* grid() const { return m_grid; }
    // The choice for the row in doubt: "neue Person" or one of the offered persons.
    QComboBox* choice(int row) const;
    // Where the chosen known person's record differs from the form: "Jahrgang: 2011 → 2012",
    // checked to take the form's values over.
    QTableWidgetItem* change(int row) const;
    void apply();

  private:
    void showChange(int row);
    EntryImport& m_import;
    QList<EntryPreviewRow> m_rows;
    QTableWidget* m_grid;
};
