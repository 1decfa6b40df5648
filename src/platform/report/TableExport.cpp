#include "TableExport.h"

#include "PreparedReport.h"
#include "ReportError.h"

#include <xlsxwriter.h>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentWriter>
#include <QTextTable>

#include <algorithm>
#include <map>

namespace {

QString failure(const QString& file) {
    return QStringLiteral("Die Datei „%1“ kann nicht geschrieben werden.")
        .arg(QDir::toNativeSeparators(file));
}

// The columns of the records: their texts' left edges, to the millimetre.
std::vector<int> recordColumns(const PreparedReport& report) {
    std::vector<int> lefts;
    for (const TableRow& row : report.table)
        if (row.record)
            for (const auto& [left, text] : row.cells) lefts.push_back(int(std::lround(left)));
    std::sort(lefts.begin(), lefts.end());
    lefts.erase(std::unique(lefts.begin(), lefts.end()), lefts.end());
    return lefts;
}

// The column a text at `left` belongs to: the last column that starts at or before it.
int columnOf(const std::vector<int>& columns, double left) {
    const auto it = std::upper_bound(columns.begin(), columns.end(), int(std::lround(left)));
    return it == columns.begin() ? 0 : int(it - columns.begin()) - 1;
}

// "1.234,50 €", "48,5" and "7." as numbers; everything else stays text.
bool germanNumber(QString text, double* value) {
    static const QRegularExpression pattern(
        QStringLiteral("^-?\\d{1,3}(\\.\\d{3})*(,\\d+)?$|^-?\\d+(,\\d+)?$"));
    text.remove(QStringLiteral(" €"));
    if (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    if (!pattern.match(text).hasMatch())
        return false;
    bool ok = false;
    *value = text.remove(QLatin1Char('.')).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
    return ok;
}

using Grid = std::vector<std::pair<bool, std::map<int, QString>>>;

Grid grid(const PreparedReport& report, const std::vector<int>& columns) {
    Grid rows;
    for (const TableRow& row : report.table) {
        std::map<int, QString> cells;
        for (const auto& [left, text] : row.cells) {
            QString& cell = cells[columnOf(columns, left)];
            cell = cell.isEmpty() ? text : cell + QLatin1Char(' ') + text;
        }
        rows.emplace_back(row.record, std::move(cells));
    }
    return rows;
}

}  // namespace

void TableExport::writeXlsx(const PreparedReport& report, const QString& fileName, const QString& sheetName) {
    const std::vector<int> columns = recordColumns(report);
    lxw_workbook* workbook = workbook_new(QFile::encodeName(fileName).constData());
    if (!workbook)
        throw ReportError(failure(fileName));
    lxw_worksheet* sheet = workbook_add_worksheet(workbook, sheetName.left(31).toUtf8().constData());
    lxw_format* bold = workbook_add_format(workbook);
    format_set_bold(bold);
    std::vector<int> widths(std::max<size_t>(columns.size(), 1), 6);
    int rowIndex = 0;
    for (const auto& [record, cells] : grid(report, columns)) {
        for (const auto& [column, text] : cells) {
            double number = 0;
            if (record && germanNumber(text, &number))
                worksheet_write_number(sheet, rowIndex, column, number, nullptr);
            else
                worksheet_write_string(sheet, rowIndex, column, text.toUtf8().constData(),
                                       record ? nullptr : bold);
            // A heading may run over the columns beside it; only records set the widths.
            if (record)
                widths[column] = std::max(widths[column], int(text.size()) + 2);
        }
        ++rowIndex;
    }
    for (size_t c = 0; c < widths.size(); ++c)
        worksheet_set_column(sheet, lxw_col_t(c), lxw_col_t(c), std::min(widths[c], 60), nullptr);
    if (workbook_close(workbook) != LXW_NO_ERROR)
        throw ReportError(failure(fileName));
}

void TableExport::writeOdt(const PreparedReport& report, const QString& fileName, const QString& title) {
    const std::vector<int> columns = recordColumns(report);
    QTextDocument document;
    document.setMetaInformation(QTextDocument::DocumentTitle, title);
    QTextCursor cursor(&document);
    QTextCharFormat headingFormat;
    headingFormat.setFontWeight(QFont::Bold);
    QTextTableFormat tableFormat;
    tableFormat.setBorderStyle(QTextFrameFormat::BorderStyle_None);
    tableFormat.setCellPadding(2);
    QTextTable* table = nullptr;
    for (const auto& [record, cells] : grid(report, columns)) {
        if (!record) {
            if (table) {
                cursor.movePosition(QTextCursor::End);
                table = nullptr;
            }
            QStringList texts;
            for (const auto& [column, text] : cells) texts << text;
            cursor.insertBlock();
            cursor.insertText(texts.join(QStringLiteral("  ")), headingFormat);
            continue;
        }
        if (!table) {
            cursor.insertBlock();
            table = cursor.insertTable(1, int(std::max<size_t>(columns.size(), 1)), tableFormat);
        } else {
            table->appendRows(1);
        }
        const int row = table->rows() - 1;
        for (const auto& [column, text] : cells)
            table->cellAt(row, column).firstCursorPosition().insertText(text);
    }
    QTextDocumentWriter writer(fileName, "ODF");
    if (!writer.write(&document))
        throw ReportError(failure(fileName));
}
