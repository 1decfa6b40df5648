#include "WindowWatchdog.h"
#include "ui/Application.h"

#include <gtest/gtest.h>

// Every test program runs with the program's own application object on the offscreen platform.
// "--server" runs the tests on the database server instead of the file.
int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i)
        if (qstrcmp(argv[i], "--server") == 0)
            qputenv("KW_TEST_ENGINE", "server");
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    Application app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Oxlund"));
    QApplication::setApplicationName(QStringLiteral("KranzlwettEx"));
    ::testing::InitGoogleTest(&argc, argv);
    WindowWatchdog watchdog;
    return RUN_ALL_TESTS();
}
