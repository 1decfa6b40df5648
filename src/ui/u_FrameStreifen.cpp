/*
 * Paints a horizontal gradient along the top of a fixed-height frame, reading the highlight colour
 * at each paint so that it follows the palette.
 */
#include "u_FrameStreifen.h"

#include <QPainter>

TFrameStreifen::TFrameStreifen(QWidget* parent) : QFrame(parent) {
    setObjectName(QStringLiteral("FrameStreifen"));
    // Sizes are given for 96 dpi: at 144 dpi, 23 becomes 34.5 and is rounded to 35.
    setFixedHeight(qRound(23 * logicalDpiY() / 96.0));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void TFrameStreifen::paintEvent(QPaintEvent*) {
    // The stripe picture, 4 pixels high, stretched across the whole width.
    const int height = qRound(4 * logicalDpiY() / 96.0);
    QLinearGradient gradient(0, 0, width(), 0);
    const QColor accent = palette().color(QPalette::Highlight);
    gradient.setColorAt(0, accent.darker(130));
    gradient.setColorAt(0.5, accent.lighter(130));
    gradient.setColorAt(1, accent.darker(130));
    QPainter painter(this);
    painter.fillRect(QRect(0, 0, width(), height), gradient);
}
