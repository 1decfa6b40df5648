#pragma once

#include <QProxyStyle>

// The Fusion look with borders and a focus frame that stay visible in every theme: edit boxes,
// check boxes and buttons are outlined at 3:1 against what surrounds them, and the control with
// the keyboard focus is ringed in the highlight colour.
class ThemeStyle : public QProxyStyle {
  public:
    ThemeStyle();

    // WCAG contrast ratio of two colours, 1 to 21.
    static double contrast(const QColor& a, const QColor& b);
    // The outline of controls: the text colour, toned down towards the window as far as it still
    // stands out 3:1 against the window, base and button colours.
    static QColor borderColour(const QPalette& palette);
    // The ring around the focused control: the highlight colour, moved towards the text colour
    // where it would not stand out 3:1 against the window.
    static QColor focusColour(const QPalette& palette);

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget = nullptr) const override;
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget = nullptr) const override;
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                            const QWidget* widget = nullptr) const override;
    int pixelMetric(PixelMetric metric, const QStyleOption* option = nullptr,
                    const QWidget* widget = nullptr) const override;
};
