/*
 * Draws the primitives of a prepared page with a QPainter and describes its paper as a
 * QPageLayout. Positions and line widths arrive in millimetres, units() and pen() turn them into
 * layout units, and paint() scales the painter so that those units fit the device. Items are drawn
 * in list order, so a later one covers an earlier one.
 */
#include "PagePainter.h"

#include "PreparedReport.h"

#include <QPainter>

namespace {

QRectF units(const QRectF& mm) {
    return QRectF(mm.x() * kUnitsPerMm, mm.y() * kUnitsPerMm, mm.width() * kUnitsPerMm,
                  mm.height() * kUnitsPerMm);
}

// Flat caps end a line exactly at its end points. A width of 0 makes a Qt pen cosmetic, drawn one
// pixel wide at any scale.
QPen pen(const QColor& color, double widthMm) {
    QPen pen(color, widthMm * kUnitsPerMm);
    pen.setCapStyle(Qt::FlatCap);
    pen.setJoinStyle(Qt::MiterJoin);
    return pen;
}

// Fill, text and frame follow in this order so that the fill covers neither of the others. Padding
// narrows the text only at the left and right.
void paintText(QPainter& painter, const PagePrimitive& item, bool backgrounds) {
    const QRectF rect = units(item.rect);
    if (backgrounds && item.fill.isValid() && item.fill.alpha() > 0)
        painter.fillRect(rect, item.fill);
    if (!item.text.isEmpty()) {
        const double pad = item.padding * kUnitsPerMm;
        painter.setFont(item.font);
        painter.setPen(item.color);
        painter.drawText(rect.adjusted(pad, 0, -pad, 0), item.flags, item.text);
    }
    if (!item.frame.isEmpty()) {
        painter.setPen(pen(item.frameColor, item.lineWidth));
        // Each letter switches on one side, in any order or case: "lb" draws left and bottom.
        const QString sides = item.frame.toUpper();
        if (sides.contains(QLatin1Char('L')))
            painter.drawLine(rect.topLeft(), rect.bottomLeft());
        if (sides.contains(QLatin1Char('T')))
            painter.drawLine(rect.topLeft(), rect.topRight());
        if (sides.contains(QLatin1Char('R')))
            painter.drawLine(rect.topRight(), rect.bottomRight());
        if (sides.contains(QLatin1Char('B')))
            painter.drawLine(rect.bottomLeft(), rect.bottomRight());
    }
}

}  // namespace

void PagePainter::paint(QPainter& painter, const PreparedPage& page, double pixelsPerMm, bool backgrounds) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // The unit factor cancels out: at 4 pixels per millimetre, a length of 10 mm ends up 40 pixels
    // long.
    painter.scale(pixelsPerMm / kUnitsPerMm, pixelsPerMm / kUnitsPerMm);
    for (const PagePrimitive& item : page.items) {
        switch (item.kind) {
            case PagePrimitive::Text:
                paintText(painter, item, backgrounds);
                break;
            case PagePrimitive::Line:
                painter.setPen(pen(item.color, item.lineWidth));
                painter.drawLine(units(item.rect).topLeft(), units(item.rect).bottomRight());
                break;
            case PagePrimitive::Rect:
                // Without a width the outline is dropped altogether, as a pen of width 0 would
                // still draw a hairline.
                painter.setPen(item.lineWidth > 0 ? pen(item.color, item.lineWidth) : QPen(Qt::NoPen));
                painter.setBrush(backgrounds && item.fill.isValid() ? QBrush(item.fill)
                                                                    : QBrush(Qt::NoBrush));
                painter.drawRect(units(item.rect));
                // Otherwise the fill would carry over into the drawRect() of a following check
                // box.
                painter.setBrush(Qt::NoBrush);
                break;
            case PagePrimitive::Image:
                painter.drawImage(units(item.rect), item.image);
                break;
            case PagePrimitive::CheckBox: {
                const QRectF box = units(item.rect);
                painter.setPen(pen(Qt::black, item.lineWidth));
                painter.drawRect(box);
                if (item.checked) {
                    // The cross keeps a fifth of the box free on each side: in a 4 mm box it spans
                    // the middle 2.4 mm.
                    const QRectF inner = box.adjusted(box.width() * 0.2, box.height() * 0.2,
                                                      -box.width() * 0.2, -box.height() * 0.2);
                    painter.drawLine(inner.topLeft(), inner.bottomRight());
                    painter.drawLine(inner.bottomLeft(), inner.topRight());
                }
                break;
            }
        }
    }
    painter.restore();
}

// QPageLayout swaps the sides itself for landscape, so the paper has to be given upright: 297 x
// 210 mm becomes 210 x 297 plus Landscape. The fuzzy match lets slightly differing sizes find
// their standard format. A square page counts as portrait.
QPageLayout PagePainter::pageLayout(const QSizeF& pageMm) {
    const bool landscape = pageMm.width() > pageMm.height();
    const QPageSize paper(landscape ? pageMm.transposed() : pageMm, QPageSize::Millimeter, QString(),
                          QPageSize::FuzzyMatch);
    return QPageLayout(paper, landscape ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF(),
                       QPageLayout::Millimeter);
}
