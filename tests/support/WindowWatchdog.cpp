/*
 * Polls for the active modal window with a timer, which also fires inside the nested event loop of
 * a blocking dialog. Waiting time adds up only while the same window is seen on punctual ticks;
 * anything else starts the count again.
 */
#include "WindowWatchdog.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QDateTime>
#include <QDialog>
#include <QTimer>
#include <QWidget>

QString describeWindow(const QWidget* window) {
    QString text = QString::fromLatin1(window->metaObject()->className());
    if (!window->objectName().isEmpty())
        text += QLatin1Char(' ') + window->objectName();
    if (!window->windowTitle().isEmpty())
        text += QStringLiteral(" „%1“").arg(window->windowTitle());
    return text;
}

WindowWatchdog::WindowWatchdog(QObject* parent) : QObject(parent), m_timer(new QTimer(this)) {
    m_timer->setInterval(kTickMs);
    connect(m_timer, &QTimer::timeout, this, &WindowWatchdog::tick);
    m_timer->start();
    m_lastTick = QDateTime::currentMSecsSinceEpoch();
}

void WindowWatchdog::tick() {
    // The limit is 500 ms: a tick 300 ms after the last still counts as 250 ms of waiting, one
    // after 500 ms resets the count.
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    // A late tick means the test ran code of its own in between: that is no waiting.
    const bool waited = now - m_lastTick < 2 * kTickMs;
    m_lastTick = now;
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal || modal != m_window || !waited) {
        m_window = modal;
        m_waitedMs = 0;
        return;
    }
    m_waitedMs += kTickMs;
    // The first tick that sees a window only notes it; the 20th counted tick after that reaches
    // 5000 ms.
    if (m_waitedMs < kPatienceMs)
        return;
    ADD_FAILURE() << "The test waited " << kPatienceMs / 1000 << " s on the window "
                  << describeWindow(modal).toStdString()
                  << ": no answer came for it, or the answer left it open. It is closed now.";
    // Starting from 0 again reports a window that refuses to close once more after another full
    // wait.
    m_waitedMs = 0;
    if (auto* dialog = qobject_cast<QDialog*>(modal))
        dialog->reject();
    else
        modal->close();
}
