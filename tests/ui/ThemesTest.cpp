/*
 * Checks that the themes are listed properly and that what they paint can be read, using contrast
 * ratios. Some tests compare pairs of colours from the application palette, others draw icons or
 * real widgets into an image and examine single pixels. The theme is application-wide state and is
 * not put back after a test, so a test that reads colours applies the theme it wants first and
 * only then reads the palette or builds widgets.
 */
#include "ui/IconCollection.h"
#include "ui/ThemeStyle.h"
#include "ui/Themes.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QCheckBox>
#include <QFocusFrame>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPalette>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTest>

namespace {

double contrast(const QColor& a, const QColor& b) {
    return ThemeStyle::contrast(a, b);
}

// The strongest edge found on a horizontal line from `from` to `to`: a pixel that stands out
// against both what lies outside the control and what fills it.
double edgeContrast(const QImage& image, int y, int from, int to, const QColor& outside,
                    const QColor& inside) {
    // An empty range (to below from) returns this 1.0, which misses the 3.0 the callers demand.
    double best = 1.0;
    for (int x = from; x <= to; ++x) {
        const QColor pixel = image.pixelColor(x, y);
        // The smaller of the two ratios counts, so a pixel with 8.0 against the outside but 1.2
        // against the inside scores 1.2. That keeps the plain fill of a control from passing as
        // its border.
        best = std::max(best, std::min(contrast(pixel, outside), contrast(pixel, inside)));
    }
    return best;
}

TEST(ThemesTest, NamesAreSortedOnceEachWithThePlainLook) {
    const QStringList names = Themes::names();
    QStringList sorted = names;
    sorted.sort(Qt::CaseInsensitive);
    EXPECT_EQ(names, sorted);
    // A set drops duplicates, so the sizes agree only if no name is listed twice.
    EXPECT_EQ(names.size(), QSet<QString>(names.begin(), names.end()).size());
    for (const char* required : {"Windows", "Amakrits", "Wedgewood Light"})
        EXPECT_TRUE(names.contains(QLatin1String(required))) << required;
    EXPECT_GE(names.size(), 5);
}

TEST(ThemesTest, UnknownThemeLeavesTheCurrentOne) {
    ASSERT_TRUE(Themes::apply(QStringLiteral("Amakrits")));
    // Kept in addition to the name, because a refused theme could leave current() unchanged and
    // still have altered the palette.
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
        // A failed apply() ends the whole test, as the checks below would otherwise measure the
        // palette of the theme before.
        ASSERT_TRUE(Themes::apply(name));
        const QPalette p = QApplication::palette();
        // The ratio demanded falls with the role: 7.0 for text in fields and windows, 4.5 for
        // buttons and tool tips, 3.0 for selections.
        EXPECT_GE(contrast(p.color(QPalette::Text), p.color(QPalette::Base)), 7.0);
        EXPECT_GE(contrast(p.color(QPalette::WindowText), p.color(QPalette::Window)), 7.0);
        EXPECT_GE(contrast(p.color(QPalette::ButtonText), p.color(QPalette::Button)), 4.5);
        EXPECT_GE(contrast(p.color(QPalette::HighlightedText), p.color(QPalette::Highlight)), 3.0);
        EXPECT_GE(contrast(p.color(QPalette::ToolTipText), p.color(QPalette::ToolTipBase)), 4.5);
        const QColor disabled = p.color(QPalette::Disabled, QPalette::WindowText);
        EXPECT_GE(contrast(disabled, p.color(QPalette::Disabled, QPalette::Window)), 2.0);
        // Disabled text is bounded on both sides: if active text reaches 12.0, disabled text must
        // lie from 2.0 up to just below 12.0.
        EXPECT_LT(contrast(disabled, p.color(QPalette::Disabled, QPalette::Window)),
                  contrast(p.color(QPalette::WindowText), p.color(QPalette::Window)));
        EXPECT_GE(contrast(p.color(QPalette::Disabled, QPalette::Text),
                           p.color(QPalette::Disabled, QPalette::Base)),
                  2.0);
        // The palette alone does not decide how controls are drawn, so the style is checked too: a
        // proxy that passes on to Fusion.
        const auto* style = qobject_cast<const QProxyStyle*>(QApplication::style());
        ASSERT_TRUE(style);
        EXPECT_EQ(style->baseStyle()->name().toLower(), QStringLiteral("fusion"));
    }
}

// The line art of the icons (a magnifier's handle, a chart's axes, a monitor's stand) must not
// vanish on a dark button.
TEST(ThemesTest, IconLinesStandOutOnTheButtonsOfEveryTheme) {
    const struct {
        const char* icon;
        // Holds only for this icon drawn at this size with its corner at 0,0; new artwork or
        // another size needs a new point.
        QPoint ink;  // a pixel of line art at 24 x 24
    } lines[] = {{"Search1", {19, 19}}, {"Chart1", {3, 12}}, {"Monitor", {12, 19}}};
    for (const QString& name : Themes::names()) {
        ASSERT_TRUE(Themes::apply(name));
        const QColor button = QApplication::palette().color(QPalette::Button);
        for (const auto& line : lines) {
            SCOPED_TRACE(name.toStdString() + " " + line.icon);
            QImage image(24, 24, QImage::Format_ARGB32);
            // Transparent parts of the icon let this colour through, so a point that misses the
            // line art compares the button with itself and fails.
            image.fill(button);
            QPainter painter(&image);
            painter.drawPixmap(0, 0, IconCollection::icon(QLatin1String(line.icon)).pixmap(24, 24));
            painter.end();
            EXPECT_GE(contrast(image.pixelColor(line.ink), button), 3.0);
        }
    }
}

TEST(ThemesTest, EditBoxesCheckBoxesAndButtonsHaveVisibleBordersInEveryTheme) {
    for (const QString& name : Themes::names()) {
        SCOPED_TRACE(name.toStdString());
        ASSERT_TRUE(Themes::apply(name));
        QWidget host;
        host.setAutoFillBackground(true);
        auto* layout = new QHBoxLayout(&host);
        auto* edit = new QLineEdit(&host);
        auto* check = new QCheckBox(&host);
        auto* button = new QPushButton(&host);
        // The casts give the braced list one element type; three different pointer types could not
        // be deduced.
        for (QWidget* w :
             {static_cast<QWidget*>(edit), static_cast<QWidget*>(check), static_cast<QWidget*>(button)})
            layout->addWidget(w);
        host.resize(400, 60);
        host.show();
        const QImage image = host.grab().toImage();
        const QColor window = host.palette().color(QPalette::Window);

        // Moves a box from the widget's coordinates to those of the host, which the image shares,
        // and scans four pixels around its left edge at mid-height. A box starting at x = 9 is
        // read from 8 to 11. The centre pixel stands for the fill, which works because the
        // controls have no text and the check box is not ticked.
        const auto boxEdge = [&](QWidget* w, const QRect& box) {
            const QRect r = box.translated(w->pos());
            return edgeContrast(image, r.center().y(), r.left() - 1, r.left() + 2, window,
                                image.pixelColor(r.center()));
        };
        EXPECT_GE(boxEdge(edit, edit->rect()), 3.0) << "edit box";
        EXPECT_GE(boxEdge(button, button->rect()), 3.0) << "button";
        // The check box widget also spans room beside its indicator, so the style is asked where
        // the small square lies.
        QStyleOptionButton option;
        option.initFrom(check);
        EXPECT_GE(
            boxEdge(check, check->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, check)), 3.0)
            << "check box";
    }
}

TEST(ThemesTest, TheFocusedControlIsRingedInEveryTheme) {
    for (const QString& name : Themes::names()) {
        SCOPED_TRACE(name.toStdString());
        ASSERT_TRUE(Themes::apply(name));
        QWidget host;
        host.setAutoFillBackground(true);
        auto* layout = new QHBoxLayout(&host);
        // Leaves window background around the controls, where the ring can be drawn and measured.
        layout->setContentsMargins(12, 12, 12, 12);
        layout->setSpacing(12);
        auto* first = new QLineEdit(&host);
        auto* second = new QPushButton(QStringLiteral("OK"), &host);
        layout->addWidget(first);
        layout->addWidget(second);
        host.show();
        host.activateWindow();
        // Keyboard focus exists only in an active window; without this wait focusWidget() could
        // still be null below.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&host));
        first->setFocus();
        // Focus moves by a real Tab key press, so the button gets it the way a keyboard user would
        // give it.
        QTest::keyClick(first, Qt::Key_Tab);
        ASSERT_EQ(QApplication::focusWidget(), second);

        const auto* ring = host.findChild<QFocusFrame*>();
        ASSERT_TRUE(ring);
        EXPECT_TRUE(ring->isVisible());
        // Both rectangles are in the host's coordinates, since the frame and the button are its
        // children.
        EXPECT_TRUE(ring->geometry().contains(second->geometry()));
        const QImage image = host.grab().toImage();
        const QColor window = host.palette().color(QPalette::Window);
        const int y = second->geometry().center().y();
        // The scan stops one pixel short of the button, so the button's own border cannot stand in
        // for the ring. With the window colour given as both outside and inside, the result is
        // simply the best contrast against the window.
        EXPECT_GE(
            edgeContrast(image, y, ring->geometry().left(), second->geometry().left() - 1, window, window),
            3.0);
    }
}

}  // namespace
