/*
 * Passes row changes between cursor model and view through signals, with one flag shared by both
 * directions to stop the echo.
 */
#include "CursorViewLink.h"

#include "platform/sql/CursorModel.h"

#include <QAbstractItemView>

CursorViewLink::CursorViewLink(QAbstractItemView* view, CursorModel* model)
    : QObject(view), m_view(view), m_model(model) {
    connect(model, &CursorModel::currentRowChanged, this, &CursorViewLink::followCursor);
    connect(model, &QAbstractItemModel::modelReset, this, &CursorViewLink::followCursor);
    connect(view->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &CursorViewLink::followView);
    // Brings the view to the cursor's row at once, without waiting for a signal.
    followCursor();
}

void CursorViewLink::followCursor() {
    if (m_following)
        return;
    // Setting the view's index below fires followView, which returns while this is set.
    m_following = true;
    const int row = m_model->currentRow();
    if (row >= 0 && row < m_model->rowCount()) {
        m_view->setCurrentIndex(m_model->index(row, 0));
        m_view->scrollTo(m_view->currentIndex());
    } else {
        m_view->clearSelection();
    }
    m_following = false;
}

void CursorViewLink::followView(const QModelIndex& current, const QModelIndex& previous) {
    // A move within the same row changes only the column, so the cursor stays put.
    if (m_following || !current.isValid() || current.row() == previous.row())
        return;
    m_following = true;
    m_model->setCurrentRow(current.row());
    m_following = false;
}
