#pragma once

#include <QString>

// Numbers written into statement text: general format, at most 15 significant digits, a point as
// decimal separator. Equal values give equal text, whatever order their parts were added in.
inline QString sqlNumber(double value) { return QString::number(value, 'g', 15); }

// Text matched literally by LIKE ... ESCAPE '\': its own "%", "_" and "\" lose their meaning.
inline QString sqlLikeLiteral(QString text) {
    text.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    text.replace(QLatin1Char('%'), QLatin1String("\\%"));
    text.replace(QLatin1Char('_'), QLatin1String("\\_"));
    return text;
}
