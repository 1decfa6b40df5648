#pragma once

#include <QByteArray>
#include <QString>
#include <vector>

// An ini file read and written by section and key, that leaves everything else as it found it:
// comments, order, other sections and keys, line ends, encoding (UTF-8, or Windows' 8-bit text
// read as Latin-1) and untouched lines byte for byte. Sections and keys are found ignoring case;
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
    struct Line {
        QByteArray raw;  // without its line end
        QString section;  // for a section header
        QString key;      // for a key line
        QString value;
    };
    void load();
    void save() const;
    int find(const QString& section, const QString& key) const;
    QByteArray encode(const QString& text) const;

    QString m_path;
    std::vector<Line> m_lines;
    QByteArray m_lineEnd = "\n";
    bool m_utf8 = true;
    bool m_bom = false;
    bool m_endsWithLineEnd = true;
};
