#include "WindowWatchdog.h"

#include <gtest/gtest-spi.h>
#include <QDialog>

namespace {

// A window nobody answers, as a test would leave one after a fault in the window it drives.
void openWindowWithoutAnswer() {
    QDialog window;
    window.setObjectName(QStringLiteral("dlg_Vergessen"));
    window.setWindowTitle(QStringLiteral("Vergessenes Fenster"));
    window.exec();
}

// The test program's watchdog fails the test, names the window, and closes it, so that the test
// program goes on instead of hanging.
TEST(WindowWatchdog, AModalWindowLeftWithoutAnswerFailsTheTestNamingIt) {
    EXPECT_NONFATAL_FAILURE(openWindowWithoutAnswer(), "QDialog dlg_Vergessen „Vergessenes Fenster“");
}

}  // namespace
