#include "GermanCollation.h"

#include <sqlite3.h>
#include <QString>
#include <QVarLengthArray>
#include <array>
#include <cstring>

namespace {

using CodePoints = QVarLengthArray<char32_t, 64>;

constexpr char32_t kSharpS = 0x00DF;
constexpr char32_t kCapitalSharpS = 0x1E9E;
constexpr char32_t kLatinEnd = 0x0250;  // Latin-1 and Latin Extended-A/B: the letters of our names

char32_t baseLetter(char32_t cp) {
    if (cp < 0x80)
        return cp >= 'A' && cp <= 'Z' ? cp + ('a' - 'A') : cp;
    const QString decomposed = QString::fromUcs4(&cp, 1).normalized(QString::NormalizationForm_D);
    return decomposed.toCaseFolded().toUcs4().value(0, cp);
}

// The base letters of the Latin range, worked out once; the rest of Unicode is rare in our names.
char32_t primaryOf(char32_t cp) {
    static const auto table = [] {
        std::array<char32_t, kLatinEnd> t{};
        for (char32_t c = 0; c < kLatinEnd; ++c) t[c] = baseLetter(c);
        return t;
    }();
    return cp < kLatinEnd ? table[cp] : baseLetter(cp);
}

char32_t caseFolded(char32_t cp) {
    if (cp < 0x80)
        return cp >= 'A' && cp <= 'Z' ? cp + ('a' - 'A') : cp;
    return cp > 0xFFFF ? cp : QChar(char16_t(cp)).toCaseFolded().unicode();
}

void decodeUtf8(const unsigned char* p, int n, CodePoints& out) {
    for (int i = 0; i < n;) {
        const unsigned char c = p[i];
        int extra = 0;
        char32_t cp = c;
        if (c >= 0xF0 && c < 0xF8) {
            extra = 3;
            cp = c & 0x07;
        } else if (c >= 0xE0) {
            extra = 2;
            cp = c & 0x0F;
        } else if (c >= 0xC0) {
            extra = 1;
            cp = c & 0x1F;
        }
        ++i;
        for (int k = 0; k < extra && i < n; ++k, ++i) cp = (cp << 6) | (p[i] & 0x3F);
        out.append(cp);
    }
}

void decodeUtf16(QStringView text, CodePoints& out) {
    for (const char32_t cp : text.toUcs4()) out.append(cp);
}

// The first level: base letters, "ß" counted as "ss".
int comparePrimary(const CodePoints& a, const CodePoints& b) {
    qsizetype i = 0, j = 0;
    bool aSecondS = false, bSecondS = false;
    while (true) {
        const bool aEnd = i >= a.size() && !aSecondS;
        const bool bEnd = j >= b.size() && !bSecondS;
        if (aEnd || bEnd)
            return aEnd == bEnd ? 0 : (aEnd ? -1 : 1);
        char32_t x, y;
        if (aSecondS) {
            x = 's';
            aSecondS = false;
        } else {
            const char32_t c = a[i++];
            aSecondS = c == kSharpS || c == kCapitalSharpS;
            x = aSecondS ? 's' : primaryOf(c);
        }
        if (bSecondS) {
            y = 's';
            bSecondS = false;
        } else {
            const char32_t c = b[j++];
            bSecondS = c == kSharpS || c == kCapitalSharpS;
            y = bSecondS ? 's' : primaryOf(c);
        }
        if (x != y)
            return x < y ? -1 : 1;
    }
}

template <typename Key>
int compareBy(const CodePoints& a, const CodePoints& b, Key key) {
    const qsizetype n = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        const char32_t x = key(a[i]), y = key(b[i]);
        if (x != y)
            return x < y ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

int compareCodePoints(const CodePoints& a, const CodePoints& b) {
    if (const int primary = comparePrimary(a, b))
        return primary;
    // Equal letters: no accent before accent, then lower case before upper case.
    if (const int accents = compareBy(a, b, caseFolded))
        return accents;
    return compareBy(a, b, [](char32_t c) {
        const char32_t folded = caseFolded(c);
        return folded == c ? char32_t(0) : char32_t(1);
    });
}

char lowerAscii(unsigned char c) {
    return char(c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c);
}

int collate(void*, int aLength, const void* aText, int bLength, const void* bText) {
    if (aLength == bLength && std::memcmp(aText, bText, size_t(aLength)) == 0)
        return 0;
    // Most names differ early in plain ASCII letters: the first level decides there at once.
    const auto* x = static_cast<const unsigned char*>(aText);
    const auto* y = static_cast<const unsigned char*>(bText);
    for (int i = 0; i < aLength && i < bLength && x[i] < 0x80 && y[i] < 0x80; ++i) {
        const char p = lowerAscii(x[i]), q = lowerAscii(y[i]);
        if (p != q)
            return p < q ? -1 : 1;
    }
    CodePoints a, b;
    decodeUtf8(static_cast<const unsigned char*>(aText), aLength, a);
    decodeUtf8(static_cast<const unsigned char*>(bText), bLength, b);
    return compareCodePoints(a, b);
}

}  // namespace

int compareGerman(QStringView a, QStringView b) {
    CodePoints x, y;
    decodeUtf16(a, x);
    decodeUtf16(b, y);
    return compareCodePoints(x, y);
}

void registerGermanCollation(sqlite3* db) {
    sqlite3_create_collation_v2(db, "german", SQLITE_UTF8, nullptr, &collate, nullptr);
}
