/*
 * Keeps m_value, a QDate or a null variant, in step with what is typed or picked. Typing goes
 * through parse(), and a text that reads as another date is stored and reported by edited() at
 * once. Leaving the box then rewrites the text in one form, or complains and takes the focus back.
 * The calendar writes the same m_value, while setValue() stores and shows a date without emitting
 * edited().
 */
#include "DateBox.h"

#include "Dialogs.h"
#include "IconCollection.h"

#include <QCalendarWidget>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QRegularExpression>
#include <QTimer>
#include <QToolButton>
#include <QWidgetAction>

namespace {
const QString kFormat = QStringLiteral("dd.MM.yyyy");

// Two-digit years name this century.
QDate withCentury(const QDate& date) {
    // QDate::fromString() puts a two-digit year in the 1900s: "140625" is read as 14.06.1925 and
    // becomes 14.06.2025 here.
    return date.isValid() ? date.addYears(100) : QDate();
}
}  // namespace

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
    connect(m_edit, &QLineEdit::editingFinished, this, &DateBox::finishEditing);
    connect(m_calendar, &QToolButton::clicked, this, &DateBox::showCalendar);
}

QDate DateBox::parse(const QString& text) {
    const QString t = text.trimmed();
    // Digits only, as typed on the number pad: "14062025" or "140625".
    static const QRegularExpression digitsOnly(QStringLiteral("^\\d+$"));
    if (digitsOnly.match(t).hasMatch()) {
        if (t.size() == 8)
            return QDate::fromString(t, QStringLiteral("ddMMyyyy"));
        if (t.size() == 6)
            return withCentury(QDate::fromString(t, QStringLiteral("ddMMyy")));
        return {};
    }
    // Four-digit years are tried first, because the two-digit form below adds 100 years:
    // "1.2.2026" is taken as it is, "1.2.26" falls through and ends as 01.02.2026.
    for (const char* format : {"dd.MM.yyyy", "d.M.yyyy"}) {
        const QDate date = QDate::fromString(t, QLatin1String(format));
        if (date.isValid())
            return date;
    }
    return withCentury(QDate::fromString(t, QStringLiteral("d.M.yy")));
}

void DateBox::setValue(const QVariant& value) {
    const QDate date = value.toDate();
    m_value = date.isValid() ? QVariant(date) : QVariant();
    showValue();
}

void DateBox::showValue() {
    // setText() does not emit textEdited, so showing a value is not taken for typing.
    m_edit->setText(m_value.isNull() ? QString() : m_value.toDate().toString(kFormat));
}

void DateBox::finishEditing() {
    // The error box takes the focus from the edit, which can emit editingFinished again; the flag
    // stops a second box.
    if (m_complaining)
        return;
    const QString text = m_edit->text();
    if (text.trimmed().isEmpty() || parse(text).isValid()) {
        // Stores the date before showValue() rewrites the text from m_value, so "140625" turns
        // into "14.06.2025".
        textEdited(text);
        showValue();
        return;
    }
    // What was typed stays, and so does the focus, until it is a date or the box is emptied.
    m_complaining = true;
    Dialogs::error(this, QStringLiteral("Bitte ein gültiges Datum eingeben (TT.MM.JJJJ)."));
    m_complaining = false;
    // Waits for the event loop, so that the focus change under way is over before the edit takes
    // the focus back.
    QTimer::singleShot(0, m_edit, [edit = m_edit] {
        edit->setFocus();
        edit->selectAll();
    });
}

void DateBox::textEdited(const QString& text) {
    if (text.trimmed().isEmpty()) {
        m_value = QVariant();
        emit edited(m_value);
        return;
    }
    const QDate date = parse(text);
    // A text that is not yet a date leaves m_value at the last valid one.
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
    // exec() below blocks until the menu closes, so the locals captured by reference are still
    // there.
    connect(calendar, &QCalendarWidget::activated, &popup, [&](QDate date) {
        m_value = date;
        showValue();
        emit edited(m_value);
        popup.close();
    });
    // A single click picks the date too, through the handler above.
    connect(calendar, &QCalendarWidget::clicked, calendar, &QCalendarWidget::activated);
    popup.exec(m_edit->mapToGlobal(QPoint(0, m_edit->height())));
    m_edit->setFocus();
}
