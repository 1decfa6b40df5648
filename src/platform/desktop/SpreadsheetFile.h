#pragma once

#include <QList>
#include <QString>
#include <QVariant>
#include <vector>

// A table as a grid shows it, written as an .xlsx workbook whose one sheet is "Tabelle1": the titles
// of the shown columns bold in row 1, the rows from row 2 on. A column keeps its place when the grid
// hides it, so a hidden column leaves its sheet column empty. A double becomes a number cell with
// two decimals and thousands separators; any other value is written as its text.
class SpreadsheetFile {
  public:
    struct Column {
        QString title;
        bool hidden = false;
    };

    explicit SpreadsheetFile(QList<Column> columns) : m_columns(std::move(columns)) {}
    // One value per column, hidden ones included.
    void addRow(QVariantList cells) { m_rows.push_back(std::move(cells)); }
    // Throws std::runtime_error with the library's text when the file cannot be written. A cell
    // that cannot be written skips the rest of its row.
    void write(const QString& path) const;

    // The number format of the number cells, in the file format's own notation.
    static const char* numberFormat();

  private:
    QList<Column> m_columns;
    std::vector<QVariantList> m_rows;
};
