/*
 * Walks through every icon name and draws each size at double pixel density, to find icons that
 * are missing, blank or only scaled up.
 */
#include "ui/IconCollection.h"

#include <gtest/gtest.h>
#include <QImage>
#include <QPixmap>

namespace {

// One pixel that is not fully transparent is enough; a blank drawing would otherwise pass the size
// check.
bool hasInk(const QPixmap& pixmap) {
    const QImage image = pixmap.toImage();
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) > 0)
                return true;
    return false;
}

TEST(IconCollectionTest, AllThirtyEightIconsAtThreeSizesAndSharpOnDenseScreens) {
    ASSERT_EQ(IconCollection::names().size(), 38);
    for (const QString& name : IconCollection::names()) {
        // Names the icon in each failure message, since all icons share one test.
        SCOPED_TRACE(name.toStdString());
        const QIcon icon = IconCollection::icon(name);
        ASSERT_FALSE(icon.isNull());
        for (const auto size :
             {IconCollection::Size::Small, IconCollection::Size::Medium, IconCollection::Size::Large}) {
            const QSize logical = IconCollection::size(size);
            // The ratio 2.0 asks for twice the pixels each way: a logical 16 by 16 would give 32
            // by 32.
            const QPixmap dense = icon.pixmap(logical, 2.0);
            EXPECT_EQ(dense.size(), logical * 2);  // drawn for the device pixels, not scaled up
            EXPECT_TRUE(hasInk(dense));
        }
    }
    EXPECT_LT(IconCollection::size(IconCollection::Size::Small).width(),
              IconCollection::size(IconCollection::Size::Large).width());
}

TEST(IconCollectionTest, UnknownNameGivesNoIcon) {
    EXPECT_TRUE(IconCollection::icon("Unbekannt").isNull());
}

}  // namespace
