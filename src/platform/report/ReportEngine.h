#pragma once

#include "PdfExport.h"
#include "PreparedReport.h"

#include <QDateTime>
#include <QString>
#include <QVariantMap>
#include <memory>

class Database;
class ReportTemplate;

// The report component every print action uses, one after the other: load a template, set its
// variables, prepare the pages, then preview or export them. Without widgets; the preview is
// added by ReportRunner. Errors leave as ReportError with the text for the user.
class ReportEngine {
  public:
    // `database` is the program's connection; a template whose alias names the same file uses it.
    ReportEngine(Database& database, const QString& programFolder);
    virtual ~ReportEngine();
    ReportEngine(const ReportEngine&) = delete;
    ReportEngine& operator=(const ReportEngine&) = delete;

    // Empties the component, then reads the template. A file that cannot be read raises the
    // file-open error naming it, and the component stays empty. Prepared pages stay.
    void loadFromFile(const QString& path);
    // Empties the component: template, variables and prepared pages.
    void clear();
    bool isLoaded() const { return bool(m_template); }
    ReportTemplate* report() const { return m_template.get(); }
    const QString& fileName() const { return m_fileName; }

    void setShowPrintDialog(bool show) { m_showPrintDialog = show; }
    bool showPrintDialog() const { return m_showPrintDialog; }
    void setVariable(const QString& name, const QVariant& value);
    QVariant variable(const QString& name) const;
    QVariantMap variables() const { return m_variables; }

    // Builds the pages, replacing those built before or appended to them. False when building
    // failed; lastError() has the engine's text, buildFailed() has reported it, and the pages are
    // as they were.
    bool prepareReport(bool clearLastReport = true);
    const QString& lastError() const { return m_lastError; }
    const PreparedReport& prepared() const { return m_prepared; }
    // The prepared pages in our own file, and back. Both throw ReportError naming the file.
    void savePrepared(const QString& fileName) const;
    void loadPrepared(const QString& fileName);
    const QString& programFolder() const { return m_programFolder; }

    void setOutlineVisible(bool visible) { m_outlineVisible = visible; }
    bool outlineVisible() const { return m_outlineVisible; }
    // 0: as wide as the outline's entries need.
    void setOutlineWidth(int pixels) { m_outlineWidth = pixels; }
    int outlineWidth() const { return m_outlineWidth; }

    // The preview's zoom, set whenever a report starts building: round(PPI / 96) + 0.5, halves
    // rounded to the even neighbour.
    static double zoomForPpi(double ppi);
    double previewZoom() const { return m_previewZoom; }

    PdfExportOptions& pdfExport() { return m_pdfOptions; }
    // The export's file; a relative name is taken in the program folder.
    QString pdfFilePath() const;
    // Exports the prepared pages as the PDF options say. Throws ReportError.
    virtual void exportPdf();

    // The time printed as [Date]; the current time unless set (tests).
    void setPrintTime(const QDateTime& time) { m_printTime = time; }

  protected:
    // The pixels per inch of the window the preview opens over.
    virtual double ppi() const { return 96; }
    // Tells the user why a template could not be built; the engine itself shows nothing.
    virtual void buildFailed(const QString&) {}

  public:
    // The database the template's alias names; the designer reads the fields of data sets there.
    Database& databaseFor(const ReportTemplate& report);

  private:
    Database& m_database;
    QString m_programFolder;
    std::unique_ptr<ReportTemplate> m_template;
    std::unique_ptr<Database> m_ownDatabase;
    QString m_fileName;
    QVariantMap m_variables;
    PreparedReport m_prepared;
    PdfExportOptions m_pdfOptions;
    QString m_lastError;
    QDateTime m_printTime;
    bool m_showPrintDialog = false;
    bool m_outlineVisible = false;
    int m_outlineWidth = 0;
    double m_previewZoom = 1.0;
};
