#include "EditorParts.h"

#include "ui/IconCollection.h"

#include <QLabel>
#include <QToolButton>

QLabel* sectionBar(const QString& caption, QWidget* parent) {
    auto* bar = new QLabel(caption, parent);
    bar->setAutoFillBackground(true);
    bar->setBackgroundRole(QPalette::Highlight);
    bar->setForegroundRole(QPalette::HighlightedText);
    QFont font = bar->font();
    font.setBold(true);
    bar->setFont(font);
    bar->setContentsMargins(6, 3, 6, 3);
    return bar;
}

QToolButton* iconButton(QWidget* parent, const char* name, const char* icon, const QString& hint, int size) {
    auto* button = new QToolButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setAutoRaise(true);
    button->setFocusPolicy(Qt::StrongFocus);
    button->setIcon(IconCollection::icon(QLatin1String(icon)));
    button->setIconSize(QSize(size, size));
    button->setToolTip(hint);
    return button;
}
