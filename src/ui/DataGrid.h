#pragma once

#include <QTableView>
#include <functional>

class CursorModel;

// A grid over one of the data module's cursors: whole rows, no editing in place, the selected row
// follows the cursor's current row and back, columns sized to fill the width.
class DataGrid : public QTableView {
    Q_OBJECT
  public:
    struct Column {
        QString field;
        QString title;
    };
    struct RowStyle {
        bool bold = false;
        bool struckOut = false;
    };

    explicit DataGrid(QWidget* parent = nullptr);

    // Shows the cursor of the data source with these columns in this order.
    void setDataSource(CursorModel* dataSource, const QList<Column>& columns);
    CursorModel* gridModel() const { return m_model; }
    // Numbers of these fields are shown with a fixed count of decimals, as a format like "0.0" says.
    void setDisplayFormat(const QStringList& fields, const QString& format);
    // Asked for every row drawn.
    void setRowStyle(std::function<RowStyle(int row)> style);
    RowStyle rowStyle(int row) const;
    // The text a cell shows.
    QString displayText(int row, const QString& field) const;
    // The column of this field is never squeezed narrower than `sample` when the others are.
    void keepColumnWide(const QString& field, const QString& sample);
    // One line shown in the middle of the grid while it has no rows.
    void setPlaceholderText(const QString& text);
    const QString& placeholderText() const { return m_placeholder; }

  protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

  private:
    friend class DataGridDelegate;
    QString formatted(const QModelIndex& index, const QVariant& value) const;
    void fitColumns();

    CursorModel* m_model = nullptr;
    QHash<QString, int> m_decimals;
    QHash<QString, QString> m_samples;
    std::function<RowStyle(int)> m_rowStyle;
    QString m_placeholder;
};
