#include "EntryParts.h"

#include "MarkEdit.h"

#include "data/u_dm.h"
#include "ui/IconCollection.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWidget>
#include <cmath>

int judgeRowCount(int panelHeight, int listHeight, int pixelsPerInch) {
    const double panel = std::nearbyint(panelHeight * pixelsPerInch / 96.0);
    return qMax(1, int(std::nearbyint(6.0 / panel * listHeight)));
}

bool eventLocked(const Tdm& dm) {
    const Table& events = dm.tbl_Veranstaltung;
    return events.isOpen() && events.recNo() >= 0 && events.value(QStringLiteral("Locked")).toBool();
}

QLabel* entryLabel(QWidget* parent, const char* name, double scale, bool bold) {
    auto* label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    QFont font = label->font();
    font.setPointSizeF(font.pointSizeF() * scale);
    font.setBold(bold);
    label->setFont(font);
    return label;
}

QLabel* entryTitle(QWidget* parent, const char* name, double scale, bool bold, int verticalMargin) {
    QLabel* title = entryLabel(parent, name, scale, bold);
    title->setAutoFillBackground(true);
    title->setBackgroundRole(QPalette::Highlight);
    title->setForegroundRole(QPalette::HighlightedText);
    title->setContentsMargins(8, verticalMargin, 8, verticalMargin);
    return title;
}

void layOutMarkWindow(QWidget* window, const QList<QLabel*>& titles, QLabel* dancer, QLabel* number,
                      MarkEdit* mark, QLayout* buttons) {
    auto* markRow = new QHBoxLayout;
    markRow->addWidget(number, 1);
    markRow->addWidget(mark);
    auto* body = new QVBoxLayout;
    body->setContentsMargins(12, 12, 12, 12);
    body->setSpacing(12);
    body->addWidget(dancer);
    body->addLayout(markRow);
    body->addStretch(1);
    body->addLayout(buttons);
    auto* root = new QVBoxLayout(window);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    for (QLabel* title : titles) root->addWidget(title);
    root->addLayout(body, 1);
}

QPushButton* entryButton(QWidget* parent, const char* name, const QString& caption, const char* icon,
                         const QString& hint) {
    auto* button = new QPushButton(IconCollection::icon(QLatin1String(icon)), caption, parent);
    button->setObjectName(QLatin1String(name));
    button->setToolTip(hint);
    button->setIconSize(QSize(24, 24));
    button->setMinimumHeight(40);
    button->setAutoDefault(false);
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

EntryKeys::EntryKeys(QWidget* window, std::function<void()> enterMarks)
    : QObject(window), m_window(window), m_enterMarks(std::move(enterMarks)) {
    qApp->installEventFilter(this);
}

bool EntryKeys::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress || !watched->isWidgetType() ||
        static_cast<QWidget*>(watched)->window() != m_window)
        return false;
    const QString text = static_cast<QKeyEvent*>(event)->text();
    if (text == QLatin1String("*")) {
        m_enterMarks();
        return true;
    }
    if (text == QLatin1String(",") || (text.size() == 1 && text.at(0).isDigit())) {
        QApplication::beep();
        return true;
    }
    return false;
}

MarkEdit* entryMarkEdit(QWidget* parent) {
    auto* edit = new MarkEdit(parent);
    edit->setObjectName(QStringLiteral("e_Wertung"));
    QFont font = edit->font();
    font.setPointSizeF(font.pointSizeF() * 2.5);
    font.setBold(true);
    edit->setFont(font);
    edit->setFixedWidth(160);
    return edit;
}

QPushButton* entryOkButton(QWidget* parent) {
    QPushButton* button = entryButton(parent, "BitBtn1", QStringLiteral("OK"), "OK",
                                      QStringLiteral("Speichern und weiter (Eingabe)"));
    button->setDefault(true);
    button->setFocusPolicy(Qt::StrongFocus);
    return button;
}
