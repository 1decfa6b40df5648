/*
 * Cuts text without splitting a character, and tells by its stored type whether a value is a
 * number.
 */
#include "SqlText.h"

#include <QTextBoundaryFinder>

QString leftCharacters(const QString& text, int count) {
    if (text.size() <= count)
        return text;
    // Count whole code points, then step back to where a character (grapheme) ends.
    qsizetype end = 0;
    // A surrogate pair counts as one character but moves end by two units.
    for (int n = 0; n < count && end < text.size(); ++n)
        end += text[end].isHighSurrogate() && end + 1 < text.size() && text[end + 1].isLowSurrogate() ? 2 : 1;
    if (end >= text.size())
        return text;
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, text);
    graphemes.setPosition(end);
    // With count 1, "e" and a combining accent put end inside the character; stepping back gives
    // empty text, not a bare "e".
    if (!graphemes.isAtBoundary())
        end = graphemes.toPreviousBoundary();
    return text.left(std::max<qsizetype>(end, 0));
}

QString shortened(const QString& value) {
    constexpr int kShown = 80;
    const QString start = leftCharacters(value, kShown);
    // The sizes differ only after a cut, so 81 plain letters become 80 and the ellipsis.
    return start.size() < value.size() ? start + QStringLiteral("…") : value;
}

// The text "12" is no number here, while a logical value is.
bool isNumber(const QVariant& value) {
    switch (value.typeId()) {
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Short:
        case QMetaType::UShort:
        case QMetaType::Double:
        case QMetaType::Float:
        case QMetaType::Bool:
            return true;
        default:
            return false;
    }
}
