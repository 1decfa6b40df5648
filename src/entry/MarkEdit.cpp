/*
 * Limits what can be typed into a mark edit and turns its text into a number and back.
 */
#include "MarkEdit.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLocale>
#include <QRegularExpressionValidator>

// The locale is fixed to German, so the comma does not depend on the system's settings.
QString markText(double value) {
    static const QLocale german(QLocale::German, QLocale::Germany);
    return german.toString(value, 'f', 1);
}

MarkEdit::MarkEdit(QWidget* parent) : QLineEdit(parent) {
    // Unfinished input such as "8,", a lone "," or no text must pass too, or a mark could not be
    // typed key by key.
    setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,3}([.,]\\d?)?")), this));
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    setValue(0);
}

void MarkEdit::setValue(double value) {
    setText(markText(value));
    selectAll();
}

std::optional<double> MarkEdit::value() const {
    QString typed = text().trimmed();
    typed.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double number = typed.toDouble(&ok);
    if (!ok)
        return std::nullopt;
    return number;
}

void MarkEdit::keyPressEvent(QKeyEvent* event) {
    // A refused key leaves text, cursor and selection as they were.
    const QString before = text();
    const int cursor = cursorPosition();
    const QString selected = selectedText();
    QLineEdit::keyPressEvent(event);
    const QString typed = event->text();
    const bool printable =
        !typed.isEmpty() && typed.at(0).isPrint() && !(event->modifiers() & Qt::ControlModifier);
    // Text alone is not enough: typing 5 over a selected 5 leaves the text equal but drops the
    // selection, and that key was accepted.
    if (printable && text() == before && cursorPosition() == cursor && selectedText() == selected)
        QApplication::beep();
}
