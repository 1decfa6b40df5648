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

constexpr char32_t kEnd = 0xFFFFFFFF;

// The code points of UTF-8 text, one after the other; kEnd after the last.
class Utf8Reader {
  public:
    Utf8Reader(const unsigned char* text, int length) : m_p(text), m_end(text + length) {}
    char32_t next() {
        if (m_p >= m_end)
            return kEnd;
        const unsigned char c = *m_p++;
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
        for (int k = 0; k < extra && m_p < m_end; ++k) cp = (cp << 6) | (*m_p++ & 0x3F);
        return cp;
    }

  private:
    const unsigned char* m_p;
    const unsigned char* m_end;
};

class CodePointReader {
  public:
    explicit CodePointReader(const CodePoints& text) : m_text(text) {}
    char32_t next() { return m_i < m_text.size() ? m_text[m_i++] : kEnd; }

  private:
    const CodePoints& m_text;
    qsizetype m_i = 0;
};

template <typename Reader>
void readAll(Reader reader, CodePoints& out) {
    for (char32_t c = reader.next(); c != kEnd; c = reader.next()) out.append(c);
}

// The first level: base letters, "ß" counted as "ss".
template <typename Reader>
class PrimaryLetters {
  public:
    explicit PrimaryLetters(Reader reader) : m_reader(reader) {}
    char32_t next() {
        if (m_secondS) {
            m_secondS = false;
            return 's';
        }
        const char32_t c = m_reader.next();
        if (c == kSharpS || c == kCapitalSharpS) {
            m_secondS = true;
            return 's';
        }
        return c == kEnd ? kEnd : primaryOf(c);
    }

  private:
    Reader m_reader;
    bool m_secondS = false;
};

template <typename Reader>
int comparePrimary(Reader a, Reader b) {
    PrimaryLetters<Reader> x(a), y(b);
    while (true) {
        const char32_t p = x.next(), q = y.next();
        if (p != q)
            return p == kEnd ? -1 : q == kEnd ? 1 : (p < q ? -1 : 1);
        if (p == kEnd)
            return 0;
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
    if (const int primary = comparePrimary(CodePointReader(a), CodePointReader(b)))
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
    const auto* x = static_cast<const unsigned char*>(aText);
    const auto* y = static_cast<const unsigned char*>(bText);
    // Most names differ at the first level: decided there, letter by letter, without copying. The
    // part before the first letter outside ASCII is compared as plain letters.
    int i = 0;
    for (; i < aLength && i < bLength && x[i] < 0x80 && y[i] < 0x80; ++i) {
        const char p = lowerAscii(x[i]), q = lowerAscii(y[i]);
        if (p != q)
            return p < q ? -1 : 1;
    }
    if (const int primary = comparePrimary(Utf8Reader(x + i, aLength - i), Utf8Reader(y + i, bLength - i)))
        return primary;
    // Equal letters: accents and case decide, over the whole texts.
    CodePoints a, b;
    readAll(Utf8Reader(x, aLength), a);
    readAll(Utf8Reader(y, bLength), b);
    return compareCodePoints(a, b);
}

}  // namespace

int compareGerman(QStringView a, QStringView b) {
    CodePoints x, y;
    for (const char32_t c : a.toUcs4()) x.append(c);
    for (const char32_t c : b.toUcs4()) y.append(c);
    return compareCodePoints(x, y);
}

void registerGermanCollation(sqlite3* db) {
    sqlite3_create_collation_v2(db, "german", SQLITE_UTF8, nullptr, &collate, nullptr);
}
