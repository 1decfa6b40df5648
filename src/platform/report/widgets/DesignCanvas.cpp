/*
 * Shows one report page as an editable sheet and turns mouse, keyboard and drop input into calls
 * on the design document. Three coordinate systems meet here: viewport pixels, millimetres on the
 * sheet, and millimetres from a band's origin, in which objects store their rectangles. A press
 * picks a drag mode and records the starting rectangles, moves just update the current point, and
 * the release hands the final geometry to the document. Until then the preview is computed while
 * painting and the document stays unchanged. The document's signals bring edits back as repaints.
 */
#include "DesignCanvas.h"

#include "platform/report/PagePainter.h"
#include "platform/report/PreparedReport.h"
#include "platform/report/ReportDesignDocument.h"
#include "platform/report/ReportModel.h"

#include <QApplication>
#include <QDir>
#include <QKeyEvent>
#include <QMimeData>
#include <QPainter>
#include <QScrollBar>
#include <QUndoStack>
#include <algorithm>
#include <cmath>

namespace {

constexpr int kGap = 24;        // pixels around the sheet
constexpr int kBarPixels = 18;  // a band's caption bar
// Used for the viewport margins as well as for the rulers' own size, which have to agree.
constexpr int kRulerPixels = 22;
// Side length of a resize handle in pixels; hit testing accepts 2 pixels more around it.
constexpr int kHandle = 6;
constexpr int kSnapPixels = 5;  // objects snap to a guide this close

// Headers and footers of one sort share a tint, as do master and detail data; other kinds get the
// default.
QColor bandColour(int kind) {
    switch (kind) {
        case ReportBand::MasterData:
        case ReportBand::DetailData:
            return QColor(0xd8, 0xe8, 0xf8);
        case ReportBand::GroupHeader:
        case ReportBand::GroupFooter:
            return QColor(0xdd, 0xee, 0xdd);
        case ReportBand::PageHeader:
        case ReportBand::PageFooter:
            return QColor(0xf3, 0xe6, 0xc8);
        default:
            return QColor(0xe8, 0xe0, 0xf0);
    }
}

// Reads as caption, then ": " and the data set, then the condition in brackets; empty parts are
// left out.
QString bandLabel(const ReportBand& band) {
    QString label = ReportDesignDocument::bandCaption(band.kind());
    if (!band.dataSet().isEmpty())
        label += QStringLiteral(": ") + band.dataSet();
    if (!band.condition().isEmpty())
        label += QStringLiteral("  [%1]").arg(band.condition());
    return label;
}

// The object as the report would draw it, its expressions shown as written.
PagePrimitive primitive(const ReportObject& object, const ReportTemplate* report, const QPointF& origin) {
    PagePrimitive item;
    // Objects store their place relative to their band, so the band's origin moves them onto the
    // sheet.
    item.rect = object.rect().translated(origin);
    if (const auto* text = qobject_cast<const TextObject*>(&object)) {
        // A style that is found replaces the object's font and text colour as a whole; fill, frame
        // and padding still come from the object. Without a report or a matching style the
        // object's own values are used.
        const ReportStyle* style =
            text->style().isEmpty() || !report ? nullptr : report->style(text->style());
        item.kind = PagePrimitive::Text;
        item.text = text->text();
        item.font = style ? reportFont(style->fontFamily(), style->fontSize(), style->bold(), style->italic())
                          : reportFont(text->fontFamily(), text->fontSize(), text->bold(), text->italic());
        item.color = style ? style->textColor() : text->textColor();
        item.fill = text->fillColor();
        item.flags = (text->hAlign() == TextObject::AlignCenter  ? Qt::AlignHCenter
                      : text->hAlign() == TextObject::AlignRight ? Qt::AlignRight
                                                                 : Qt::AlignLeft) |
                     (text->vAlign() == TextObject::AlignTop      ? Qt::AlignTop
                      : text->vAlign() == TextObject::AlignBottom ? Qt::AlignBottom
                                                                  : Qt::AlignVCenter) |
                     (text->wordWrap() ? Qt::TextWordWrap : 0);
        item.frame = text->frame();
        item.frameColor = text->frameColor();
        item.lineWidth = text->frameWidth();
        item.padding = text->padding();
    } else if (const auto* line = qobject_cast<const LineObject*>(&object)) {
        item.kind = PagePrimitive::Line;
        item.color = line->color();
        item.lineWidth = line->lineWidth();
    } else if (const auto* rect = qobject_cast<const RectObject*>(&object)) {
        item.kind = PagePrimitive::Rect;
        item.color = rect->color();
        item.fill = rect->fillColor();
        item.lineWidth = rect->lineWidth();
    } else if (const auto* box = qobject_cast<const CheckBoxObject*>(&object)) {
        item.kind = PagePrimitive::CheckBox;
        // No record is evaluated while designing, so the box is drawn ticked.
        item.checked = true;
        item.lineWidth = box->lineWidth();
    } else {
        // Pictures start without an image here; paintEvent loads the file and leaves the item out
        // when there is none.
        item.kind = PagePrimitive::Image;
    }
    return item;
}

}  // namespace

// The millimetre scale along the top or the left of the canvas. A click on the top ruler sets a
// guide there.
class DesignRuler : public QWidget {
  public:
    // The parent is the canvas and not its viewport, because the ruler lies in the margin beside
    // the viewport. As a child it is deleted by the canvas it refers to.
    DesignRuler(DesignCanvas& canvas, Qt::Orientation orientation)
        : QWidget(&canvas), m_canvas(canvas), m_orientation(orientation) {
        setCursor(orientation == Qt::Horizontal ? Qt::PointingHandCursor : Qt::ArrowCursor);
        setToolTip(orientation == Qt::Horizontal ? QStringLiteral("Klicken setzt eine Hilfslinie")
                                                 : QString());
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), palette().color(QPalette::Window));
        painter.setPen(palette().color(QPalette::WindowText));
        QFont font = painter.font();
        font.setPixelSize(9);
        painter.setFont(font);
        const ReportPage* page = m_canvas.page();
        if (!page)
            return;
        const bool horizontal = m_orientation == Qt::Horizontal;
        // Millimetres counted from the left margin across, from the sheet's top down.
        const QPointF zero = m_canvas.toView(QPointF(horizontal ? page->marginLeft() : 0, 0));
        // Converting two points 10 mm apart yields the scale with the zoom already in it.
        const QPointF ten = m_canvas.toView(QPointF(horizontal ? page->marginLeft() + 10 : 0, 10));
        const double perMm = horizontal ? (ten.x() - zero.x()) / 10 : (ten.y() - zero.y()) / 10;
        // toView answers in viewport pixels while the ruler paints in its own, so the distance
        // between the two widgets is taken out. After updateRulers they share that edge and the
        // correction is 0.
        const double offset = (horizontal ? zero.x() : zero.y()) -
                              (horizontal ? x() - m_canvas.viewport()->x() : 0) +
                              (horizontal ? 0 : m_canvas.viewport()->y() - y());
        const int length = horizontal ? width() : height();
        // The visible range in whole millimetres, which may start below zero: with the zero point
        // at pixel 24 and 4 pixels per millimetre the first tick is -6.
        const int first = int(std::floor(-offset / perMm));
        const int last = int(std::ceil((length - offset) / perMm));
        for (int mm = first; mm <= last; ++mm) {
            const double at = offset + mm * perMm;
            // Centimetres get the long tick and a label in centimetres, half centimetres a middle
            // one, other millimetres a short one.
            const int tick = mm % 10 == 0 ? 10 : mm % 5 == 0 ? 6 : 3;
            // Below 2.5 pixels per millimetre the small ticks would run together, so just the
            // centimetres are drawn.
            if (mm % 10 != 0 && perMm < 2.5)
                continue;
            if (horizontal) {
                painter.drawLine(QPointF(at, height()), QPointF(at, height() - tick));
                if (mm % 10 == 0)
                    painter.drawText(QPointF(at + 2, 10), QString::number(mm / 10));
            } else {
                painter.drawLine(QPointF(width(), at), QPointF(width() - tick, at));
                if (mm % 10 == 0)
                    painter.drawText(QPointF(2, at - 2), QString::number(mm / 10));
            }
        }
        if (horizontal) {
            painter.setPen(QColor(0x30, 0x70, 0xe0));
            // Guides are stored as distances from the left margin, which is also this ruler's
            // zero, so they need no further conversion.
            for (double guide : m_canvas.guides()) {
                const double at = offset + guide * perMm;
                painter.drawLine(QPointF(at, 0), QPointF(at, height()));
            }
        }
    }

    void mousePressEvent(QMouseEvent* event) override {
        if (m_orientation != Qt::Horizontal || !m_canvas.page())
            return;
        // The click goes from ruler to viewport pixels, then to sheet millimetres, and finally
        // loses the left margin, since addGuide expects a distance from there.
        const QPointF inViewport(event->position().x() + x() - m_canvas.viewport()->x(), 0);
        m_canvas.addGuide(m_canvas.toSheet(inViewport).x() - m_canvas.page()->marginLeft());
    }

  private:
    DesignCanvas& m_canvas;
    Qt::Orientation m_orientation;
};

// The document is kept as a reference and must outlive the canvas.
DesignCanvas::DesignCanvas(ReportDesignDocument& document, QWidget* parent)
    : QAbstractScrollArea(parent),
      m_document(document),
      m_topRuler(new DesignRuler(*this, Qt::Horizontal)),
      m_leftRuler(new DesignRuler(*this, Qt::Vertical)) {
    setFocusPolicy(Qt::StrongFocus);
    // Tracking delivers moves without a pressed button, which mouseMoveEvent needs to show the
    // right cursor over handles, edges and objects.
    viewport()->setMouseTracking(true);
    viewport()->setAcceptDrops(true);
    // paintEvent fills no more than the sheet and its shadow; the area around them comes from this
    // automatic background.
    viewport()->setBackgroundRole(QPalette::Dark);
    viewport()->setAutoFillBackground(true);
    // An edit may change a band's height and with it the length of the sheet, so the scroll range
    // is renewed along with the picture. A new selection changes neither and needs just the
    // repaint below.
    connect(&m_document, &ReportDesignDocument::changed, this, [this] {
        updateScrollBars();
        viewport()->update();
        updateRulers();
    });
    connect(&m_document, &ReportDesignDocument::selectionChanged, viewport(), qOverload<>(&QWidget::update));
    setRulersVisible(true);
}

// A null page leaves the canvas empty. Ending the drag keeps a later release from applying it
// after the page has changed.
void DesignCanvas::setPage(ReportPage* page) {
    m_page = page;
    m_drag = Drag::None;
    updateScrollBars();
    viewport()->update();
    updateRulers();
}

void DesignCanvas::setZoom(double zoom) {
    // The zoom stays between 25 and 400 percent, whatever the caller passes, fitWidthZoom's result
    // included.
    m_zoom = std::clamp(zoom, 0.25, 4.0);
    updateScrollBars();
    viewport()->update();
    updateRulers();
}

// The zoom at which the sheet and the gap on both sides fill the viewport's width. At 96 dpi a 210
// mm sheet takes about 794 pixels, so a viewport of 1000 gives (1000 - 48) / 794, about 1.2.
// Without a page the sheet has no positive width and the answer is 1.
double DesignCanvas::fitWidthZoom() const {
    const double sheetPixels = sheetSize().width() * logicalDpiX() / 25.4;
    return sheetPixels > 0 ? (viewport()->width() - 2 * kGap) / sheetPixels : 1.0;
}

void DesignCanvas::setGrid(double millimetres) {
    // The grid is also the step of the arrow keys, so zero or less is replaced by 1 mm.
    m_grid = millimetres > 0 ? millimetres : 1.0;
    viewport()->update();
}

void DesignCanvas::setShowGrid(bool show) {
    m_showGrid = show;
    viewport()->update();
}

void DesignCanvas::setRulersVisible(bool visible) {
    m_rulersVisible = visible;
    // The margins make room for the rulers by moving the viewport, so updateRulers has to come
    // after them.
    setViewportMargins(visible ? kRulerPixels : 0, visible ? kRulerPixels : 0, 0, 0);
    m_topRuler->setVisible(visible);
    m_leftRuler->setVisible(visible);
    updateRulers();
}

QList<double> DesignCanvas::guides() const {
    return m_page ? m_page->guides() : QList<double>();
}

// Takes x in millimetres from the left margin. Guides are switched on first, so that the new one
// can be seen even if they were hidden.
void DesignCanvas::addGuide(double x) {
    if (!m_page)
        return;
    setGuidesVisible(true);
    QList<double> guides = m_page->guides();
    const double at = snapValue(x);
    // Both values went through the same rounding to hundredths, so a second click on the same step
    // compares equal and adds no duplicate.
    if (guides.contains(at)) {
        viewport()->update();
        return;
    }
    guides.append(at);
    // snapX takes the first guide within reach, so the sorting lets the leftmost of two close
    // guides win.
    std::sort(guides.begin(), guides.end());
    m_document.setProperty({m_page}, "guides", QVariant::fromValue(guides));
}

void DesignCanvas::clearGuides() {
    if (m_page)
        m_document.setProperty({m_page}, "guides", QVariant::fromValue(QList<double>()));
}

void DesignCanvas::setGuidesVisible(bool visible) {
    // The signal is sent on a real change alone, so a connected switch that calls back here does
    // not loop.
    if (visible != m_guidesVisible) {
        m_guidesVisible = visible;
        emit guidesVisibleChanged(visible);
    }
    viewport()->update();
}

// An empty name ends insert mode. The signal insertFinished is not sent from here; the places that
// end the mode send it themselves.
void DesignCanvas::setInsertTool(const QString& tagName) {
    m_insertTool = tagName;
    viewport()->setCursor(tagName.isEmpty() ? Qt::ArrowCursor : Qt::CrossCursor);
}

// --- geometry ---

double DesignCanvas::pixelsPerMm() const {
    // 25.4 mm make an inch: at 96 dpi and zoom 1 a millimetre is about 3.78 pixels.
    return m_zoom * logicalDpiX() / 25.4;
}

double DesignCanvas::barHeight() const {
    return kBarPixels / pixelsPerMm();
}

// Stacks the bands in page order from the top margin down, each as a caption bar followed by its
// body. With a margin of 10, bars of 4.76 and a first band of 20 mm, the first body starts at
// 14.76 and the second bar at 34.76.
QList<DesignCanvas::BandBox> DesignCanvas::bandBoxes() const {
    QList<BandBox> boxes;
    if (!m_page)
        return boxes;
    double y = m_page->marginTop();
    for (ReportBand* band : m_page->items<ReportBand>()) {
        boxes.append({band, y, y + barHeight()});
        y += barHeight() + band->height();
    }
    return boxes;
}

QSizeF DesignCanvas::sheetSize() const {
    if (!m_page)
        return QSizeF();
    QSizeF size = m_page->sheetSize();
    const QList<BandBox> boxes = bandBoxes();
    // The caption bars take space that the printed page does not have, so the sheet grows beyond
    // the paper when the bands need it. The width stays that of the paper.
    if (!boxes.isEmpty())
        size.setHeight(
            std::max(size.height(), boxes.last().top + boxes.last().band->height() + m_page->marginBottom()));
    return size;
}

// The exact inverse of toSheet; gap, scale and scroll position have to be treated alike in both,
// or clicks miss what is drawn.
QPointF DesignCanvas::toView(const QPointF& sheetMm) const {
    const double ppm = pixelsPerMm();
    return QPointF(kGap + sheetMm.x() * ppm - horizontalScrollBar()->value(),
                   kGap + sheetMm.y() * ppm - verticalScrollBar()->value());
}

QPointF DesignCanvas::toSheet(const QPointF& viewPixels) const {
    const double ppm = pixelsPerMm();
    return QPointF((viewPixels.x() + horizontalScrollBar()->value() - kGap) / ppm,
                   (viewPixels.y() + verticalScrollBar()->value() - kGap) / ppm);
}

// The point from which a band's objects are measured: the left margin, just under the caption bar.
// A band that is not on the current page gives (0, 0), which cannot be told from a real position,
// so callers check the page first where it matters.
QPointF DesignCanvas::bandOrigin(const ReportBand* band) const {
    for (const BandBox& box : bandBoxes())
        if (box.band == band)
            return QPointF(m_page->marginLeft(), box.top);
    return QPointF();
}

// Looks at the height alone, so points beside the band count too; dropTarget adds the test for the
// margins. The caption bar belongs to its band, and a point exactly on the lower edge belongs to
// the next one.
ReportBand* DesignCanvas::bandAt(const QPointF& sheetMm) const {
    for (const BandBox& box : bandBoxes())
        if (sheetMm.y() >= box.barTop && sheetMm.y() < box.top + box.band->height())
            return box.band;
    return nullptr;
}

QRectF DesignCanvas::objectRect(const ReportObject* object) const {
    const auto* band = qobject_cast<const ReportBand*>(object->parent());
    // Lines may have a negative width or height; normalising makes hit tests and outlines work for
    // them as well.
    return object->rect().translated(bandOrigin(band)).normalized();
}

ReportObject* DesignCanvas::objectAt(const QPointF& sheetMm) const {
    ReportBand* band = bandAt(sheetMm);
    if (!band)
        return nullptr;
    // Three pixels, converted to millimetres, so that thin lines can be hit equally well at each
    // zoom.
    const double tolerance = 3 / pixelsPerMm();
    const QList<ReportObject*> objects = band->items<ReportObject>();
    // Later objects are painted over earlier ones, so the search runs backwards and finds the
    // topmost. Just the band under the point is searched.
    for (auto it = objects.rbegin(); it != objects.rend(); ++it)
        if (objectRect(*it).adjusted(-tolerance, -tolerance, tolerance, tolerance).contains(sheetMm))
            return *it;
    return nullptr;
}

// The order is a contract: clockwise from the top left, 0 to 7, with corners even and sides odd.
// The cursor shapes in mouseMoveEvent and the edge tests in draggedGeometry rely on these indexes.
QList<QRectF> DesignCanvas::handleRects(const QRectF& r) const {
    const double h = kHandle;
    const QPointF points[] = {r.topLeft(),     QPointF(r.center().x(), r.top()),
                              r.topRight(),    QPointF(r.right(), r.center().y()),
                              r.bottomRight(), QPointF(r.center().x(), r.bottom()),
                              r.bottomLeft(),  QPointF(r.left(), r.center().y())};
    QList<QRectF> rects;
    for (const QPointF& p : points) rects.append(QRectF(p.x() - h / 2, p.y() - h / 2, h, h));
    return rects;
}

int DesignCanvas::handleAt(const QPointF& viewPixels) const {
    const QList<ReportObject*> objects = m_document.selectedObjects();
    // Handles exist for a single selected object on the current page; in other cases there is
    // nothing to grab.
    if (objects.size() != 1 || !m_page || objects[0]->parent()->parent() != m_page)
        return -1;
    const QRectF sheet = objectRect(objects[0]);
    // Handles are laid out in pixels, so they keep their size at each zoom.
    const QRectF view(toView(sheet.topLeft()), toView(sheet.bottomRight()));
    const QList<QRectF> handles = handleRects(view);
    for (int i = 0; i < handles.size(); ++i)
        if (handles[i].adjusted(-2, -2, 2, 2).contains(viewPixels))
            return i;
    return -1;
}

ReportBand* DesignCanvas::dropTarget(const QPointF& viewPixels) const {
    const QPointF sheet = toSheet(viewPixels);
    if (!m_page || sheet.x() < m_page->marginLeft() ||
        sheet.x() > sheetSize().width() - m_page->marginRight())
        return nullptr;
    return bandAt(sheet);
}

// Finds the band whose lower edge lies within 3 pixels of the point; that edge is dragged to
// change the band's height.
ReportBand* DesignCanvas::bandEdgeAt(const QPointF& sheetMm) const {
    const double tolerance = 3 / pixelsPerMm();
    for (const BandBox& box : bandBoxes())
        if (std::abs(sheetMm.y() - (box.top + box.band->height())) <= tolerance)
            return box.band;
    return nullptr;
}

// With snapping off the grid is skipped but the rounding stays: 12.3456 becomes 12.35.
double DesignCanvas::snapValue(double value) const {
    // Rounded to a hundredth, so that sums of steps keep clean values in the file.
    const double snapped = m_snap ? ReportDesignDocument::snap(value, m_grid) : value;
    return std::round(snapped * 100) / 100;
}

// A left edge near a guide, or a right edge near one, goes onto it; otherwise onto the grid.
double DesignCanvas::snapX(double left, double width) const {
    QList<double> guides = m_guidesVisible ? this->guides() : QList<double>();
    // The left and right edges of the page's other objects serve as guides too. The dragged ones
    // are excluded, or an object would stick to the place it came from.
    if (m_autoGuides && m_page)
        for (const ReportBand* band : m_page->items<ReportBand>())
            for (const ReportObject* object : band->items<ReportObject>())
                if (!m_dragObjects.contains(object))
                    guides << object->left() << object->left() + object->width();
    if (!guides.isEmpty()) {
        // The reach is fixed in pixels, so it covers fewer millimetres at a higher zoom: about 1.3
        // mm at 96 dpi and zoom 1.
        const double reach = kSnapPixels / pixelsPerMm();
        for (double guide : guides) {
            if (std::abs(left - guide) <= reach)
                return guide;
            // The result is a left edge in both cases. With a guide at 50, a width of 30 and a
            // left edge of 20.5, the right edge at 50.5 is within reach and the answer is 20. A
            // caller that moves a single edge passes a width of 0.
            if (std::abs(left + width - guide) <= reach)
                return guide - width;
        }
    }
    return snapValue(left);
}

// --- painting ---

void DesignCanvas::paintEvent(QPaintEvent*) {
    QPainter painter(viewport());
    if (!m_page)
        return;
    const double ppm = pixelsPerMm();
    const QSizeF sheet = sheetSize();
    const QRectF sheetRect(toView(QPointF(0, 0)), QSizeF(sheet.width() * ppm, sheet.height() * ppm));
    painter.fillRect(sheetRect.translated(3, 3), QColor(0, 0, 0, 60));
    painter.fillRect(sheetRect, Qt::white);
    // The margins.
    painter.setPen(QPen(QColor(0xc0, 0xc0, 0xc0), 1, Qt::DashLine));
    const QRectF printable(
        toView(QPointF(m_page->marginLeft(), m_page->marginTop())),
        toView(QPointF(sheet.width() - m_page->marginRight(), sheet.height() - m_page->marginBottom())));
    painter.drawRect(printable);

    const QList<BandBox> boxes = bandBoxes();
    paintBands(painter, boxes);

    // The objects, drawn as they print.
    PreparedPage page;
    // The items are gathered in a prepared page, so that PagePainter draws them and the design
    // looks like the print.
    page.size = sheet;
    QList<QRectF> placeholders;
    for (const BandBox& box : boxes) {
        const QPointF origin(m_page->marginLeft(), box.top);
        for (const ReportObject* object : box.band->items<ReportObject>()) {
            PagePrimitive item = primitive(*object, m_document.report(), origin);
            if (const auto* picture = qobject_cast<const PictureObject*>(object)) {
                if (!picture->file().isEmpty())
                    item.image = QImage(QDir(m_pictureFolder).filePath(picture->file()));
                // A picture without a file, or with one that cannot be loaded, gets the faint
                // outline instead of an image.
                if (item.image.isNull())
                    placeholders.append(item.rect);
            }
            if (item.kind != PagePrimitive::Image || !item.image.isNull())
                page.items.push_back(item);
            if (item.kind == PagePrimitive::Text && item.frame.isEmpty() && !item.fill.isValid())
                placeholders.append(item.rect);
        }
    }
    // The items are in sheet millimetres, so the painter's origin moves to the sheet's corner and
    // the clip cuts off what hangs over it. The restore is needed because the outlines, guides and
    // selection that follow use viewport pixels again.
    painter.save();
    painter.translate(sheetRect.topLeft());
    painter.setClipRect(QRectF(QPointF(0, 0), sheetRect.size()));
    PagePainter::paint(painter, page, ppm);
    painter.restore();
    // Objects without a visible border get a faint outline, so that they can be found.
    painter.setPen(QPen(QColor(0xb0, 0xb0, 0xb0), 1, Qt::DotLine));
    for (const QRectF& r : placeholders)
        painter.drawRect(QRectF(toView(r.topLeft()), toView(r.bottomRight())));

    if (m_guidesVisible) {
        painter.setPen(QPen(QColor(0x30, 0x70, 0xe0), 1, Qt::DashLine));
        for (double guide : m_page->guides()) {
            const double x = toView(QPointF(m_page->marginLeft() + guide, 0)).x();
            painter.drawLine(QPointF(x, sheetRect.top()), QPointF(x, sheetRect.bottom()));
        }
    }
    // Painted last, so that objects and guides do not cover the handles.
    paintSelection(painter);
}

void DesignCanvas::paintBands(QPainter& painter, const QList<BandBox>& boxes) const {
    const double ppm = pixelsPerMm();
    const double left = m_page->marginLeft();
    const double width = sheetSize().width() - m_page->marginLeft() - m_page->marginRight();
    QFont font = painter.font();
    font.setPixelSize(11);
    painter.setFont(font);
    for (const BandBox& box : boxes) {
        const bool selected = m_document.selection().contains(box.band);
        const QRectF bar(toView(QPointF(left, box.barTop)), QSizeF(width * ppm, kBarPixels));
        painter.fillRect(bar,
                         selected ? bandColour(box.band->kind()).darker(115) : bandColour(box.band->kind()));
        painter.setPen(QColor(0x40, 0x40, 0x40));
        painter.drawText(bar.adjusted(6, 0, -6, 0), Qt::AlignVCenter | Qt::AlignLeft, bandLabel(*box.band));
        const QRectF body(toView(QPointF(left, box.top)), QSizeF(width * ppm, box.band->height() * ppm));
        // The points are drawn once they are at least 6 pixels apart: at 96 dpi a 1 mm grid
        // appears from a zoom of about 1.6. Closer points would blur into a grey area and cost
        // many calls.
        if (m_showGrid && m_grid * ppm >= 6) {
            painter.setPen(QColor(0xd0, 0xd0, 0xd0));
            for (double y = 0; y <= box.band->height(); y += m_grid)
                for (double x = 0; x <= width; x += m_grid)
                    painter.drawPoint(toView(QPointF(left + x, box.top + y)));
        }
        // This lower edge is the line that bandEdgeAt lets the user grab.
        painter.setPen(QPen(QColor(0x90, 0x90, 0x90), 1, selected ? Qt::SolidLine : Qt::DashLine));
        painter.drawLine(body.bottomLeft(), body.bottomRight());
    }
}

void DesignCanvas::paintSelection(QPainter& painter) const {
    const QColor accent(0x20, 0x60, 0xd0);
    const QList<ReportObject*> selected = m_document.selectedObjects();
    QList<QRectF> rects;
    // The document's selection is not bound to the page on show, so objects of other pages are
    // left out.
    for (ReportObject* object : selected)
        if (object->parent() && object->parent()->parent() == m_page)
            rects.append(objectRect(object));
    painter.setPen(QPen(accent, 1));
    painter.setBrush(Qt::NoBrush);
    for (const QRectF& r : rects) painter.drawRect(QRectF(toView(r.topLeft()), toView(r.bottomRight())));
    // The handles vanish during a move, where the dashed preview shows the new place.
    if (rects.size() == 1 && m_drag != Drag::Move) {
        painter.setBrush(accent);
        for (const QRectF& h :
             handleRects(QRectF(toView(rects[0].topLeft()), toView(rects[0].bottomRight()))))
            painter.drawRect(h);
        painter.setBrush(Qt::NoBrush);
    }
    if (m_drag == Drag::Move || m_drag == Drag::Resize) {
        painter.setPen(QPen(accent, 1, Qt::DashLine));
        const QList<QRectF> geometry = draggedGeometry();
        for (qsizetype i = 0; i < geometry.size(); ++i) {
            // The preview uses the origin of the band the object started in, even while the mouse
            // is over another one, because the dragged rectangles are still relative to it. Entry
            // i belongs to m_dragObjects[i].
            const QPointF origin = bandOrigin(qobject_cast<ReportBand*>(m_dragObjects[i]->parent()));
            const QRectF r = geometry[i].translated(origin).normalized();
            painter.drawRect(QRectF(toView(r.topLeft()), toView(r.bottomRight())));
        }
    } else if (m_drag == Drag::BandHeight && m_dragBand) {
        painter.setPen(QPen(accent, 1, Qt::DashLine));
        // The line follows the mouse itself; the height is snapped on release.
        const double y = toView(QPointF(0, m_currentSheet.y())).y();
        painter.drawLine(QPointF(toView(QPointF(m_page->marginLeft(), 0)).x(), y),
                         QPointF(toView(QPointF(sheetSize().width() - m_page->marginRight(), 0)).x(), y));
    } else if (m_drag == Drag::Rubber) {
        painter.setPen(QPen(accent, 1, Qt::DotLine));
        painter.drawRect(QRectF(toView(m_pressSheet), toView(m_currentSheet)).normalized());
    }
}

// --- scrolling ---

void DesignCanvas::updateScrollBars() {
    // The range is what does not fit: a sheet of 793 pixels with two gaps makes 841, so a viewport
    // of 600 scrolls by up to 241. It depends on sheet, zoom and viewport, so a change to one of
    // them has to lead here.
    const QSizeF sheet = sheetSize();
    const double ppm = pixelsPerMm();
    const QSize content(int(sheet.width() * ppm) + 2 * kGap, int(sheet.height() * ppm) + 2 * kGap);
    horizontalScrollBar()->setRange(0, std::max(0, content.width() - viewport()->width()));
    horizontalScrollBar()->setPageStep(viewport()->width());
    verticalScrollBar()->setRange(0, std::max(0, content.height() - viewport()->height()));
    verticalScrollBar()->setPageStep(viewport()->height());
    verticalScrollBar()->setSingleStep(20);
    horizontalScrollBar()->setSingleStep(20);
}

void DesignCanvas::updateRulers() {
    const QRect area = viewport()->geometry();
    // The rulers are placed just outside the viewport, in the strip its margins leave free, and
    // share its edges so that their scales line up with the sheet.
    m_topRuler->setGeometry(area.left(), area.top() - kRulerPixels, area.width(), kRulerPixels);
    m_leftRuler->setGeometry(area.left() - kRulerPixels, area.top(), kRulerPixels, area.height());
    // Scrolling changes the scale's offset but not the geometry, which alone would cause no
    // repaint.
    m_topRuler->update();
    m_leftRuler->update();
}

void DesignCanvas::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    updateScrollBars();
    updateRulers();
}

// No pixels are shifted: toView reads the scroll bars, so a full repaint puts everything in its
// new place.
void DesignCanvas::scrollContentsBy(int, int) {
    viewport()->update();
    updateRulers();
}

void DesignCanvas::ensureVisible(const ReportElement* element) {
    const auto* object = qobject_cast<const ReportObject*>(element);
    // Takes an object or a band; other elements, and those of another page, are ignored.
    const auto* band =
        object ? qobject_cast<const ReportBand*>(object->parent()) : qobject_cast<const ReportBand*>(element);
    if (!band || band->parent() != m_page)
        return;
    // A band counts as 1 mm wide, so that its full width does not force sideways scrolling.
    const QRectF sheet = object ? objectRect(object) : QRectF(bandOrigin(band), QSizeF(1, band->height()));
    const QPointF topLeft = toView(sheet.topLeft());
    const QPointF bottomRight = toView(sheet.bottomRight());
    if (topLeft.y() < 0 || bottomRight.y() > viewport()->height())
        verticalScrollBar()->setValue(verticalScrollBar()->value() + int(topLeft.y()) -
                                      viewport()->height() / 3);
    if (topLeft.x() < 0 || bottomRight.x() > viewport()->width())
        horizontalScrollBar()->setValue(horizontalScrollBar()->value() + int(topLeft.x()) - kGap);
}

// --- mouse ---

void DesignCanvas::mousePressEvent(QMouseEvent* event) {
    if (!m_page || event->button() != Qt::LeftButton)
        return;
    setFocus();
    // The press is kept twice: in pixels to tell a click from a drag, and in sheet millimetres to
    // measure how far the objects move.
    m_pressView = event->position().toPoint();
    m_pressSheet = toSheet(event->position());
    m_currentSheet = m_pressSheet;
    ReportBand* band = bandAt(m_pressSheet);

    // One press uses up the tool, even when it misses the bands and nothing is inserted.
    if (!m_insertTool.isEmpty()) {
        if (band) {
            const QPointF origin = bandOrigin(band);
            const double left = snapValue(m_pressSheet.x() - origin.x());
            // A press on the caption bar lies above the band's origin; the object then starts at
            // the band's top.
            const double top = std::max(0.0, snapValue(m_pressSheet.y() - origin.y()));
            // Starting sizes in millimetres; a tool not named below, such as one for text, gets 30
            // by 6. A line starts out horizontal, with no height.
            QSizeF size(30, 6);
            if (m_insertTool == QLatin1String("picture"))
                size = QSizeF(20, 20);
            else if (m_insertTool == QLatin1String("line"))
                size = QSizeF(50, 0);
            else if (m_insertTool == QLatin1String("rect"))
                size = QSizeF(30, 15);
            else if (m_insertTool == QLatin1String("checkbox"))
                size = QSizeF(4, 4);
            m_document.insertObject(band, m_insertTool, QRectF(QPointF(left, top), size));
        }
        setInsertTool(QString());
        emit insertFinished();
        return;
    }

    // The order of the tests decides what is grabbed. Handles come first because they reach beyond
    // their object, then a band's edge, then objects, then the caption bar, and empty ground last.
    m_handle = handleAt(event->position());
    if (m_handle >= 0) {
        m_drag = Drag::Resize;
        m_dragObjects = m_document.selectedObjects();
        m_dragStart = {m_dragObjects[0]->rect()};
        return;
    }
    // An object that touches the band's lower edge wins over it; otherwise it could not be picked
    // up there.
    if (ReportBand* edge = bandEdgeAt(m_pressSheet); edge && !objectAt(m_pressSheet)) {
        m_drag = Drag::BandHeight;
        m_dragBand = edge;
        m_document.select({edge});
        return;
    }
    ReportObject* object = objectAt(m_pressSheet);
    const bool adding = event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier);
    if (object) {
        QList<ReportElement*> selection = m_document.selection();
        if (adding) {
            if (selection.contains(object))
                selection.removeAll(object);
            else
                selection.append(object);
            m_document.select(selection);
        } else if (!selection.contains(object)) {
            m_document.select({object});
        }
        // Read back after select, so that the drag covers what the document now holds as selected.
        // m_dragStart runs parallel to it, index by index.
        m_dragObjects = m_document.selectedObjects();
        m_dragStart.clear();
        for (ReportObject* o : m_dragObjects) m_dragStart.append(o->rect());
        // Pending turns into a move after the drag distance; a plain click must not push objects
        // onto the grid. Nothing is left to drag when the click removed the last object from the
        // selection.
        m_drag = m_dragObjects.isEmpty() ? Drag::None : Drag::Pending;
        return;
    }
    // Above the band's origin lies its caption bar, which selects the band without starting a
    // rubber band.
    if (band && m_pressSheet.y() < bandOrigin(band).y()) {
        m_document.select({band});
        return;
    }
    // On empty ground the band is selected at once and the rubber band starts; with a modifier
    // held the selection stays until the release.
    if (!adding)
        m_document.select(band ? QList<ReportElement*>{band} : QList<ReportElement*>{});
    m_drag = Drag::Rubber;
}

void DesignCanvas::mouseMoveEvent(QMouseEvent* event) {
    const QPointF sheet = toSheet(event->position());
    // Without a drag just the cursor changes, by the same order of tests as in mousePressEvent, so
    // that it announces what a press would do.
    if (m_drag == Drag::None) {
        if (!m_page || !m_insertTool.isEmpty())
            return;
        static const Qt::CursorShape shapes[] = {
            Qt::SizeFDiagCursor, Qt::SizeVerCursor, Qt::SizeBDiagCursor, Qt::SizeHorCursor,
            Qt::SizeFDiagCursor, Qt::SizeVerCursor, Qt::SizeBDiagCursor, Qt::SizeHorCursor};
        const int handle = handleAt(event->position());
        if (handle >= 0)
            viewport()->setCursor(shapes[handle]);
        else if (bandEdgeAt(sheet) && !objectAt(sheet))
            viewport()->setCursor(Qt::SplitVCursor);
        else
            viewport()->setCursor(objectAt(sheet) ? Qt::SizeAllCursor : Qt::ArrowCursor);
        return;
    }
    m_currentSheet = sheet;
    if (m_drag == Drag::Pending &&
        (event->position().toPoint() - m_pressView).manhattanLength() >= QApplication::startDragDistance())
        m_drag = Drag::Move;
    // The document is not touched here; painting computes the preview from the current point.
    viewport()->update();
}

// Works from the starting rectangles and the whole distance since the press, not from step to
// step, so snapping errors do not add up. The preview and finishDrag both use it, which makes the
// result match what was shown.
QList<QRectF> DesignCanvas::draggedGeometry() const {
    QList<QRectF> geometry = m_dragStart;
    if (geometry.isEmpty())
        return geometry;
    const QPointF delta = m_currentSheet - m_pressSheet;
    if (m_drag == Drag::Move) {
        // The first object snaps; the others keep their distance to it.
        const QRectF& first = m_dragStart[0];
        const double left = snapX(first.left() + delta.x(), first.width());
        const double top = snapValue(first.top() + delta.y());
        for (QRectF& r : geometry) r.translate(left - first.left(), top - first.top());
        return geometry;
    }
    if (m_drag == Drag::Resize) {
        QRectF r = m_dragStart[0];
        const bool lineShape = qobject_cast<LineObject*>(m_dragObjects[0]);
        // The numbers follow handleRects: 0, 6 and 7 hold the left edge, 2, 3 and 4 the right one.
        // A corner appears in two of the tests and moves two edges, a side handle moves one.
        double left = r.left(), top = r.top(), right = r.right(), bottom = r.bottom();
        if (m_handle == 0 || m_handle == 6 || m_handle == 7)
            left = snapX(left + delta.x(), 0);
        if (m_handle == 2 || m_handle == 3 || m_handle == 4)
            right = snapX(right + delta.x(), 0);
        if (m_handle == 0 || m_handle == 1 || m_handle == 2)
            top = snapValue(top + delta.y());
        if (m_handle == 4 || m_handle == 5 || m_handle == 6)
            bottom = snapValue(bottom + delta.y());
        // Lines may run in any direction; other objects keep a positive size.
        if (!lineShape) {
            right = std::max(right, left);
            bottom = std::max(bottom, top);
        }
        geometry[0] = QRectF(QPointF(left, top), QPointF(right, bottom));
    }
    return geometry;
}

// Must run while m_drag, the dragged objects and their starting rectangles are still set, since
// draggedGeometry depends on them.
void DesignCanvas::finishDrag(const QPointF& sheetMm) {
    if (m_drag == Drag::Move) {
        const QList<QRectF> geometry = draggedGeometry();
        auto* source = qobject_cast<ReportBand*>(m_dragObjects[0]->parent());
        ReportBand* target = bandAt(sheetMm);
        // Objects from several bands stay in their own bands wherever they are dropped, and so do
        // objects let go outside the bands.
        bool oneBand = true;
        for (ReportObject* o : m_dragObjects) oneBand = oneBand && o->parent() == source;
        if (target && target != source && oneBand) {
            // Dropped into another band: the objects go there, where they were let go.
            const double shift = bandOrigin(source).y() - bandOrigin(target).y();
            QList<QRectF> moved;
            for (const QRectF& r : geometry)
                moved.append(
                    QRectF(r.left(), std::max(0.0, snapValue(r.top() + shift)), r.width(), r.height()));
            m_document.moveToBand(m_dragObjects, target, moved);
        } else {
            m_document.setGeometry(m_dragObjects, geometry, QStringLiteral("Verschieben"));
        }
    } else if (m_drag == Drag::Resize) {
        m_document.setGeometry(m_dragObjects, draggedGeometry(), QStringLiteral("Größe ändern"));
    } else if (m_drag == Drag::BandHeight && m_dragBand) {
        // Pulling the edge above the band's start gives a height of 0.
        const double height = std::max(0.0, snapValue(sheetMm.y() - bandOrigin(m_dragBand).y()));
        m_document.setProperty({m_dragBand}, "height", height);
    } else if (m_drag == Drag::Rubber) {
        const QRectF area = QRectF(m_pressSheet, sheetMm).normalized();
        QList<ReportElement*> selection;
        for (const BandBox& box : bandBoxes())
            for (ReportObject* object : box.band->items<ReportObject>())
                if (area.intersects(objectRect(object)) || area.contains(objectRect(object).topLeft()))
                    selection.append(object);
        // A click that catches nothing and is at most 3 pixels wide keeps the selection made on
        // the press; a wider empty rubber band clears it.
        if (!selection.isEmpty() || area.width() * pixelsPerMm() > 3)
            m_document.select(selection);
    }
}

void DesignCanvas::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return;
    const Drag drag = m_drag;
    // A drag still pending was a plain click, whose selection is already done.
    if (drag != Drag::None && drag != Drag::Pending)
        finishDrag(toSheet(event->position()));
    m_drag = Drag::None;
    // An empty list also matters to snapX, which leaves the listed objects out of its guides.
    m_dragObjects.clear();
    m_dragStart.clear();
    viewport()->update();
}

void DesignCanvas::mouseDoubleClickEvent(QMouseEvent* event) {
    // An object takes precedence over the band it lies in.
    if (ReportObject* object = objectAt(toSheet(event->position()))) {
        m_document.select({object});
        emit editRequested(object);
    } else if (ReportBand* band = bandAt(toSheet(event->position()))) {
        emit editRequested(band);
    }
}

// --- dropping data fields ---

void DesignCanvas::dragEnterEvent(QDragEnterEvent* event) {
    // Taken whenever it carries a field, so that the moves over the page follow; they tell
    // where it may be dropped.
    if (event->mimeData()->hasFormat(QString::fromLatin1(kFieldMimeType)))
        event->acceptProposedAction();
}

void DesignCanvas::dragMoveEvent(QDragMoveEvent* event) {
    // Outside the bands the drag shows that it cannot be dropped.
    if (event->mimeData()->hasFormat(QString::fromLatin1(kFieldMimeType)) && dropTarget(event->position())) {
        // The field stays where it came from, so the drop is a copy whatever action was proposed.
        event->setDropAction(Qt::CopyAction);
        event->accept();
    } else {
        event->ignore();
    }
}

void DesignCanvas::dropEvent(QDropEvent* event) {
    ReportBand* band = dropTarget(event->position());
    const QString expression =
        QString::fromUtf8(event->mimeData()->data(QString::fromLatin1(kFieldMimeType)));
    // Both the place and the content are checked: the drop needs a band between the margins and a
    // non-empty expression.
    if (!band || expression.isEmpty()) {
        event->ignore();
        return;
    }
    const QPointF at = toSheet(event->position()) - bandOrigin(band);
    // The new field's width is not known here, so 0 is passed and just its left edge snaps to
    // guides.
    m_document.insertField(band, QPointF(snapX(at.x(), 0), std::max(0.0, snapValue(at.y()))), expression);
    event->setDropAction(Qt::CopyAction);
    event->accept();
    setFocus();
}

// --- keyboard ---

void DesignCanvas::nudge(double dx, double dy, bool resize) {
    const QList<ReportObject*> objects = m_document.selectedObjects();
    if (objects.isEmpty())
        return;
    QList<QRectF> geometry;
    for (ReportObject* object : objects) {
        QRectF r = object->rect();
        if (resize) {
            // Rounding to hundredths keeps repeated steps clean, since 0.1 + 0.2 is not exactly
            // 0.3 in a double. Sizes stop at 0.
            r.setWidth(std::max(0.0, std::round((r.width() + dx) * 100) / 100));
            r.setHeight(std::max(0.0, std::round((r.height() + dy) * 100) / 100));
        } else {
            // Moves by the step from where the object is, without pulling it onto the grid. The
            // top stops at the band's start; the left edge may go past the margin.
            r.moveTo(std::round((r.left() + dx) * 100) / 100,
                     std::max(0.0, std::round((r.top() + dy) * 100) / 100));
        }
        geometry.append(r);
    }
    // All objects go to the document in one call, under one label.
    m_document.setGeometry(objects, geometry,
                           resize ? QStringLiteral("Größe ändern") : QStringLiteral("Verschieben"));
    ensureVisible(objects[0]);
}

void DesignCanvas::selectNeighbour(bool next) {
    QList<ReportObject*> all;
    if (!m_page)
        return;
    // The order is band after band down the page, and within a band the order of its items.
    for (ReportBand* band : m_page->items<ReportBand>()) all.append(band->items<ReportObject>());
    if (all.isEmpty())
        return;
    const QList<ReportObject*> selected = m_document.selectedObjects();
    // With nothing selected, -1 leads to the first object going forward and to the last going
    // back; both directions wrap around at the ends.
    qsizetype at = selected.isEmpty() ? -1 : all.indexOf(next ? selected.last() : selected.first());
    do {
        at = next ? (at + 1) % all.size() : (at <= 0 ? all.size() - 1 : at - 1);
    } while (!all[at]->group().isEmpty() && selected.contains(all[at]) && selected.size() < all.size());
    m_document.select({all[at]});
    ensureVisible(all[at]);
}

// Qt calls this for Tab and Shift+Tab. Returning true keeps the focus on the canvas while a page
// is shown; without a page the focus moves on as usual.
bool DesignCanvas::focusNextPrevChild(bool next) {
    if (!m_page)
        return QAbstractScrollArea::focusNextPrevChild(next);
    selectNeighbour(next);
    return true;
}

void DesignCanvas::keyPressEvent(QKeyEvent* event) {
    const bool shift = event->modifiers() & Qt::ShiftModifier;
    const bool fine = event->modifiers() & Qt::ControlModifier;
    // Ctrl gives steps of 0.1 mm, otherwise the grid is the step; Shift changes the size instead
    // of the place.
    const double step = fine ? 0.1 : m_grid;
    double dx = 0, dy = 0;
    switch (event->key()) {
        case Qt::Key_Left:
            dx = -step;
            break;
        case Qt::Key_Right:
            dx = step;
            break;
        case Qt::Key_Up:
            dy = -step;
            break;
        case Qt::Key_Down:
            dy = step;
            break;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            if (!m_document.selection().isEmpty())
                emit editRequested(m_document.selection().first());
            return;
        case Qt::Key_Escape:
            // Escape first ends a waiting insert; without one it goes up from the selection to the
            // current band.
            if (!m_insertTool.isEmpty()) {
                setInsertTool(QString());
                emit insertFinished();
            } else if (ReportBand* band = m_document.currentBand()) {
                m_document.select({band});
            }
            return;
        default:
            QAbstractScrollArea::keyPressEvent(event);
            return;
    }
    // With no object selected, the arrow keys go to the base class, which scrolls the sheet.
    if (m_document.selectedObjects().isEmpty()) {
        QAbstractScrollArea::keyPressEvent(event);
        return;
    }
    nudge(dx, dy, shift);
}
