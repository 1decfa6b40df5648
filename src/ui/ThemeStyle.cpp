/*
 * Draws on top of the Fusion style, adding borders and a focus frame whose colours are computed
 * from the palette of the control being drawn. The drawing overrides pick out a few elements and
 * leave the rest to the base style. Colours come from stepwise mixing, with each candidate tested
 * by contrast ratio, so they adapt to light and dark palettes alike.
 */
#include "ThemeStyle.h"

#include <QPainter>
#include <QStyleFactory>
#include <QStyleOption>

#include <algorithm>
#include <cmath>

namespace {

// Well above the 3:1 that a border needs, since buttons are drawn with a gradient and edges are
// antialiased.
constexpr double kTargetContrast = 4.5;
// Leaves a gap of one pixel between the control and the focus frame, whose line is 2 pixels wide
// along the outer edge.
constexpr int kFocusMargin = 3;

// Relative luminance as in WCAG, from 0 for black to 1 for white. Each channel is made linear
// before weighting.
double luminance(const QColor& c) {
    const auto channel = [](double v) {
        return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

// A share of 0 gives `from`, 1 gives `to`.
QColor mixed(const QColor& from, const QColor& to, double share) {
    return QColor::fromRgbF(from.redF() + (to.redF() - from.redF()) * share,
                            from.greenF() + (to.greenF() - from.greenF()) * share,
                            from.blueF() + (to.blueF() - from.blueF()) * share);
}

double weakestContrast(const QColor& c, std::initializer_list<QColor> backgrounds) {
    // The highest possible ratio, black against white: 1.05 / 0.05.
    double weakest = 21.0;
    for (const QColor& b : backgrounds) weakest = std::min(weakest, ThemeStyle::contrast(c, b));
    return weakest;
}

void outline(QPainter* painter, const QRectF& rect, const QColor& colour, qreal width, qreal radius) {
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->setBrush(Qt::NoBrush);
    painter->setPen(QPen(colour, width));
    // A pen is centred on its path, so moving in by half its width keeps the whole line inside the
    // rectangle.
    const qreal inset = width / 2;
    painter->drawRoundedRect(rect.adjusted(inset, inset, -inset, -inset), radius, radius);
    painter->restore();
}

}  // namespace

ThemeStyle::ThemeStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}

// The lighter colour goes on top, so the order of the arguments does not matter and the result is
// at least 1.
double ThemeStyle::contrast(const QColor& a, const QColor& b) {
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// Fades the text colour towards the window colour in steps of 0.05 and keeps the last one that
// still reaches the target against all three backgrounds. With black text on pure white, share
// 0.45 gives about 4.76 and 0.50 about 3.98, so the grey at 0.45 is used. If the first step
// already fails, the text colour itself is returned, whatever its contrast.
QColor ThemeStyle::borderColour(const QPalette& palette) {
    const QColor text = palette.color(QPalette::Text);
    const QColor window = palette.color(QPalette::Window);
    const auto backgrounds = {window, palette.color(QPalette::Base), palette.color(QPalette::Button)};
    QColor best = text;
    for (double share = 0.05; share < 1.0; share += 0.05) {
        const QColor candidate = mixed(text, window, share);
        if (weakestContrast(candidate, backgrounds) < kTargetContrast)
            break;
        best = candidate;
    }
    return best;
}

// Works the other way round from borderColour(): it starts at the pure highlight and stops at the
// first mix with enough contrast, staying as close to the accent as possible. The active group is
// named so that the accent does not change with an inactive palette.
QColor ThemeStyle::focusColour(const QPalette& palette) {
    const QColor highlight = palette.color(QPalette::Active, QPalette::Highlight);
    const QColor text = palette.color(QPalette::WindowText);
    const QColor window = palette.color(QPalette::Window);
    for (double share = 0.0; share < 1.0; share += 0.1) {
        const QColor candidate = mixed(highlight, text, share);
        if (contrast(candidate, window) >= kTargetContrast)
            return candidate;
    }
    return text;
}

void ThemeStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                               const QWidget* widget) const {
    const QColor border = borderColour(option->palette);
    switch (element) {
        case PE_FrameLineEdit:
            // The base style is not called here, so this outline is the whole frame; the cases
            // below draw the base first and the outline over it.
            outline(painter, option->rect, border, 1.0, 2.0);
            return;
        case PE_IndicatorCheckBox:
        case PE_IndicatorItemViewItemCheck:
            QProxyStyle::drawPrimitive(element, option, painter, widget);
            outline(painter, option->rect, border, 1.0, 1.0);
            return;
        case PE_PanelButtonCommand:
            QProxyStyle::drawPrimitive(element, option, painter, widget);
            outline(painter, option->rect, border, 1.0, 2.0);
            return;
        default:
            QProxyStyle::drawPrimitive(element, option, painter, widget);
    }
}

void ThemeStyle::drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                             const QWidget* widget) const {
    if (element == CE_FocusFrame) {
        outline(painter, option->rect, focusColour(option->palette), 2.0, 3.0);
        return;
    }
    QProxyStyle::drawControl(element, option, painter, widget);
}

void ThemeStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                                    QPainter* painter, const QWidget* widget) const {
    // The base must draw first, or it would paint over the border. The option may be cast below
    // only once the control is known to be a combo box.
    QProxyStyle::drawComplexControl(control, option, painter, widget);
    // Number boxes and editable lists are edit boxes too.
    const bool editable =
        control == CC_SpinBox ||
        (control == CC_ComboBox && static_cast<const QStyleOptionComboBox*>(option)->editable);
    if (editable)
        outline(painter, option->rect, borderColour(option->palette), 1.0, 2.0);
}

// Focus frames take their distance from the control from these two metrics, so the margin must
// stay at least as wide as the line drawn in drawControl().
int ThemeStyle::pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const {
    if (metric == PM_FocusFrameHMargin || metric == PM_FocusFrameVMargin)
        return kFocusMargin;
    return QProxyStyle::pixelMetric(metric, option, widget);
}
