#pragma once

#include <QObject>
#include <QPointer>

class QTimer;
class QWidget;

// Keeps a window test from hanging: a modal window that stays open while the test waits on it,
// because no answer came for it or the answer left it open, fails the running test with a message
// naming the window, and is closed so that the test goes on. Only time in which the event loop
// waits counts: a test working inside the window's answer is never cut short.
class WindowWatchdog : public QObject {
    Q_OBJECT
  public:
    static constexpr int kTickMs = 250;
    static constexpr int kPatienceMs = 5000;

    explicit WindowWatchdog(QObject* parent = nullptr);

  private:
    void tick();

    QTimer* m_timer;
    QPointer<QWidget> m_window;  // the modal window being watched
    qint64 m_lastTick = 0;
    int m_waitedMs = 0;
};

// The window as a failure names it: its class, object name and title.
QString describeWindow(const QWidget* window);
