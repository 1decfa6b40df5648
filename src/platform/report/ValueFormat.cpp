/*
 * Turns variants and doubles into display text. The variant's type picks the path: dates go
 * through a German locale, numbers through the pattern code, the rest through Qt's own conversion.
 * A pattern is split into prefix, digit pattern and suffix, the value is rounded on its decimal
 * digits, and the text is put together from the pieces. Null and non-finite values give an empty
 * string.
 */
#include "ValueFormat.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <algorithm>
#include <cmath>

namespace {

bool isPatternChar(QChar c) {
    return c == QLatin1Char('0') || c == QLatin1Char('#') || c == QLatin1Char(',') || c == QLatin1Char('.');
}

// The decimal digits of |value| rounded to `decimals` places, as an integer part and a fraction.
QPair<QString, QString> roundedDigits(double value, int decimals) {
    // 15 significant digits are what a double holds reliably; round on that decimal form.
    QString digits = QString::number(std::fabs(value), 'e', 14);
    // For 2.675 with two decimals the digits are 267500000000000 with the point after the first;
    // the digit behind the second decimal is 5, so 267 becomes 268 and the result is "2" and "68".
    const int e = digits.indexOf(QLatin1Char('e'));
    const int exponent = digits.mid(e + 1).toInt();
    digits = digits.left(e).remove(QLatin1Char('.'));  // d.dddd -> dddd, point after the first digit
    int pointAt = 1 + exponent;
    // Values below 0.1 get their leading zeros back: 0.004 has exponent -3, so two zeros go in
    // front and the point stands before them.
    if (pointAt < 0) {
        digits.prepend(QString(-pointAt, QLatin1Char('0')));
        pointAt = 0;
    }
    // The rounding digit must exist before it is read; 1e20 has 15 digits here but 21 places
    // before the point.
    if (digits.size() < pointAt + decimals + 1)
        digits.append(QString(pointAt + decimals + 1 - digits.size(), QLatin1Char('0')));
    const bool roundUp = digits.at(pointAt + decimals) >= QLatin1Char('5');
    digits.truncate(pointAt + decimals);
    if (roundUp) {
        int i = digits.size() - 1;
        for (; i >= 0; --i) {
            if (digits[i] == QLatin1Char('9')) {
                digits[i] = QLatin1Char('0');
            } else {
                digits[i] = QChar(digits[i].unicode() + 1);
                break;
            }
        }
        // The carry ran through every digit: 9.995 with two decimals turns 999 into 000, and the
        // new 1 moves the point, giving 10 and 00.
        if (i < 0) {
            digits.prepend(QLatin1Char('1'));
            ++pointAt;
        }
    }
    QString integer = digits.left(pointAt);
    while (integer.size() > 1 && integer.startsWith(QLatin1Char('0'))) integer.remove(0, 1);
    if (integer.isEmpty())
        integer = QStringLiteral("0");
    return {integer, digits.mid(pointAt)};
}

}  // namespace

QString ValueFormat::number(double value, const QString& format) {
    if (!std::isfinite(value))
        return QString();
    if (format.isEmpty()) {
        // Whole numbers below 1e15 go through qint64, so they show neither an exponent nor
        // decimals.
        if (value == std::trunc(value) && std::fabs(value) < 1e15)
            return QString::number(qint64(value));
        return QString::number(value, 'g', 15).replace(QLatin1Char('.'), QLatin1Char(','));
    }
    // The first run of pattern characters is the number's place. A format without one becomes the
    // prefix, and the number follows it rounded to a whole number.
    const auto start = std::find_if(format.begin(), format.end(), isPatternChar);
    const auto end = std::find_if_not(start, format.end(), isPatternChar);
    const QString prefix(format.begin(), start - format.begin());
    const QString pattern(start, end - start);
    const QString suffix(end, format.end() - end);

    const int point = pattern.indexOf(QLatin1Char('.'));
    const QString fraction = point < 0 ? QString() : pattern.mid(point + 1);
    const int maxDecimals = int(fraction.size());
    // Each 0 after the point is a decimal that stays, a # one that goes when it is a trailing
    // zero: "0.0#" shows 1.5 as "1,5" and 1.25 as "1,25".
    const int minDecimals = int(fraction.count(QLatin1Char('0')));
    const bool grouping = pattern.left(point < 0 ? pattern.size() : point).contains(QLatin1Char(','));

    auto [integer, decimals] = roundedDigits(value, maxDecimals);
    while (decimals.size() > minDecimals && decimals.endsWith(QLatin1Char('0'))) decimals.chop(1);
    if (grouping)
        for (int i = int(integer.size()) - 3; i > 0; i -= 3) integer.insert(i, QLatin1Char('.'));
    const auto isZero = [](QChar c) { return c == QLatin1Char('0') || c == QLatin1Char('.'); };
    // A negative value that rounds to zero loses its sign: -0.004 with "0.00" gives "0,00".
    const bool zero = std::all_of(integer.begin(), integer.end(), isZero) &&
                      std::all_of(decimals.begin(), decimals.end(), isZero);
    QString text = (value < 0 && !zero ? QStringLiteral("-") : QString()) + integer;
    if (!decimals.isEmpty())
        text += QLatin1Char(',') + decimals;
    return prefix + text + suffix;
}

QString ValueFormat::format(const QVariant& value, const QString& format) {
    if (value.isNull())
        return QString();
    static const QLocale german(QLocale::German, QLocale::Germany);
    switch (value.metaType().id()) {
        case QMetaType::QDate:
            return german.toString(value.toDate(), format.isEmpty() ? QStringLiteral("dd.MM.yyyy") : format);
        case QMetaType::QDateTime:
            return german.toString(value.toDateTime(),
                                   format.isEmpty() ? QStringLiteral("dd.MM.yyyy HH:mm") : format);
        case QMetaType::Double:
        case QMetaType::Float:
            return number(value.toDouble(), format);
        case QMetaType::Int:
        case QMetaType::LongLong:
        case QMetaType::UInt:
        case QMetaType::ULongLong:
            // Without a format, integers skip the detour through double and keep all their digits.
            return format.isEmpty() ? value.toString() : number(value.toDouble(), format);
        case QMetaType::Bool:
            return value.toBool() ? QStringLiteral("Ja") : QStringLiteral("Nein");
        default:
            return value.toString();
    }
}
