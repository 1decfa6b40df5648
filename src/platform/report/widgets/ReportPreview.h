#pragma once

#include <QDialog>

class PageView;
class QComboBox;
class QLabel;
class QLineEdit;
class QSplitter;
class QTreeWidget;
class ReportEngine;
struct OutlineEntry;

// The preview of a prepared report: zoom, page navigation, the outline, find, print and
// exports. Modal; it shows the pages the component holds when it opens.
class ReportPreview : public QDialog {
    Q_OBJECT
  public:
    ReportPreview(ReportEngine& engine, QWidget* parent = nullptr);

    PageView* pageView() const { return m_view; }
    QTreeWidget* outline() const { return m_outline; }
    // Finds the next text containing `text`, after the last one found; false when none.
    bool findNext(const QString& text);
    void print();
    void exportPdf();
    void exportImage();
    void exportTable();
    void exportTextDocument();
    // Writes page images: one file when there is one page, else "name_1.png", "name_2.png"...
    // Returns the files written.
    QStringList writeImages(const QString& fileName, const char* format, int dpi = 150) const;

  private:
    void setZoom(double zoom);
    void addOutline(const std::vector<OutlineEntry>& entries, class QTreeWidgetItem* parent);
    void updatePageLabel(int page);

    ReportEngine& m_engine;
    PageView* m_view;
    QTreeWidget* m_outline;
    QSplitter* m_splitter;
    QComboBox* m_zoom;
    QLabel* m_pageLabel;
    QLineEdit* m_find;
    int m_foundPage = 0;
    int m_foundItem = -1;
};
