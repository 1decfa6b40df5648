#pragma once

class QWidget;

// A session that ends (logout, shutdown, `kill`) sends SIGTERM: the window is then closed as if
// the user closed it, so that what its closing saves and tidies still happens.
namespace SessionEnd {
void closeOnTerminate(QWidget* window);
}
