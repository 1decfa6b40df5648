#pragma once

#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <functional>

// Handles the next modal window as soon as it shows, then closes it, so that a test can run an
// action that opens a modal preview or message box.
inline void onNextModal(std::function<void(QWidget*)> handle) {
    QTimer::singleShot(0, [handle] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal)
            return onNextModal(handle);
        handle(modal);
        modal->close();
    });
}
