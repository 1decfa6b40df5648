#include "FocusHighlight.h"

#include <QApplication>
#include <QFocusFrame>
#include <QPointer>

namespace {

// The frame lives beside the focused control and goes with its window; a new one is made when
// the focus moves on after that.
QPointer<QFocusFrame>& frame() {
    static QPointer<QFocusFrame> instance;
    return instance;
}

void follow(QWidget* now) {
    if (!now || now->isWindow()) {
        if (frame())
            frame()->setWidget(nullptr);
        return;
    }
    if (!frame())
        frame() = new QFocusFrame(now);
    frame()->setWidget(now);
}

}  // namespace

void FocusHighlight::install() {
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    QObject::connect(qApp, &QApplication::focusChanged, qApp, [](QWidget*, QWidget* now) { follow(now); });
}
