#pragma once

#include <QString>
#include <QStringConverter>
#include <vector>

// An ini file read and written by section and key, that leaves everything else as it found it:
// comments, order, other sections and keys, each line's own line end (CRLF and LF may be mixed),
// a last line without line end, and the encoding: UTF-8 (with or without BOM), UTF-16 or UTF-32 with BOM,
// or Windows' 8-bit text read as Latin-1. When a value cannot be written in an 8-bit file's
// encoding, the whole file is rewritten in UTF-8. Sections and keys are found ignoring case;
// values are taken as they stand, without escape processing. Saving replaces the file atomically.
class IniFile {
  public:
    explicit IniFile(const QString& path);

    const QString& path() const { return m_path; }
    QString readString(const QString& section, const QString& key, const QString& defaultValue) const;
    int readInteger(const QString& section, const QString& key, int defaultValue) const;
    bool hasKey(const QString& section, const QString& key) const;
    // Writes one value and saves the file at once. Throws std::runtime_error when it cannot be saved.
    void writeString(const QString& section, const QString& key, const QString& value);
    void writeInteger(const QString& section, const QString& key, int value);
    // Removes the section with all its lines and saves the file; nothing happens without one.
    void eraseSection(const QString& section);

  private:
    enum class Encoding { Utf8, Latin1, Utf16LE, Utf16BE, Utf32LE, Utf32BE };
    static QStringConverter::Encoding converterEncoding(Encoding encoding);
    struct Line {
        QString text;     // without its line end
        QString end;      // "\r\n", "\n", "\r" or empty for a last line without one
        QString section;  // for a section header or a key line
        QString key;      // for a key line
        QString value;
    };
    void load();
    void parse(const QString& content);
    void save() const;
    int find(const QString& section, const QString& key) const;
    QString newLineEnd() const;

    QString m_path;
    std::vector<Line> m_lines;
    Encoding m_encoding = Encoding::Utf8;
    bool m_bom = false;
};
