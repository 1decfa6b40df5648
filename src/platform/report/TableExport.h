#pragma once

#include <QString>

struct PreparedReport;

// The prepared report as a table: a workbook (XLSX) with one row per data record and the
// columns of the record's texts by their position, headings bold, widths fitted; or a text
// document (ODT) with the headings as paragraphs and the records as tables.
class TableExport {
  public:
    // Both throw ReportError naming the file when it cannot be written.
    static void writeXlsx(const PreparedReport& report, const QString& fileName, const QString& sheetName);
    static void writeOdt(const PreparedReport& report, const QString& fileName, const QString& title);
};
