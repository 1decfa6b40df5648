/*
 * Translates a cursor's signals into model notifications and a view's requests into cursor calls.
 * It keeps no row data: each cell is read from the cursor when asked for. The cursor is held by a
 * guarded pointer, so once it is destroyed the model reports no rows.
 */
#include "CursorModel.h"

#include "Cursor.h"

CursorModel::CursorModel(Cursor* cursor, QObject* parent) : QAbstractTableModel(parent), m_cursor(cursor) {
    // The rows have already changed when this signal arrives, so both halves of the reset run
    // together.
    connect(cursor, &Cursor::rowsReset, this, [this] {
        beginResetModel();
        endResetModel();
    });
    connect(cursor, &Cursor::rowChanged, this,
            [this](int row) { emit dataChanged(index(row, 0), index(row, columnCount() - 1)); });
    // An append needs both signals as a pair: this one before the cursor's row count grows,
    // rowsAppended after it.
    connect(cursor, &Cursor::rowsAboutToBeAppended, this,
            [this](int first, int last) { beginInsertRows({}, first, last); });
    connect(cursor, &Cursor::rowsAppended, this, [this] { endInsertRows(); });
    connect(cursor, &Cursor::scrolled, this, [this] { emit currentRowChanged(m_cursor->recNo()); });
}

void CursorModel::setColumns(const QStringList& fields, const QStringList& titles) {
    beginResetModel();
    m_fields = fields;
    m_titles = titles;
    endResetModel();
}

QStringList CursorModel::fields() const {
    // Without chosen columns, the cursor's current field names serve, calculated ones included.
    return m_fields.isEmpty() && m_cursor ? m_cursor->fieldNames() : m_fields;
}

QString CursorModel::fieldOf(int column) const {
    return fields().value(column);
}

int CursorModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() || !m_cursor ? 0 : m_cursor->recordCount();
}

int CursorModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(fields().size());
}

QVariant CursorModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || !m_cursor || (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    const QString field = fieldOf(index.column());
    // A column naming a field the cursor lacks shows empty cells; valueAt() would throw for it.
    return m_cursor->hasField(field) ? m_cursor->valueAt(index.row(), field) : QVariant();
}

QVariant CursorModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    // A missing or empty title falls back to the field name, so the title list may be shorter than
    // the columns.
    const QString title = m_titles.value(section);
    return title.isEmpty() ? fieldOf(section) : title;
}

bool CursorModel::canFetchMore(const QModelIndex& parent) const {
    return !parent.isValid() && m_cursor && m_cursor->isOpen() && m_cursor->canFetchMore();
}

void CursorModel::fetchMore(const QModelIndex& parent) {
    if (canFetchMore(parent))
        m_cursor->fetchMore();
}

int CursorModel::currentRow() const {
    return m_cursor ? m_cursor->recNo() : -1;
}

void CursorModel::setCurrentRow(int row) {
    // Ignoring the row the cursor is already on ends the echo when view and cursor update each
    // other; a negative row means the view has no current one.
    if (m_cursor && row >= 0 && row != m_cursor->recNo())
        m_cursor->moveTo(row);
}
