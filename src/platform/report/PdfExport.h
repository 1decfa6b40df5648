#pragma once

#include <QString>

struct PreparedReport;

// The options of a PDF export, as a print action sets them.
struct PdfExportOptions {
    QString fileName;
    QString keywords;
    QString title;
    bool showDialog = false;  // ask for the file first (the preview's export does)
    bool backgrounds = true;  // fills of texts and rectangles
    bool openAfterExport = false;
    bool outline = true;
};

// Writes the pages with QPdfWriter (fonts embedded), then adds what it cannot write, the
// document keywords and the outline, with libqpdf; the file is replaced only when all of it worked.
class PdfExport {
  public:
    // Throws ReportError naming the file when it cannot be written.
    static void write(const PreparedReport& report, const PdfExportOptions& options);
};
