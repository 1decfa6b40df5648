/*
 * Writes the collected columns and rows to a workbook through libxlsxwriter. Headings and cells go
 * in first, while the widest text of each column is tracked; the widths are set from that
 * afterwards. The file itself is produced when the workbook is closed, so that is where a path
 * that cannot be written shows up.
 */
#include "SpreadsheetFile.h"

#include <xlsxwriter.h>
#include <QFile>
#include <QLocale>
#include <algorithm>
#include <stdexcept>

namespace {

// Column widths in the sheet's character units, from the longest text a column shows.
constexpr double kMinWidth = 4;
constexpr double kMaxWidth = 80;

// Used only to measure, not to fill the cell: 1234.5 is shown as "1.234,50 ", nine characters with
// the blank the number format leaves at the end.
QString shownNumber(double value) {
    static const QLocale german(QLocale::German, QLocale::Germany);
    return german.toString(value, 'f', 2) + QLatin1Char(' ');
}

// Bold text is reckoned a tenth wider, and 1.5 units are added as margin. A bold title of 10
// characters gives 12.5.
double widthFor(const QString& text, bool bold) {
    return std::clamp(text.size() * (bold ? 1.1 : 1.0) + 1.5, kMinWidth, kMaxWidth);
}

}  // namespace

const char* SpreadsheetFile::numberFormat() {
    // "_ " leaves a blank's width after a positive number and the negative part ends in a blank,
    // so the digits of both line up.
    return "#,##0.00_ ;-#,##0.00 ";
}

void SpreadsheetFile::write(const QString& path) const {
    lxw_workbook* workbook = workbook_new(QFile::encodeName(path).constData());
    if (!workbook)
        throw std::runtime_error("Die Arbeitsmappe kann nicht angelegt werden.");  // out of memory
    lxw_worksheet* sheet = workbook_add_worksheet(workbook, "Tabelle1");
    lxw_format* bold = workbook_add_format(workbook);
    format_set_bold(bold);
    lxw_format* number = workbook_add_format(workbook);
    format_set_num_format(number, numberFormat());

    // A width of 0 marks a column as not written; hidden columns keep it and are passed over when
    // the widths are set.
    std::vector<double> widths(m_columns.size(), 0);
    for (int c = 0; c < m_columns.size(); ++c) {
        if (m_columns[c].hidden)
            continue;
        worksheet_write_string(sheet, 0, lxw_col_t(c), m_columns[c].title.toUtf8().constData(), bold);
        widths[c] = widthFor(m_columns[c].title, true);
    }
    lxw_row_t row = 0;
    for (const QVariantList& cells : m_rows) {
        ++row;
        // A row shorter than the columns leaves its last cells empty; surplus values are ignored.
        for (int c = 0; c < m_columns.size() && c < cells.size(); ++c) {
            const QVariant& value = cells[c];
            if (m_columns[c].hidden || value.isNull())
                continue;
            QString shown;
            lxw_error result;
            // Only a real double becomes a number cell; an integer is written as text.
            if (value.typeId() == QMetaType::Double) {
                result = worksheet_write_number(sheet, row, lxw_col_t(c), value.toDouble(), number);
                shown = shownNumber(value.toDouble());
            } else {
                shown = value.toString();
                result =
                    worksheet_write_string(sheet, row, lxw_col_t(c), shown.toUtf8().constData(), nullptr);
            }
            if (result != LXW_NO_ERROR)
                break;
            widths[c] = std::max(widths[c], widthFor(shown, false));
        }
    }
    for (int c = 0; c < m_columns.size(); ++c)
        if (widths[c] > 0)
            worksheet_set_column(sheet, lxw_col_t(c), lxw_col_t(c), widths[c], nullptr);
    worksheet_activate(sheet);

    // Closing also frees the workbook, even on failure, so none of its pointers may be used after
    // this.
    const lxw_error closed = workbook_close(workbook);
    if (closed != LXW_NO_ERROR)
        throw std::runtime_error(QStringLiteral("Die Datei „%1“ kann nicht geschrieben werden (%2).")
                                     .arg(path, QString::fromUtf8(lxw_strerror(closed)))
                                     .toStdString());
}
