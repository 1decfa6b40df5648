#pragma once

#include <QString>

class QToolButton;
class QWidget;

// A flat button that shows one of the icon collection's pictures, with its hint as tool tip. It
// takes no focus: the keys of its window reach the same command.
QToolButton* imageButton(QWidget* parent, const QString& name, const QString& icon, const QString& hint,
                         int size = 32);
