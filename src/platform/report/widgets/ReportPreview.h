#pragma once

#include <QDialog>
#include <QPageLayout>
#include <functional>
#include <optional>

class PageView;
class QComboBox;
class QLabel;
class QLineEdit;
class QPrinter;
class QSplitter;
class QToolBar;
class QTreeWidget;
class ReportEngine;
struct OutlineEntry;

// The preview of a prepared report: print, open and save prepared reports, exports, page setup,
// zoom, page navigation, the outline and find. Modal; it shows the pages the component holds.
// It opens large enough for a whole page width at the report's zoom, or, on a smaller screen,
// at the zoom that fits the page width.
class ReportPreview : public QDialog {
    Q_OBJECT
  public:
    ReportPreview(ReportEngine& engine, QWidget* parent = nullptr);
    ~ReportPreview() override;

    PageView* pageView() const { return m_view; }
    QTreeWidget* outline() const { return m_outline; }
    QComboBox* zoomBox() const { return m_zoom; }
    QList<QToolBar*> toolBars() const { return m_toolBars; }
    // "Bearbeiten" closes the preview and hands the shown template's file to `editor`; without
    // one it stays disabled.
    void setTemplateEditor(std::function<void(const QString& file)> editor);
    // Finds the next text containing `text`, after the last one found; false when none.
    bool findNext(const QString& text);
    void print();
    // Prints on `printer`, each page on its own paper size and orientation unless a page setup
    // chose one for all; asks through the print dialog when the report says so. False when
    // cancelled or nothing was printed.
    bool printTo(QPrinter& printer);
    void pageSetup();
    void openPrepared();
    void savePrepared();
    void exportPdf();
    // The PDF with one click: the report's name in the program folder, replaced; returns it, or
    // an empty text when it could not be written (the error has been shown).
    QString quickExportPdf();
    // The "PDF" button: the quick PDF, opened in the desktop's viewer; without one, a message says
    // where it was written.
    void quickPdf();
    void exportImage();
    void exportTable();
    void exportSpreadsheet();
    void exportTextDocument();
    void exportRtf();
    // The zoom at which the widest page fits a view `width` pixels wide: `zoom` when it fits, else
    // smaller.
    double fittingZoom(double zoom, int width) const;
    // Writes page images: one file when there is one page, else "name_1.png", "name_2.png"...
    // Returns the files written.
    QStringList writeImages(const QString& fileName, const char* format, int dpi = 150) const;

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    QToolBar* addToolBar();
    void setZoom(double zoom);
    // Writes the report as PDF with the template's title; false, after saying why, when it cannot.
    bool writePdf(const QString& file);
    void fillOutline();
    void addOutline(const std::vector<OutlineEntry>& entries, class QTreeWidgetItem* parent);
    void updatePageLabel(int page);
    void fitToScreen();
    QString baseName() const;
    // Asks for a file to write; empty when cancelled.
    QString askFile(const QString& caption, const QString& suffix, const QString& filter);
    void exportWith(void (*write)(const struct PreparedReport&, const QString&, const QString&),
                    const QString& caption, const QString& suffix, const QString& filter);

    ReportEngine& m_engine;
    QAction* m_edit;
    std::function<void(const QString&)> m_templateEditor;
    QList<QToolBar*> m_toolBars;
    PageView* m_view;
    QTreeWidget* m_outline;
    QSplitter* m_splitter;
    QComboBox* m_zoom;
    QLabel* m_pageLabel;
    QLineEdit* m_find;
    std::optional<QPageLayout> m_pageSetup;  // the paper chosen for all pages
    int m_foundPage = 0;
    int m_foundItem = -1;
    bool m_shown = false;
};
