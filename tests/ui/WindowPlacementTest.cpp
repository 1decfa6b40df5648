/*
 * Checks how a form's place on the screen is stored on closing and taken up again on showing. One
 * test feeds rectangles and monitors straight to WindowPlacement::usable(); the others drive real
 * forms and look at the QSettings they share. The forms get their object name before FormCreate(),
 * since it becomes the group of their keys, and are then shown and closed with accept() or
 * reject().
 */
#include "ui/WindowPlacement.h"
#include "ui/u_BaseForm.h"

#include <gtest/gtest.h>
#include <QGuiApplication>
#include <QScreen>
#include <QSettings>
#include <QStandardPaths>

namespace {

struct Case {
    const char* name;
    QRect rect;
    int storedPpi;
    bool usable;
};

TEST(WindowPlacementTest, StoredRectangleIsUsedOnlyWhenItFitsTheMonitorsOfNow) {
    // The second monitor covers x from 1920 to 3199, so the rectangle starting at 3400 touches
    // neither.
    const QList<QRect> screens{{0, 0, 1920, 1080}, {1920, 0, 1280, 1024}};
    const Case cases[] = {
        {"on the first monitor", {100, 100, 800, 600}, 96, true},
        {"on the second monitor", {2000, 50, 800, 600}, 96, true},
        {"other pixels per inch", {100, 100, 800, 600}, 120, false},
        {"empty", {100, 100, 0, 600}, 96, false},
        {"on a monitor that is gone", {3400, 100, 800, 600}, 96, false},
        {"larger than every monitor", {0, 0, 2500, 1200}, 96, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(WindowPlacement::usable(c.rect, c.storedPpi, 96, screens), c.usable) << c.name;
}

class PlacementStoreTest : public ::testing::Test {
  protected:
    PlacementStoreTest() {
        QStandardPaths::setTestModeEnabled(true);
        // Both levels are cleared, because QSettings for an application falls back to the
        // organisation's values when a key is missing, and old ones would show through.
        for (const QString& app : {QString(), QStringLiteral("KranzlwettEx")})
            QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Oxlund"), app).clear();
    }
};

TEST_F(PlacementStoreTest, WindowComesBackWhereItWasClosed) {
    const QRect available = QGuiApplication::primaryScreen()->geometry();
    // Offsets from the screen's corner keep the rectangle on the primary screen even if that does
    // not start at 0,0.
    const QRect where(available.left() + 40, available.top() + 30, 420, 310);
    {
        Tfrm_BaseForm form;
        form.setObjectName(QStringLiteral("frm_Gruppe"));
        form.FormCreate();
        form.show();
        form.setGeometry(where);
        form.accept();
    }
    QSettings settings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Oxlund"),
                       QStringLiteral("KranzlwettEx"));
    // QRect::right() and bottom() name the last pixel inside, while the stored edges lie one past
    // it. On a screen starting at 0,0 the text is "40,30,460,340".
    EXPECT_EQ(settings.value("frm_Gruppe/NormPos").toString(), QStringLiteral("%1,%2,%3,%4")
                                                                   .arg(where.left())
                                                                   .arg(where.top())
                                                                   .arg(where.right() + 1)
                                                                   .arg(where.bottom() + 1));
    EXPECT_EQ(settings.value("frm_Gruppe/ShowCmd").toInt(), 1);

    Tfrm_BaseForm again;
    again.setObjectName(QStringLiteral("frm_Gruppe"));
    again.FormCreate();
    // A size unlike the stored one, so the comparison below can succeed only if show() restores
    // the placement.
    again.resize(200, 100);
    again.show();
    EXPECT_EQ(again.geometry(), where);
    again.reject();
}

TEST_F(PlacementStoreTest, RefusedPlacementKeepsTheDesignedPlace) {
    QSettings settings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Oxlund"),
                       QStringLiteral("KranzlwettEx"));
    // Stores the present resolution, so that the rectangle and not the resolution is the reason
    // for refusal.
    settings.setValue("frm_Weg/PixelsPerInch",
                      qRound(QGuiApplication::primaryScreen()->logicalDotsPerInch()));
    settings.setValue("frm_Weg/NormPos", "50000,100,50600,500");  // a monitor that is gone
    settings.setValue("frm_Kaputt/PixelsPerInch", "x");
    settings.sync();
    for (const char* name : {"frm_Weg", "frm_Kaputt"}) {
        Tfrm_BaseForm form;
        form.setObjectName(QLatin1String(name));
        form.FormCreate();
        // Stands for the designed size, which show() must leave alone when the stored placement is
        // refused.
        form.resize(321, 123);
        form.show();
        EXPECT_EQ(form.size(), QSize(321, 123)) << name;
        // Only a bound, as the window system may choose the exact position.
        EXPECT_LT(form.x(), 50000) << name;
        form.reject();
    }
}

TEST_F(PlacementStoreTest, WindowWithoutFormCreateStoresDirectlyUnderTheOrganisation) {
    Tfrm_BaseForm form;
    form.setObjectName(QStringLiteral("frm_Main"));
    form.show();
    form.accept();
    // Opened without an application name, and the keys below carry no frm_Main group: without
    // FormCreate() the object name plays no part in where the values go.
    QSettings organisation(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Oxlund"));
    EXPECT_TRUE(organisation.contains("NormPos"));
    EXPECT_TRUE(organisation.contains("PixelsPerInch"));
    EXPECT_EQ(organisation.value("MinMaxPos").toString(), QStringLiteral("-1,-1,-1,-1"));
}

}  // namespace
