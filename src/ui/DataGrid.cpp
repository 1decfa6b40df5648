/*
 * Shows a cursor's rows as a read-only table with German number and date texts, row styles and
 * columns fitted to the width. Setting the data source makes a model of the grid's own on the same
 * cursor and links the current rows. Painting goes through the delegate, which asks the grid for
 * each cell's text and style. Column widths are worked out again after a model reset, a resize or
 * a new sample text.
 */
#include "DataGrid.h"

#include "CursorViewLink.h"

#include "platform/sql/Cursor.h"
#include "platform/sql/CursorModel.h"

#include <QDate>
#include <QHeaderView>
#include <QLocale>
#include <QPainter>
#include <QScreen>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTimer>

// Lends the grid's formatting and row styles to the painting of cells, and keeps no settings
// itself.
class DataGridDelegate : public QStyledItemDelegate {
  public:
    explicit DataGridDelegate(DataGrid* grid) : QStyledItemDelegate(grid), m_grid(grid) {}

    QString displayText(const QVariant& value, const QLocale&) const override {
        return m_grid->formatted(m_index, value);
    }

  protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        // The base call below runs displayText, which is given no index, so the cell must be
        // remembered first.
        m_index = index;
        QStyledItemDelegate::initStyleOption(option, index);
        const DataGrid::RowStyle style = m_grid->rowStyle(index.row());
        option->font.setBold(style.bold);
        option->font.setStrikeOut(style.struckOut);
        // The metrics must follow the changed font, or bold text would be measured with the normal
        // widths.
        option->fontMetrics = QFontMetrics(option->font);
        if (index.data().typeId() == QMetaType::Double || index.data().typeId() == QMetaType::Int)
            option->displayAlignment = Qt::AlignRight | Qt::AlignVCenter;
    }

  private:
    DataGrid* m_grid;
    mutable QModelIndex m_index;
};

namespace {
const QLocale& german() {
    static const QLocale locale(QLocale::German, QLocale::Germany);
    return locale;
}
}  // namespace

DataGrid::DataGrid(QWidget* parent) : QTableView(parent) {
    setItemDelegate(new DataGridDelegate(this));
    setSelectionBehavior(SelectRows);
    setSelectionMode(SingleSelection);
    setEditTriggers(NoEditTriggers);
    setWordWrap(false);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    verticalHeader()->hide();
    const int height = qRound(20 * logicalDpiY() / 96.0);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(height);
    horizontalHeader()->setFixedHeight(height);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
}

void DataGrid::setDataSource(CursorModel* dataSource, const QList<Column>& columns) {
    QStringList fields, titles;
    for (const Column& c : columns) {
        fields << c.field;
        titles << c.title;
    }
    // A separate model lets the grid have its own columns while it shares the cursor, and so the
    // current row, with the data source.
    m_model = new CursorModel(dataSource->cursor(), this);
    m_model->setColumns(fields, titles);
    setModel(m_model);
    // Must come after setModel, which gives the view the selection model that the link connects
    // to.
    new CursorViewLink(this, m_model);
    connect(m_model, &QAbstractItemModel::modelReset, this, &DataGrid::fitColumns);
    fitColumns();
}

void DataGrid::setDisplayFormat(const QStringList& fields, const QString& format) {
    // The decimals are the characters behind the point: "#,##0.00" has 8 characters with the point
    // at index 5, so 8 - 5 - 1 = 2. A format without a point gives 0.
    const int point = int(format.indexOf('.'));
    for (const QString& f : fields)
        m_decimals.insert(f.toLower(), point < 0 ? 0 : int(format.size()) - point - 1);
    viewport()->update();
}

void DataGrid::keepColumnWide(const QString& field, const QString& sample) {
    m_samples.insert(field.toLower(), sample);
    fitColumns();
}

void DataGrid::setRowStyle(std::function<RowStyle(int)> style) {
    m_rowStyle = std::move(style);
    viewport()->update();
}

DataGrid::RowStyle DataGrid::rowStyle(int row) const {
    return m_rowStyle ? m_rowStyle(row) : RowStyle{};
}

QString DataGrid::formatted(const QModelIndex& index, const QVariant& value) const {
    // Comes first so that a null number or date shows as an empty cell and not as a converted
    // default.
    if (value.isNull())
        return {};
    if (value.typeId() == QMetaType::Bool)
        return value.toBool() ? QStringLiteral("✓") : QString();
    if (value.typeId() == QMetaType::QDate)
        return value.toDate().toString(QStringLiteral("dd.MM.yyyy"));
    if (value.typeId() == QMetaType::QDateTime)
        return value.toDateTime().toString(QStringLiteral("dd.MM.yyyy HH:mm:ss"));
    if (value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Int) {
        // Fields are stored and looked up in lower case, so their spelling in the query does not
        // matter.
        const auto it = m_decimals.constFind(m_model->fieldOf(index.column()).toLower());
        if (it != m_decimals.constEnd())
            return german().toString(value.toDouble(), 'f', *it);
        // Up to 15 significant digits hide binary rounding: 0.1 + 0.2 shows as 0,3.
        if (value.typeId() == QMetaType::Double)
            return german().toString(value.toDouble(), 'g', 15);
    }
    return value.toString().trimmed();
}

// Gives the same text as the cell shows, or an empty one for an unknown field. Needs setDataSource
// to have been called.
QString DataGrid::displayText(int row, const QString& field) const {
    for (int c = 0; c < m_model->columnCount(); ++c)
        if (m_model->fieldOf(c).compare(field, Qt::CaseInsensitive) == 0) {
            const QModelIndex index = m_model->index(row, c);
            return formatted(index, index.data());
        }
    return {};
}

void DataGrid::resizeEvent(QResizeEvent* event) {
    QTableView::resizeEvent(event);
    fitColumns();
}

void DataGrid::fitColumns() {
    // Resize events and sample texts can come before there is a data source.
    if (!m_model || m_model->columnCount() == 0)
        return;
    const int count = m_model->columnCount();
    QList<int> natural(count);
    QList<bool> kept(count);
    int total = 0;
    int keptTotal = 0;
    for (int c = 0; c < count; ++c) {
        natural[c] = qMax(horizontalHeader()->sectionSizeHint(c), sizeHintForColumn(c));
        const auto sample = m_samples.constFind(m_model->fieldOf(c).toLower());
        kept[c] = sample != m_samples.constEnd();
        if (kept[c]) {
            // The cell's margins as the delegate adds them to a text.
            const int margins = 2 * (style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1);
            // The sample acts as a lower limit, so the column keeps its room even when the present
            // rows are shorter.
            natural[c] = qMax(natural[c], fontMetrics().horizontalAdvance(*sample) + margins);
            keptTotal += natural[c];
        }
        total += natural[c];
    }
    const int available = viewport()->width();
    if (available <= 0 || total <= 0)
        return;
    // Squeezed, the kept columns take their full width and the others share the rest.
    const bool squeezed = total > available && keptTotal > 0;
    // Kept columns wider than the whole view leave 0 to share; the others then get the minimum
    // width set below.
    const int shared = squeezed ? qMax(0, available - keptTotal) : available;
    const int sharedTotal = squeezed ? total - keptTotal : total;
    int used = 0;
    for (int c = 0; c < count; ++c) {
        // For a view of 300 and natural widths 100 (kept), 200 and 200, 200 is left for a shared
        // total of 400: the second column gets 200 * 200 / 400 = 100. The last one takes what
        // remains, 100, which also absorbs the rounding of the integer division.
        const int width = c == count - 1        ? available - used
                          : squeezed && kept[c] ? natural[c]
                                                : natural[c] * shared / qMax(1, sharedTotal);
        setColumnWidth(c, qMax(width, 20));
        used += width;
    }
}

void DataGrid::setPlaceholderText(const QString& text) {
    m_placeholder = text;
    viewport()->update();
}

void DataGrid::paintEvent(QPaintEvent* event) {
    QTableView::paintEvent(event);
    // The text appears only over an empty table, or where no model is set yet.
    if (m_placeholder.isEmpty() || (model() && model()->rowCount() > 0))
        return;
    QPainter painter(viewport());
    painter.setPen(palette().color(QPalette::Text));
    painter.drawText(viewport()->rect().adjusted(8, 8, -8, -8), Qt::AlignCenter | Qt::TextWordWrap,
                     m_placeholder);
}
