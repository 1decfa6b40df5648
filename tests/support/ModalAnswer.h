#pragma once

#include <QWidget>
#include <functional>

class QTimer;

// Answers the next modal window, once it shows, with `answer`. The window that is modal now is
// the one that asks, not the one to answer. The returned timer stops itself after answering.
QTimer* answerNextModal(std::function<void(QWidget*)> answer);
// Answers the next modal window of the kind `Window`, once it shows.
QTimer* answerNextModalWhere(std::function<bool(QWidget*)> accepts, std::function<void(QWidget*)> answer);
template <class Window>
QTimer* answerNextModal(std::function<void(Window&)> answer) {
    return answerNextModalWhere([](QWidget* modal) { return qobject_cast<Window*>(modal) != nullptr; },
                                [answer](QWidget* modal) { answer(*qobject_cast<Window*>(modal)); });
}
// Lets `look` see the next modal window, once it shows, then closes it: for an action that opens a
// preview or message box the test only inspects.
QTimer* closeNextModal(std::function<void(QWidget*)> look);
