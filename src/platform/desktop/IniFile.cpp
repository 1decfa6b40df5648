/*
 * Loads an ini file into a list of lines once, when constructed, and answers reads from that list
 * by scanning it. Each line holds its raw text and line end beside the section, key and value
 * parsed from them. Saving joins only the raw text and the ends, while lookups use only the parsed
 * fields, so a change must update both. Writing and erasing edit the list and then rewrite the
 * whole file in the encoding noticed on loading.
 */
#include "IniFile.h"

#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>
#include <QStringEncoder>
#include <algorithm>
#include <stdexcept>

// There is no default label: an enumerator added without its own case would end up at the UTF-8
// return below.
QStringConverter::Encoding IniFile::converterEncoding(Encoding encoding) {
    switch (encoding) {
        case Encoding::Utf16LE:
            return QStringConverter::Utf16LE;
        case Encoding::Utf16BE:
            return QStringConverter::Utf16BE;
        case Encoding::Utf32LE:
            return QStringConverter::Utf32LE;
        case Encoding::Utf32BE:
            return QStringConverter::Utf32BE;
        case Encoding::Latin1:
            return QStringConverter::Latin1;
        case Encoding::Utf8:
            break;
    }
    return QStringConverter::Utf8;
}

IniFile::IniFile(const QString& path) : m_path(path) {
    load();
}

// A file that cannot be opened leaves the list empty and the encoding at UTF-8 without a mark, so
// reads give their defaults and a first write starts from nothing.
void IniFile::load() {
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly))
        return;
    QByteArray data = file.readAll();
    QString content;
    // UTF-32's little-endian mark starts like UTF-16's: the longer marks are looked at first.
    const struct {
        QByteArray bom;
        Encoding encoding;
    } marks[] = {{QByteArray("\xFF\xFE\0\0", 4), Encoding::Utf32LE},
                 {QByteArray("\0\0\xFE\xFF", 4), Encoding::Utf32BE},
                 {QByteArray("\xFF\xFE"), Encoding::Utf16LE},
                 {QByteArray("\xFE\xFF"), Encoding::Utf16BE}};
    const auto mark = std::find_if(std::begin(marks), std::end(marks),
                                   [&](const auto& m) { return data.startsWith(m.bom); });
    if (mark != std::end(marks)) {
        m_encoding = mark->encoding;
        m_bom = true;
        QStringDecoder unicode(converterEncoding(m_encoding));
        // The mark is cut off before decoding and kept only as the encoding; save() has the
        // encoder write it again.
        content = unicode(data.mid(mark->bom.size()));
    } else {
        m_bom = data.startsWith("\xEF\xBB\xBF");
        if (m_bom)
            data.remove(0, 3);
        // Stateless makes a multi-byte sequence cut off at the end count as an error instead of
        // being held back for a next call, so such a file also goes to Latin-1.
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        content = utf8(data);
        if (utf8.hasError()) {
            // Latin-1 gives each byte a character, so lines that are not edited come back byte for
            // byte on saving.
            m_encoding = Encoding::Latin1;
            content = QString::fromLatin1(data);
        }
    }
    parse(content);
}

// Splits the text so that text plus end of the lines, joined in order, give the content again.
// "a\r\nb" becomes "a" with end "\r\n" and "b" with an empty end.
void IniFile::parse(const QString& content) {
    QString section;
    const qsizetype n = content.size();
    qsizetype start = 0;
    while (start < n) {
        qsizetype end = start;
        while (end < n && content[end] != '\n' && content[end] != '\r') ++end;
        qsizetype next = end;
        if (next < n && content[next] == '\r')
            ++next;
        if (next < n && content[next] == '\n' && (next == end || content[end] == '\r'))
            ++next;
        // The text is stored untrimmed; trimming happens on a copy used only for parsing, so
        // indentation and trailing blanks survive a save.
        Line line{content.mid(start, end - start), content.mid(end, next - end), {}, {}, {}};
        const QString text = line.text.trimmed();
        if (text.startsWith('[') && text.contains(']')) {
            // The name ends at the first "]" and loses its outer blanks: "[ Mail ] ; x" gives
            // "Mail". The header line gets its section but no key, which marks it as a header for
            // find().
            section = text.mid(1, text.indexOf(']') - 1).trimmed();
            line.section = section;
        } else if (!text.startsWith(';') && !text.startsWith('#') && text.contains('=')) {
            // Only the first "=" separates, so "url=a=b" has the value "a=b".
            const qsizetype eq = text.indexOf('=');
            line.section = section;
            line.key = text.left(eq).trimmed();
            line.value = text.mid(eq + 1).trimmed();
        }
        m_lines.push_back(std::move(line));
        start = next;
    }
}

// Returns the first match, so of duplicate keys the first one is both read and written. Lines
// without a key, such as headers and comments, never match, not even for an empty key. The index
// holds only until lines are inserted or erased.
int IniFile::find(const QString& section, const QString& key) const {
    for (int i = 0; i < int(m_lines.size()); ++i) {
        const Line& l = m_lines[i];
        if (!l.key.isEmpty() && l.key.compare(key, Qt::CaseInsensitive) == 0 &&
            l.section.compare(section, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

bool IniFile::hasKey(const QString& section, const QString& key) const {
    return find(section, key) >= 0;
}

// The default stands in only for a missing key; a key with nothing after "=" gives its empty
// value.
QString IniFile::readString(const QString& section, const QString& key, const QString& defaultValue) const {
    const int i = find(section, key);
    return i < 0 ? defaultValue : m_lines[i].value;
}

int IniFile::readInteger(const QString& section, const QString& key, int defaultValue) const {
    bool ok = false;
    // An absent key, an empty value, text such as "12a" and a number beyond the int range all fail
    // the conversion and give the default.
    const int value = readString(section, key, QString()).toInt(&ok);
    return ok ? value : defaultValue;
}

QString IniFile::newLineEnd() const {
    // New lines take the file's own line end: that of its first line that has one.
    for (const Line& line : m_lines)
        if (!line.end.isEmpty())
            return line.end;
    // Reached for an empty file and for a single line without an end.
    return QStringLiteral("\n");
}

void IniFile::writeString(const QString& section, const QString& key, const QString& value) {
    const QString lineEnd = newLineEnd();
    const auto insertAt = [&](size_t at, Line line) {
        // A line after the last one: the last one gets an end, the new one keeps the file's way of ending.
        if (at == m_lines.size() && !m_lines.empty()) {
            // The new line must take over the old last end before that one is filled in. With
            // "a=1" and no line end, the new line gets the empty end and "a=1" gets "\n".
            line.end = m_lines.back().end;
            if (m_lines.back().end.isEmpty())
                m_lines.back().end = lineEnd;
        }
        m_lines.insert(m_lines.begin() + qsizetype(at), std::move(line));
    };
    const int existing = find(section, key);
    if (existing >= 0) {
        Line& line = m_lines[existing];
        line.value = value;
        // Keep the key's spelling and the spacing around "=" as the file has them.
        qsizetype valueStart = line.text.indexOf('=') + 1;
        while (valueStart < line.text.size() &&
               (line.text[valueStart] == ' ' || line.text[valueStart] == '\t'))
            ++valueStart;
        // For "Port = 25" and the new value 587, valueStart moves from 6 to 7, and "Port = " plus
        // "587" is stored. Blanks after the old value are dropped with it.
        line.text = line.text.left(valueStart) + value;
    } else {
        Line line{key + '=' + value, lineEnd, section, key, value};
        // After the section's last key, or a new section at the end of the file.
        int last = -1;
        // Headers count as well, so a section without keys gets its first key right below the
        // header. Where a section occurs twice, the last one takes the new key. Comments after the
        // last key stay below the new line.
        for (int i = 0; i < int(m_lines.size()); ++i)
            if (m_lines[i].section.compare(section, Qt::CaseInsensitive) == 0)
                last = i;
        if (last >= 0) {
            insertAt(size_t(last) + 1, std::move(line));
        } else {
            // A blank line sets the new section apart unless the file is empty or already ends in
            // one. Each of the three inserts passes on the last line's end, so "x=1" without a
            // line end becomes "x=1\n\n[B]\nk=v", again without one.
            if (!m_lines.empty() && !m_lines.back().text.trimmed().isEmpty())
                insertAt(m_lines.size(), Line{{}, lineEnd, {}, {}, {}});
            insertAt(m_lines.size(), Line{'[' + section + ']', lineEnd, section, {}, {}});
            insertAt(m_lines.size(), std::move(line));
        }
    }
    save();
}

void IniFile::writeInteger(const QString& section, const QString& key, int value) {
    writeString(section, key, QString::number(value));
}

// Lines before the first header have no section and stay. An empty name removes nothing, because a
// line can only switch erasing on through a section that is not empty.
void IniFile::eraseSection(const QString& section) {
    const auto inSection = [&section](const Line& line) {
        return !line.section.isEmpty() && line.section.compare(section, Qt::CaseInsensitive) == 0;
    };
    // Comments and blank lines carry no section; they go with the section they stand in.
    bool erasing = false;
    const auto before = m_lines.size();
    // The predicate depends on the lines before it: a line with a section switches erasing, the
    // others follow. The flag is captured by reference so that copies of the predicate share it.
    std::erase_if(m_lines, [&](const Line& line) {
        if (!line.section.isEmpty())
            erasing = inSection(line);
        return erasing;
    });
    if (m_lines.size() != before)
        save();
}

void IniFile::save() const {
    QString content;
    for (const Line& line : m_lines) content += line.text + line.end;
    QByteArray data;
    switch (m_encoding) {
        case Encoding::Utf16LE:
        case Encoding::Utf16BE:
        case Encoding::Utf32LE:
        case Encoding::Utf32BE: {
            // The encoder puts the mark in front; without it load() would not recognise the
            // encoding next time.
            QStringEncoder unicode(converterEncoding(m_encoding), QStringEncoder::Flag::WriteBom);
            data = unicode(content);
            break;
        }
        case Encoding::Latin1: {
            // A value outside Latin-1 (a "€" in a folder name) would turn into "?": the whole
            // file goes over to UTF-8 instead, everything else in it converted.
            const bool fits =
                std::all_of(content.cbegin(), content.cend(), [](QChar c) { return c.unicode() < 0x100; });
            // m_encoding stays Latin-1 after a switch to UTF-8, so this is decided anew at each
            // save from the whole content.
            data = fits ? content.toLatin1() : content.toUtf8();
            break;
        }
        case Encoding::Utf8:
            data = (m_bom ? QByteArray("\xEF\xBB\xBF") : QByteArray()) + content.toUtf8();
            break;
    }
    // QSaveFile writes beside the target and replaces it only in commit(). The checks stop at the
    // first failure, so a short write never reaches commit() and the old file stays as it was.
    QSaveFile file(m_path);
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size() || !file.commit())
        throw std::runtime_error(QStringLiteral("Die Datei „%1“ kann nicht gespeichert werden: %2")
                                     .arg(m_path, file.errorString())
                                     .toStdString());
}
