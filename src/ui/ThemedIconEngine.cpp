/*
 * Draws an icon from SVG bytes after swapping two ink colours in the text for ones from the
 * application palette. pixmap() forwards to scaledPixmap(), which calls paint() on a transparent
 * pixmap, so each drawing path ends in recoloured(). No rendered picture is kept here, so paint()
 * picks up a changed palette by itself.
 */
#include "ThemedIconEngine.h"

#include "ThemeStyle.h"

#include <QApplication>
#include <QPainter>
#include <QPalette>
#include <QPixmap>
#include <QSvgRenderer>

namespace {

// The two ink colours the icon pictures are drawn with: strokes, and lighter secondary lines.
const QByteArray kLineColour = "#2b2f36";
const QByteArray kSecondaryColour = "#6b7380";

}  // namespace

ThemedIconEngine::ThemedIconEngine(QByteArray svg) : m_svg(std::move(svg)) {}

QByteArray ThemedIconEngine::recoloured(const QByteArray& svg, const QPalette& palette, QIcon::Mode mode) {
    const QPalette::ColorGroup group = mode == QIcon::Disabled ? QPalette::Disabled : QPalette::Active;
    QPalette inks = palette;
    // color() without a group reads the current one, so the group is set on a copy before the inks
    // are taken.
    inks.setCurrentColorGroup(group);
    const QByteArray line = inks.color(QPalette::ButtonText).name().toLatin1();
    const QByteArray secondary =
        (mode == QIcon::Disabled ? line : ThemeStyle::borderColour(inks).name().toLatin1());
    QByteArray result = svg;
    // The match is on exact bytes: a picture that writes "#2B2F36" in capitals keeps that colour.
    result.replace(kLineColour, line);
    result.replace(kSecondaryColour, secondary);
    return result;
}

void ThemedIconEngine::paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State) {
    QSvgRenderer renderer(recoloured(m_svg, QApplication::palette(), mode));
    painter->save();
    if (mode == QIcon::Disabled)
        painter->setOpacity(0.5);
    renderer.render(painter, rect);
    painter->restore();
}

QPixmap ThemedIconEngine::pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) {
    return scaledPixmap(size, mode, state, 1.0);
}

// `size` counts device pixels already; `scale` only tells the pixmap how dense it is.
QPixmap ThemedIconEngine::scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal scale) {
    QPixmap pixmap(size);
    pixmap.fill(Qt::transparent);
    {
        QPainter painter(&pixmap);
        paint(&painter, QRect(QPoint(0, 0), pixmap.size()), mode, state);
    }
    // The ratio is set after painting; until then it is 1, so the rectangle in device pixels fills
    // the whole pixmap.
    pixmap.setDevicePixelRatio(scale);
    return pixmap;
}

QSize ThemedIconEngine::actualSize(const QSize& size, QIcon::Mode, QIcon::State) {
    return size;
}

QIconEngine* ThemedIconEngine::clone() const {
    return new ThemedIconEngine(m_svg);
}
