#pragma once

#include <QDate>
#include <QWidget>

class QLineEdit;
class QToolButton;

// A date typed as "dd.mm.yyyy" (or "ddmmyyyy", "ddmmyy", "d.m.yy") or picked from a calendar, that
// may stay empty. An empty box is no date (a null value); a text that is no date is refused with a
// message when the box loses the focus, and stays for correcting.
class DateBox : public QWidget {
    Q_OBJECT
  public:
    explicit DateBox(QWidget* parent = nullptr);

    // A QDate, or a null value for an empty box.
    QVariant value() const { return m_value; }
    void setValue(const QVariant& value);
    QLineEdit* lineEdit() const { return m_edit; }

    // "31.12.2026", "1.2.26", "31122026", "311226"; an invalid date for anything else.
    static QDate parse(const QString& text);

  signals:
    // The person typed or picked another date (or emptied the box).
    void edited(const QVariant& value);

  private:
    void textEdited(const QString& text);
    void finishEditing();
    void showCalendar();
    void showValue();

    QLineEdit* m_edit;
    QToolButton* m_calendar;
    QVariant m_value;
    bool m_complaining = false;
};
