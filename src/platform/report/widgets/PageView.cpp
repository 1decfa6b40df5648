/*
 * Lays the report's pages out as one column in content pixels and paints the part the scroll bars
 * point at. Nothing of the layout is cached: pageRect works it out from the report on each call,
 * and scrolling to a page, finding the current one and painting rely on it. The scroll ranges are
 * recomputed only on a zoom or a resize. Scrolling repaints the viewport and reports a change of
 * the current page. The report is held by reference, so it has to outlive the view.
 */
#include "PageView.h"

#include "platform/report/PagePainter.h"
#include "platform/report/PreparedReport.h"

#include <QPainter>
#include <QScrollBar>
#include <QtMath>

namespace {
// Pixels around and between the pages, not scaled by the zoom. The layout in pageRect, the ranges
// in updateScrollBars and the fitting zooms count it the same way and have to change together.
constexpr int kGap = 12;
}

PageView::PageView(const PreparedReport& report, QWidget* parent)
    : QAbstractScrollArea(parent), m_report(report) {
    viewport()->setBackgroundRole(QPalette::Dark);
    viewport()->setAutoFillBackground(true);
    verticalScrollBar()->setSingleStep(20);
    horizontalScrollBar()->setSingleStep(20);
}

// At 96 dpi and zoom 1 a millimetre is 96 / 25.4 = 3.78 pixels, so a sheet 210 mm wide takes about
// 794.
double PageView::pixelsPerMm() const {
    return m_zoom * logicalDpiX() / 25.4;
}

// Adds up the heights of the pages before this one: with pages 100 mm high at 4 pixels per mm,
// page 1 starts at 12 + 400 + 12 = 424. The index is not checked, so callers pass an existing
// page.
QRectF PageView::pageRect(int page) const {
    const double scale = pixelsPerMm();
    double widest = 0;
    for (const PreparedPage& p : m_report.pages) widest = std::max(widest, p.size.width());
    double y = kGap;
    for (int i = 0; i < page; ++i) y += m_report.pages[i].size.height() * scale + kGap;
    const QSizeF size = m_report.pages[page].size * scale;
    // The content is at least as wide as the viewport, which centres pages that fit; otherwise the
    // widest page starts one gap from the left.
    const double contentWidth = std::max(widest * scale + 2 * kGap, double(viewport()->width()));
    return QRectF((contentWidth - size.width()) / 2, y, size.width(), size.height());
}

// Keeps the place by turning the scroll value into millimetres and back: 400 at 4 pixels per mm is
// 100 mm, which at 8 becomes 800. The gaps do not scale, so further down the place is approximate.
void PageView::setZoom(double zoom) {
    const double anchor = m_report.pages.empty() ? 0 : verticalScrollBar()->value() / pixelsPerMm();
    m_zoom = std::clamp(zoom, 0.1, 8.0);
    // The new range has to be set first, as setValue clamps to the range in force.
    updateScrollBars();
    verticalScrollBar()->setValue(int(anchor * pixelsPerMm()));
    viewport()->update();
}

// Measures the first page only. The result is not limited here; setZoom clamps it.
double PageView::fitWidthZoom() const {
    if (m_report.pages.empty())
        return m_zoom;
    return (viewport()->width() - 2 * kGap) / (m_report.pages.front().size.width() * logicalDpiX() / 25.4);
}

double PageView::fitPageZoom() const {
    if (m_report.pages.empty())
        return m_zoom;
    const double perMm = logicalDpiX() / 25.4;
    return std::min(fitWidthZoom(),
                    (viewport()->height() - 2 * kGap) / (m_report.pages.front().size.height() * perMm));
}

QSize PageView::sizeFor(double zoom) const {
    QSizeF largest;
    // Width and height are maximised separately, so a portrait and a landscape page together ask
    // for the larger of both.
    for (const PreparedPage& p : m_report.pages) largest = largest.expandedTo(p.size);
    const QSizeF pixels = largest * (zoom * logicalDpiX() / 25.4);
    const int frame = 2 * frameWidth();
    return QSize(qCeil(pixels.width()) + 2 * kGap + frame + verticalScrollBar()->sizeHint().width(),
                 qCeil(pixels.height()) + 2 * kGap + frame);
}

// The current page is the first that reaches below a line a third of the way down the view, so a
// page takes over before its top is at the upper edge.
int PageView::currentPage() const {
    const double middle = verticalScrollBar()->value() + viewport()->height() / 3.0;
    for (int i = 0; i < int(m_report.pages.size()); ++i)
        if (pageRect(i).bottom() + kGap > middle)
            return i;
    return std::max(0, int(m_report.pages.size()) - 1);
}

void PageView::showPage(int page, double topMm) {
    if (page < 0 || page >= int(m_report.pages.size()))
        return;
    // One gap stays visible above the page; near the end of the report the scroll bar's range
    // stops the view earlier.
    verticalScrollBar()->setValue(int(pageRect(page).top() + topMm * pixelsPerMm() - kGap));
    viewport()->update();
}

void PageView::highlight(int page, const QRectF& rect) {
    m_highlightPage = page;
    m_highlight = rect;
    if (page >= 0) {
        const QRectF target = pageRect(page);
        const double y = target.top() + rect.top() * pixelsPerMm();
        // Scrolls only if the top of the mark is outside the view or in its lowest 40 pixels, then
        // puts it a third of the way down.
        if (y < verticalScrollBar()->value() || y > verticalScrollBar()->value() + viewport()->height() - 40)
            verticalScrollBar()->setValue(int(y - viewport()->height() / 3));
    }
    viewport()->update();
}

// Must total the same heights as pageRect: two pages of 400 pixels give 12 + 412 + 412 = 836, so a
// viewport 600 high scrolls from 0 to 236.
void PageView::updateScrollBars() {
    const double scale = pixelsPerMm();
    double height = kGap, widest = 0;
    for (const PreparedPage& p : m_report.pages) {
        height += p.size.height() * scale + kGap;
        widest = std::max(widest, p.size.width() * scale);
    }
    verticalScrollBar()->setPageStep(viewport()->height());
    verticalScrollBar()->setRange(0, std::max(0, int(height) - viewport()->height()));
    horizontalScrollBar()->setPageStep(viewport()->width());
    horizontalScrollBar()->setRange(0, std::max(0, int(widest + 2 * kGap) - viewport()->width()));
}

void PageView::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    updateScrollBars();
}

// Repaints everything, since paintEvent reads the scroll values itself. The signal goes out only
// when the page differs from the last one reported; the initial -1 lets the first scroll report.
void PageView::scrollContentsBy(int, int) {
    viewport()->update();
    const int page = currentPage();
    if (page != m_lastPage) {
        m_lastPage = page;
        emit currentPageChanged(page);
    }
}

void PageView::paintEvent(QPaintEvent*) {
    QPainter painter(viewport());
    const QPointF offset(-horizontalScrollBar()->value(), -verticalScrollBar()->value());
    // The viewport in content pixels, the coordinates of pageRect, so pages out of sight are
    // skipped.
    const QRectF visible = QRectF(viewport()->rect()).translated(-offset);
    for (int i = 0; i < int(m_report.pages.size()); ++i) {
        const QRectF rect = pageRect(i);
        if (!rect.intersects(visible))
            continue;
        const QRectF onScreen = rect.translated(offset);
        painter.fillRect(onScreen.translated(3, 3), QColor(0, 0, 0, 60));
        painter.fillRect(onScreen, Qt::white);
        // The origin moves to the page's corner for the page and its mark; restore undoes this
        // before the next page.
        painter.save();
        painter.translate(onScreen.topLeft());
        PagePainter::paint(painter, m_report.pages[i], pixelsPerMm());
        // Painted after the page and translucent, so that the content under the mark stays
        // readable.
        if (i == m_highlightPage && !m_highlight.isEmpty()) {
            const double s = pixelsPerMm();
            const QRectF mark(m_highlight.x() * s, m_highlight.y() * s, m_highlight.width() * s,
                              m_highlight.height() * s);
            painter.fillRect(mark, QColor(255, 200, 0, 90));
            painter.setPen(QPen(QColor(230, 140, 0), 1.5));
            painter.drawRect(mark);
        }
        painter.restore();
    }
}
