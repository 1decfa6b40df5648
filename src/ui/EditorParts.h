#pragma once

#include <QString>
#include <functional>

class DataGrid;
class QDialog;
class QFrame;
class QDialogButtonBox;
class QLabel;
class QToolButton;
class QWidget;

// Pieces the editor windows share (administration, mail, score entry).

// The coloured bar over an area of an editor ("Preisrichter", "Vereine").
QLabel* sectionBar(const QString& caption, QWidget* parent);
// A flat icon button that shows its hint and can be reached with the tab key.
QToolButton* iconButton(QWidget* parent, const char* name, const char* icon, const QString& hint,
                        int size = 24);
// Enter on a list does what its double click does; Insert and Delete click its add and remove buttons.
void listKeys(DataGrid* grid, std::function<void()> edit, QToolButton* add, QToolButton* remove);
// "OK" (the default button, "btn_OK") and "Abbrechen" ("btn_Abbrechen").
QDialogButtonBox* okCancelButtons(QWidget* parent);

// The editors' top bar: edit (Ctrl+E), save (F11 or Ctrl+S, named in its hint) and discard on the left,
// back to the main window (closes the dialog) on the right.
struct EditorBar {
    QFrame* frame;
    QToolButton* edit;
    QToolButton* save;
    QToolButton* cancel;
};
EditorBar editorBar(QDialog* dialog, const QString& editHint, const QString& saveHint,
                    const QString& cancelHint);
