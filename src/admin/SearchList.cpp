/*
 * Joins a result grid and a button row for a search dialog and turns the ways of choosing into
 * signals. "OK" and a double click both end in choose(), which asks currentId() and emits either
 * chosen() or nothingChosen(). The grid and the buttons belong to the dialog, which still has to
 * put them into its layout.
 */
#include "SearchList.h"

#include "ui/EditorParts.h"

#include "platform/sql/Cursor.h"
#include "platform/sql/CursorModel.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QKeyEvent>
#include <QPushButton>

SearchList::SearchList(QDialog& dialog, CursorModel* source, const QList<DataGrid::Column>& columns,
                       const QString& idField)
    : QObject(&dialog), m_idField(idField) {
    m_grid = new DataGrid(&dialog);
    m_grid->setObjectName(QStringLiteral("grd_Suche"));
    m_grid->setDataSource(source, columns);
    m_buttons = okCancelButtons(&dialog);
    connect(m_buttons, &QDialogButtonBox::accepted, this, &SearchList::choose);
    connect(m_buttons, &QDialogButtonBox::rejected, this, &SearchList::cancelled);
    connect(m_grid, &QAbstractItemView::doubleClicked, this, &SearchList::choose);
}

bool SearchList::currentId(int& id) const {
    const Cursor* cursor = m_grid->gridModel()->cursor();
    // The id is left untouched when there is no current row, so callers must look at the result
    // first.
    if (!cursor || !cursor->isOpen() || cursor->isEmpty() || cursor->recNo() < 0)
        return false;
    id = cursor->value(m_idField).toInt();
    return true;
}

void SearchList::choose() {
    int id = -1;
    if (currentId(id))
        emit chosen(id);
    else
        emit nothingChosen();
}

void SearchList::stepFrom(QWidget* box) {
    box->installEventFilter(this);
}

bool SearchList::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        Cursor* cursor = m_grid->gridModel()->cursor();
        // Up and Down move the cursor behind the grid, and the key is consumed even at the first
        // or last row, so the box never sees it. Without an open cursor the keys pass through as
        // usual.
        if ((key == Qt::Key_Up || key == Qt::Key_Down) && cursor && cursor->isOpen()) {
            if (key == Qt::Key_Up)
                cursor->prior();
            else
                cursor->next();
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}
