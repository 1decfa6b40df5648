#pragma once

#include <QString>

struct PreparedReport;

// The prepared report as a table: one row per line of texts, the columns of the records' texts
// and column titles by their position, headings bold, texts aligned as printed. Texts that show
// one number are numbers, with the format they are shown in. Every export is set on the report's
// paper, orientation and margins and begins a new page where the printed list does.
// Spreadsheets: a workbook (XLSX) or an OpenDocument spreadsheet (ODS), each column as wide as its
// texts, printed one page wide with the title rows on every page. Text documents: OpenDocument
// text (ODT) or RTF, with the headings as paragraphs, the records as tables of the printed
// columns' widths under their column titles, and the pictures as PNG.
class TableExport {
  public:
    // Each throws ReportError naming the file when it cannot be written.
    static void writeXlsx(const PreparedReport& report, const QString& fileName, const QString& sheetName);
    static void writeOds(const PreparedReport& report, const QString& fileName, const QString& sheetName);
    static void writeOdt(const PreparedReport& report, const QString& fileName, const QString& title);
    static void writeRtf(const PreparedReport& report, const QString& fileName, const QString& title);
};
