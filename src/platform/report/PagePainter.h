#pragma once

#include <QPageLayout>

class QPainter;
struct PreparedPage;

// The one routine that draws a prepared page, on screen, printer, PDF or picture alike.
class PagePainter {
  public:
    // Draws the page with its top left corner at the painter's origin, `pixelsPerMm` device
    // pixels to the millimetre. Without backgrounds, fills are left out.
    static void paint(QPainter& painter, const PreparedPage& page, double pixelsPerMm,
                      bool backgrounds = true);
    // The paper a page is printed on: its standard size by name (A4, A5...) when it has one,
    // turned as the page is, without margins.
    static QPageLayout pageLayout(const QSizeF& pageMm);
};
