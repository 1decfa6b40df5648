/*
 * Looks for a modal window every 10 ms from the event loop, so that a test can prepare the answer
 * before the call that opens the window and blocks. The other functions wrap answerNextModalWhere
 * with their own condition or answer.
 */
#include "ModalAnswer.h"

#include <QApplication>
#include <QPointer>
#include <QTimer>

QTimer* answerNextModalWhere(std::function<bool(QWidget*)> accepts, std::function<void(QWidget*)> answer) {
    auto* timer = new QTimer(qApp);
    timer->setInterval(10);
    const QPointer<QWidget> asking = QApplication::activeModalWidget();
    QObject::connect(timer, &QTimer::timeout, [timer, accepts, answer, asking] {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal && modal != asking && modal->isVisible() && accepts(modal)) {
            // The answer may run an event loop of its own, in which a timer still running would
            // answer again.
            timer->stop();
            timer->deleteLater();
            answer(modal);
        }
    });
    timer->start();
    return timer;
}

QTimer* answerNextModal(std::function<void(QWidget*)> answer) {
    return answerNextModalWhere([](QWidget*) { return true; }, std::move(answer));
}

QTimer* closeNextModal(std::function<void(QWidget*)> look) {
    return answerNextModal([look](QWidget* modal) {
        // look may already have closed and deleted the window; the pointer is then null.
        const QPointer<QWidget> shown = modal;
        look(modal);
        if (shown)
            shown->close();
    });
}
