#pragma once

class QPainter;
struct PreparedPage;

// The one routine that draws a prepared page, on screen, printer, PDF or picture alike.
class PagePainter {
  public:
    // Draws the page with its top left corner at the painter's origin, `pixelsPerMm` device
    // pixels to the millimetre. Without backgrounds, fills are left out.
    static void paint(QPainter& painter, const PreparedPage& page, double pixelsPerMm,
                      bool backgrounds = true);
};
