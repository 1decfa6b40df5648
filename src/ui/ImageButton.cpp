/*
 * Builds a tool button from the caller's names and hint, owned by the parent; an unknown picture
 * name leaves it without an icon.
 */
#include "ImageButton.h"

#include "IconCollection.h"

#include <QToolButton>

QToolButton* imageButton(QWidget* parent, const QString& name, const QString& icon, const QString& hint,
                         int size) {
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    button->setAutoRaise(true);
    button->setFocusPolicy(Qt::NoFocus);
    button->setIcon(IconCollection::icon(icon));
    button->setIconSize(QSize(size, size));
    button->setToolTip(hint);
    return button;
}
