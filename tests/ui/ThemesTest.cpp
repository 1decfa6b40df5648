#include "ui/Themes.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QPalette>
#include <QStyle>

namespace {

double luminance(const QColor& c) {
    const auto channel = [](double v) {
        return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

double contrast(const QColor& a, const QColor& b) {
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

TEST(ThemesTest, NamesAreSortedOnceEachWithThePlainLook) {
    const QStringList names = Themes::names();
    QStringList sorted = names;
    sorted.sort(Qt::CaseInsensitive);
    EXPECT_EQ(names, sorted);
    EXPECT_EQ(names.size(), QSet<QString>(names.begin(), names.end()).size());
    for (const char* required : {"Windows", "Amakrits", "Wedgewood Light"})
        EXPECT_TRUE(names.contains(QLatin1String(required))) << required;
    EXPECT_GE(names.size(), 5);
}

TEST(ThemesTest, UnknownThemeLeavesTheCurrentOne) {
    ASSERT_TRUE(Themes::apply(QStringLiteral("Amakrits")));
    const QColor window = QApplication::palette().color(QPalette::Window);
    EXPECT_FALSE(Themes::apply(QStringLiteral("Gibt es nicht")));
    EXPECT_EQ(Themes::current(), QStringLiteral("Amakrits"));
    EXPECT_EQ(QApplication::palette().color(QPalette::Window), window);
}

// Every theme must stay legible: text on its backgrounds, selections, and disabled controls that
// are dimmed yet still readable.
TEST(ThemesTest, EveryThemeIsLegible) {
    for (const QString& name : Themes::names()) {
        SCOPED_TRACE(name.toStdString());
        ASSERT_TRUE(Themes::apply(name));
        const QPalette p = QApplication::palette();
        EXPECT_GE(contrast(p.color(QPalette::Text), p.color(QPalette::Base)), 7.0);
        EXPECT_GE(contrast(p.color(QPalette::WindowText), p.color(QPalette::Window)), 7.0);
        EXPECT_GE(contrast(p.color(QPalette::ButtonText), p.color(QPalette::Button)), 4.5);
        EXPECT_GE(contrast(p.color(QPalette::HighlightedText), p.color(QPalette::Highlight)), 3.0);
        EXPECT_GE(contrast(p.color(QPalette::ToolTipText), p.color(QPalette::ToolTipBase)), 4.5);
        const QColor disabled = p.color(QPalette::Disabled, QPalette::WindowText);
        EXPECT_GE(contrast(disabled, p.color(QPalette::Disabled, QPalette::Window)), 2.0);
        EXPECT_LT(contrast(disabled, p.color(QPalette::Disabled, QPalette::Window)),
                  contrast(p.color(QPalette::WindowText), p.color(QPalette::Window)));
        EXPECT_GE(contrast(p.color(QPalette::Disabled, QPalette::Text),
                           p.color(QPalette::Disabled, QPalette::Base)),
                  2.0);
        EXPECT_EQ(QApplication::style()->name().toLower(), QStringLiteral("fusion"));
    }
}

}  // namespace
