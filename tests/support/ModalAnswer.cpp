#include "ModalAnswer.h"

#include <QApplication>
#include <QPointer>
#include <QTimer>
#include <QWidget>

QTimer* answerNextModal(std::function<void(QWidget*)> answer) {
    auto* timer = new QTimer(qApp);
    timer->setInterval(10);
    const QPointer<QWidget> asking = QApplication::activeModalWidget();
    QObject::connect(timer, &QTimer::timeout, [timer, answer, asking] {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal && modal != asking && modal->isVisible()) {
            timer->stop();
            timer->deleteLater();
            answer(modal);
        }
    });
    timer->start();
    return timer;
}
