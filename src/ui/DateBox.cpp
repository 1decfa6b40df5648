#include "DateBox.h"

#include "IconCollection.h"

#include <QCalendarWidget>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QToolButton>
#include <QWidgetAction>

namespace {
const QString kFormat = QStringLiteral("dd.MM.yyyy");
}

DateBox::DateBox(QWidget* parent) : QWidget(parent) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(1);
    m_edit = new QLineEdit(this);
    m_edit->setPlaceholderText(QStringLiteral("TT.MM.JJJJ"));
    m_edit->setMaxLength(10);
    m_calendar = new QToolButton(this);
    m_calendar->setIcon(IconCollection::icon(QStringLiteral("Calendar1")));
    m_calendar->setToolTip(QStringLiteral("Kalender"));
    m_calendar->setFocusPolicy(Qt::NoFocus);
    layout->addWidget(m_edit, 1);
    layout->addWidget(m_calendar);
    setFocusProxy(m_edit);
    connect(m_edit, &QLineEdit::textEdited, this, &DateBox::textEdited);
    connect(m_edit, &QLineEdit::editingFinished, this, &DateBox::showValue);
    connect(m_calendar, &QToolButton::clicked, this, &DateBox::showCalendar);
}

QDate DateBox::parse(const QString& text) {
    const QString t = text.trimmed();
    for (const char* format : {"dd.MM.yyyy", "d.M.yyyy"}) {
        const QDate date = QDate::fromString(t, QLatin1String(format));
        if (date.isValid())
            return date;
    }
    // Two-digit years name this century.
    const QDate shortYear = QDate::fromString(t, QStringLiteral("d.M.yy"));
    return shortYear.isValid() ? shortYear.addYears(100) : QDate();
}

void DateBox::setValue(const QVariant& value) {
    const QDate date = value.toDate();
    m_value = date.isValid() ? QVariant(date) : QVariant();
    showValue();
}

void DateBox::showValue() {
    m_edit->setText(m_value.isNull() ? QString() : m_value.toDate().toString(kFormat));
}

void DateBox::textEdited(const QString& text) {
    if (text.trimmed().isEmpty()) {
        m_value = QVariant();
        emit edited(m_value);
        return;
    }
    const QDate date = parse(text);
    if (date.isValid() && date != m_value.toDate()) {
        m_value = date;
        emit edited(m_value);
    }
}

void DateBox::showCalendar() {
    QMenu popup(this);
    auto* calendar = new QCalendarWidget(&popup);
    calendar->setLocale(QLocale(QLocale::German, QLocale::Germany));
    calendar->setGridVisible(true);
    if (!m_value.isNull())
        calendar->setSelectedDate(m_value.toDate());
    auto* action = new QWidgetAction(&popup);
    action->setDefaultWidget(calendar);
    popup.addAction(action);
    connect(calendar, &QCalendarWidget::activated, &popup, [&](QDate date) {
        m_value = date;
        showValue();
        emit edited(m_value);
        popup.close();
    });
    connect(calendar, &QCalendarWidget::clicked, calendar, &QCalendarWidget::activated);
    popup.exec(m_edit->mapToGlobal(QPoint(0, m_edit->height())));
    m_edit->setFocus();
}
