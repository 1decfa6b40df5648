#pragma once

#include <functional>

class QTimer;
class QWidget;

// Answers the next modal window, once it shows, with `answer`. The window that is modal now is
// the one that asks, not the one to answer. The returned timer stops itself after answering.
QTimer* answerNextModal(std::function<void(QWidget*)> answer);
