/*
 * Sets up a money input in its constructor alone, typed without step buttons.
 */
#include "AmountBox.h"

#include <QLocale>

AmountBox::AmountBox(QWidget* parent) : QDoubleSpinBox(parent) {
    setLocale(QLocale(QLocale::German, QLocale::Germany));
    setGroupSeparatorShown(true);
    setDecimals(2);
    setRange(0, 9999999.99);
    setSuffix(QStringLiteral(" €"));
    setButtonSymbols(QAbstractSpinBox::NoButtons);
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Input that is out of range becomes the nearest allowed value.
    setCorrectionMode(QAbstractSpinBox::CorrectToNearestValue);
}
