#pragma once

#include <QWidget>
#include <initializer_list>

// Chains the widgets in this tab order.
inline void tabOrder(std::initializer_list<QWidget*> widgets) {
    QWidget* previous = nullptr;
    for (QWidget* w : widgets) {
        if (previous)
            QWidget::setTabOrder(previous, w);
        previous = w;
    }
}
