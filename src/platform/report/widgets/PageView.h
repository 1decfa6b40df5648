#pragma once

#include <QAbstractScrollArea>
#include <QRectF>

struct PreparedReport;

// The pages of a prepared report one below the other, drawn by the one paint routine.
class PageView : public QAbstractScrollArea {
    Q_OBJECT
  public:
    explicit PageView(const PreparedReport& report, QWidget* parent = nullptr);

    double zoom() const { return m_zoom; }
    void setZoom(double zoom);
    // The zoom at which a page fills the width, or the whole page, of the view.
    double fitWidthZoom() const;
    double fitPageZoom() const;
    // The room the view needs to show the widest page whole at `zoom`, scroll bar included.
    QSize sizeFor(double zoom) const;
    int currentPage() const;
    // Scrolls so that `topMm` of the page is at the top of the view.
    void showPage(int page, double topMm = 0);
    // Marks a rectangle (millimetres) on a page and scrolls it into view; an empty one clears.
    void highlight(int page, const QRectF& rect);

  signals:
    void currentPageChanged(int page);

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

  private:
    double pixelsPerMm() const;
    QRectF pageRect(int page) const;  // in content pixels
    void updateScrollBars();

    const PreparedReport& m_report;
    double m_zoom = 1.0;
    int m_highlightPage = -1;
    QRectF m_highlight;
    int m_lastPage = -1;
};
