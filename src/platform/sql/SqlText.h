#pragma once

#include "SqlError.h"

#include <QString>
#include <QVariant>
#include <cmath>

// A number the database may store: infinity and "not a number" are refused, so that they never
// stand in a mark or a score.
inline double finiteNumber(double value) {
    if (!std::isfinite(value))
        throw SqlError(
            QStringLiteral("Der Wert „%1“ ist keine gültige Zahl und wurde nicht gespeichert. Bitte "
                           "eine Zahl eingeben.")
                .arg(QString::number(value)));
    return value;
}

// Numbers written into statement text: general format, at most 15 significant digits, a point as
// decimal separator. Equal values give equal text, whatever order their parts were added in.
inline QString sqlNumber(double value) {
    return QString::number(finiteNumber(value), 'g', 15);
}

// A value holding a number, a logical value counting as one; text never does, however it reads.
bool isNumber(const QVariant& value);

// The first `count` characters of a text, never splitting a character: a letter with its accents,
// an emoji with its modifiers and a surrogate pair stay whole or go whole.
QString leftCharacters(const QString& text, int count);

// A value as a message quotes it: at most 80 characters, with "…" where it was cut, so that a
// huge value never makes a message box lay out megabytes of text.
QString shortened(const QString& value);

// Text matched literally by LIKE ... ESCAPE '\': its own "%", "_" and "\" lose their meaning.
inline QString sqlLikeLiteral(QString text) {
    text.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    text.replace(QLatin1Char('%'), QLatin1String("\\%"));
    text.replace(QLatin1Char('_'), QLatin1String("\\_"));
    return text;
}
