/*
 * Shows a cursor's rows as framed panels of equal height that together fill the viewport. The list
 * makes its own two-column model over the cursor, and the delegate reads the title from column 0
 * and the line from column 1. Panel height depends on the viewport and the row count, so a change
 * to either schedules a new layout.
 */
#include "PanelList.h"

#include "CursorViewLink.h"

#include "platform/sql/Cursor.h"
#include "platform/sql/CursorModel.h"

#include <QPainter>
#include <QStyledItemDelegate>

namespace {

class PanelDelegate : public QStyledItemDelegate {
  public:
    explicit PanelDelegate(PanelList* list) : QStyledItemDelegate(list), m_list(list) {}

    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override {
        return {m_list->viewport()->width(), m_list->panelHeight()};
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        const bool selected = option.state & QStyle::State_Selected;
        const QPalette& palette = option.palette;
        painter->save();
        const QRect panel = option.rect.adjusted(1, 1, -1, -1);
        painter->fillRect(panel,
                          selected ? palette.color(QPalette::Highlight) : palette.color(QPalette::Base));
        painter->setPen(palette.color(QPalette::Mid));
        painter->drawRect(panel.adjusted(0, 0, -1, -1));
        const QColor text =
            selected ? palette.color(QPalette::HighlightedText) : palette.color(QPalette::Text);
        painter->setPen(text);
        // Text keeps 6 pixels from the sides and 4 from top and bottom.
        const QRect area = panel.adjusted(6, 4, -6, -4);
        QFont bold = option.font;
        bold.setBold(true);
        const QString title = index.data().toString().trimmed();
        const QString line = index.siblingAtColumn(1).data().toString().trimmed();
        // The bold font must be set before measuring, since boundingRect uses the painter's
        // current font and the second line starts below the measured height.
        painter->setFont(bold);
        const QRect titleRect = painter->boundingRect(area, Qt::TextWordWrap, title);
        painter->drawText(area, Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, title);
        painter->setFont(option.font);
        painter->drawText(area.adjusted(0, titleRect.height(), 0, 0),
                          Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, line);
        painter->restore();
    }

  private:
    PanelList* m_list;
};

}  // namespace

PanelList::PanelList(QWidget* parent) : QListView(parent) {
    // The view does not take ownership of a delegate; the list is passed as its parent for that.
    setItemDelegate(new PanelDelegate(this));
    setSelectionMode(SingleSelection);
    setEditTriggers(NoEditTriggers);
    setUniformItemSizes(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollMode(ScrollPerItem);
}

void PanelList::setDataSource(CursorModel* dataSource, const QString& titleField, const QString& lineField) {
    // A separate model on the same cursor lets the list choose its columns without changing those
    // of the given model, which must not be null.
    m_model = new CursorModel(dataSource->cursor(), this);
    m_model->setColumns({titleField, lineField});
    setModel(m_model);
    new CursorViewLink(this, m_model);
}

void PanelList::setRowCount(int rows) {
    // At least one row, because panelHeight() divides by this number.
    m_rows = qMax(1, rows);
    scheduleDelayedItemsLayout();
}

int PanelList::panelHeight() const {
    // Whole pixels only: a viewport of 605 with 4 rows gives panels of 151 and leaves 1 pixel
    // over.
    return qMax(1, viewport()->height() / m_rows);
}

void PanelList::resizeEvent(QResizeEvent* event) {
    QListView::resizeEvent(event);
    scheduleDelayedItemsLayout();
}
