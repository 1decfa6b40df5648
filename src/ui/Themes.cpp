/*
 * Turns a fixed table of ten colours per theme into application palettes and switches the program
 * between them. apply() looks the name up first, then installs a new style, the focus highlight
 * and the palette, and records the name last. The plain theme has no table row and takes the
 * style's standard palette instead. The recorded name is shared state, empty until apply() first
 * succeeds.
 */
#include "Themes.h"

#include "FocusHighlight.h"
#include "ThemeStyle.h"

#include <QApplication>
#include <QPalette>
#include <QStyle>

namespace {

// The colours a theme is made of; every palette role is derived from them.
struct Colours {
    const char* window;
    const char* text;
    const char* base;
    const char* alternateBase;
    const char* button;
    const char* highlight;
    const char* highlightedText;
    const char* disabledText;
    const char* link;
    const char* toolTipBase;
};

struct Theme {
    const char* name;
    Colours colours;
};

// Dark themes keep text light on dark; light themes dark on light. Disabled text is chosen to stay
// readable on both the window and the base colour while clearly dimmed.
const Theme kThemes[] = {
    {"Amakrits",
     {"#2b2a28", "#e8e2d6", "#1f1e1c", "#2f2d2a", "#3a3834", "#c8782a", "#ffffff", "#8a847a", "#f0a050",
      "#3a3834"}},
    {"Wedgewood Light",
     {"#e9eef5", "#1d2b3a", "#ffffff", "#f2f5fa", "#d7e0ec", "#4f7db3", "#ffffff", "#8795a6", "#2c5c96",
      "#fdfbe6"}},
    {"Bergwiese",
     {"#eef3e8", "#1f2a1a", "#ffffff", "#f4f8ef", "#d6e3c8", "#4d8a3a", "#ffffff", "#8c9884", "#2f6b22",
      "#fbfbe4"}},
    {"Nachtblau",
     {"#1e2633", "#dfe7f2", "#151b24", "#1b2330", "#2c3746", "#3f7fcf", "#ffffff", "#7d8896", "#79aef0",
      "#2c3746"}},
    {"Sandstein",
     {"#f3ede2", "#33281c", "#fffdf8", "#f8f3ea", "#e4d8c3", "#a4672f", "#ffffff", "#9a8f80", "#8a4d17",
      "#fffbe8"}},
};

// The comparison is exact, including case. The pointer leads into the static table and stays
// valid; null means the plain theme as well as an unknown name, which apply() tells apart.
const Theme* find(const QString& name) {
    for (const Theme& t : kThemes)
        if (name == QLatin1String(t.name))
            return &t;
    return nullptr;
}

QPalette paletteOf(const Colours& c) {
    const QColor window(c.window), text(c.text), base(c.base), button(c.button), disabled(c.disabledText);
    // Lightness runs from 0 to 255: "#2b2a28" gives about 41 and counts as dark, "#e9eef5" about
    // 239 and counts as light.
    const bool dark = window.lightness() < 128;
    QPalette p;
    p.setColor(QPalette::Window, window);
    p.setColor(QPalette::WindowText, text);
    p.setColor(QPalette::Base, base);
    p.setColor(QPalette::AlternateBase, QColor(c.alternateBase));
    p.setColor(QPalette::ToolTipBase, QColor(c.toolTipBase));
    p.setColor(QPalette::ToolTipText, text);
    p.setColor(QPalette::PlaceholderText, disabled);
    p.setColor(QPalette::Text, text);
    p.setColor(QPalette::Button, button);
    p.setColor(QPalette::ButtonText, text);
    p.setColor(QPalette::BrightText, dark ? QColor("#ff8080") : QColor("#c00000"));
    // The factors are percentages of the colour's brightness. A dark button needs the larger step:
    // "#3a3834" has brightness 58, which 150 raises to 87 but 125 only to about 72.
    p.setColor(QPalette::Light, button.lighter(dark ? 150 : 125));
    p.setColor(QPalette::Midlight, button.lighter(dark ? 125 : 110));
    p.setColor(QPalette::Mid, button.darker(dark ? 130 : 125));
    p.setColor(QPalette::Dark, button.darker(dark ? 170 : 160));
    p.setColor(QPalette::Shadow, dark ? QColor("#000000") : button.darker(250));
    p.setColor(QPalette::Highlight, QColor(c.highlight));
    p.setColor(QPalette::HighlightedText, QColor(c.highlightedText));
    p.setColor(QPalette::Link, QColor(c.link));
    p.setColor(QPalette::LinkVisited, QColor(c.link).darker(120));
    // setColor() without a group writes all groups, so the disabled entries have to come after the
    // general ones or they would be overwritten.
    for (const auto role :
         {QPalette::WindowText, QPalette::Text, QPalette::ButtonText, QPalette::ToolTipText})
        p.setColor(QPalette::Disabled, role, disabled);
    p.setColor(QPalette::Disabled, QPalette::Base, window);
    p.setColor(QPalette::Disabled, QPalette::Button, window);
    p.setColor(QPalette::Disabled, QPalette::Highlight, disabled);
    p.setColor(QPalette::Disabled, QPalette::HighlightedText, base);
    p.setColor(QPalette::Disabled, QPalette::Light, window);
    return p;
}

// The style's own palette, with disabled text dark enough to be read.
QPalette plainPalette(const QStyle& style) {
    QPalette p = style.standardPalette();
    for (const auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, role, QColor("#7f7f7f"));
    return p;
}

QString& currentName() {
    static QString name;
    return name;
}

}  // namespace

QStringList Themes::names() {
    // The plain theme is added by hand because the table lacks it. Sorted, the list runs from
    // "Amakrits" to "Wedgewood Light" and "Windows".
    QStringList list{QLatin1String(kPlain)};
    for (const Theme& t : kThemes) list << QLatin1String(t.name);
    list.removeDuplicates();
    list.sort(Qt::CaseInsensitive);
    return list;
}

bool Themes::apply(const QString& name) {
    const Theme* theme = find(name);
    // This test precedes every change, which is what leaves the current theme untouched on
    // failure.
    if (!theme && name != QLatin1String(kPlain))
        return false;
    auto* style = new ThemeStyle;
    // The application takes ownership of the style, so it is still alive for plainPalette() below.
    // The palette follows because a style change can reset it.
    QApplication::setStyle(style);
    FocusHighlight::install();
    QApplication::setPalette(theme ? paletteOf(theme->colours) : plainPalette(*style));
    currentName() = name;
    return true;
}

const QString& Themes::current() {
    return currentName();
}
