#pragma once

#include "ui/DataGrid.h"

#include <QObject>

class QDialog;
class QDialogButtonBox;
class QWidget;

// What the search dialogs share: the result grid and the row of "OK" (default) and "Abbrechen".
// "OK", a double click or Enter on a row choose the current row; an empty result offers no choice.
// Up and down in the search box step through the results, so one can type and pick at once.
class SearchList : public QObject {
    Q_OBJECT
  public:
    SearchList(QDialog& dialog, CursorModel* source, const QList<DataGrid::Column>& columns,
               const QString& idField);

    DataGrid* grid() const { return m_grid; }
    QDialogButtonBox* buttons() const { return m_buttons; }
    // Lets the arrow keys in this box move through the results.
    void stepFrom(QWidget* box);
    // The id of the current row; false with an empty result.
    bool currentId(int& id) const;

  signals:
    void chosen(int id);
    // "OK" with an empty result.
    void nothingChosen();
    void cancelled();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void choose();

    DataGrid* m_grid;
    QDialogButtonBox* m_buttons;
    QString m_idField;
};
