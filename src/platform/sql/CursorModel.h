#pragma once

#include "Cursor.h"

#include <QAbstractTableModel>
#include <QPointer>

// A table model over a cursor for views: one row per cursor row, one column per field (or the
// fields chosen). The view's current row and the cursor's current row follow each other.
class CursorModel : public QAbstractTableModel {
    Q_OBJECT
  public:
    explicit CursorModel(Cursor* cursor, QObject* parent = nullptr);

    Cursor* cursor() const { return m_cursor; }
    // Shows only these fields, in this order, with these titles (empty titles: the field names).
    void setColumns(const QStringList& fields, const QStringList& titles = {});
    QString fieldOf(int column) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;

    int currentRow() const;
    void setCurrentRow(int row);

  signals:
    void currentRowChanged(int row);

  private:
    QStringList fields() const;
    QPointer<Cursor> m_cursor;
    QStringList m_fields;
    QStringList m_titles;
};
