#include "WindowWatchdog.h"
#include "ui/Application.h"

#include <gtest/gtest.h>

// Every test program runs with the program's own application object on the offscreen platform.
int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    Application app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Oxlund"));
    QApplication::setApplicationName(QStringLiteral("KranzlwettEx"));
    ::testing::InitGoogleTest(&argc, argv);
    WindowWatchdog watchdog;
    return RUN_ALL_TESTS();
}
