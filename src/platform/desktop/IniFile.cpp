#include "IniFile.h"

#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>
#include <stdexcept>

IniFile::IniFile(const QString& path) : m_path(path) { load(); }

void IniFile::load() {
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly))
        return;
    QByteArray data = file.readAll();
    if (data.startsWith("\xEF\xBB\xBF")) {
        m_bom = true;
        data.remove(0, 3);
    }
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    (void)QString(utf8(data));
    m_utf8 = !utf8.hasError();
    m_lineEnd = data.contains("\r\n") ? QByteArray("\r\n") : QByteArray("\n");
    m_endsWithLineEnd = data.isEmpty() || data.endsWith('\n');

    QString section;
    const QList<QByteArray> rawLines = data.split('\n');
    for (int i = 0; i < rawLines.size(); ++i) {
        QByteArray raw = rawLines[i];
        if (i == rawLines.size() - 1 && raw.isEmpty())
            break;  // after the last line end
        if (raw.endsWith('\r'))
            raw.chop(1);
        Line line{raw, {}, {}, {}};
        const QString text = (m_utf8 ? QString::fromUtf8(raw) : QString::fromLatin1(raw)).trimmed();
        if (text.startsWith('[') && text.contains(']')) {
            section = text.mid(1, text.indexOf(']') - 1).trimmed();
            line.section = section;
        } else if (!text.startsWith(';') && !text.startsWith('#') && text.contains('=')) {
            const qsizetype eq = text.indexOf('=');
            line.section = section;
            line.key = text.left(eq).trimmed();
            line.value = text.mid(eq + 1).trimmed();
        }
        m_lines.push_back(line);
    }
}

int IniFile::find(const QString& section, const QString& key) const {
    for (int i = 0; i < int(m_lines.size()); ++i) {
        const Line& l = m_lines[i];
        if (!l.key.isEmpty() && l.key.compare(key, Qt::CaseInsensitive) == 0 &&
            l.section.compare(section, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

bool IniFile::hasKey(const QString& section, const QString& key) const { return find(section, key) >= 0; }

QString IniFile::readString(const QString& section, const QString& key, const QString& defaultValue) const {
    const int i = find(section, key);
    return i < 0 ? defaultValue : m_lines[i].value;
}

int IniFile::readInteger(const QString& section, const QString& key, int defaultValue) const {
    bool ok = false;
    const int value = readString(section, key, QString()).toInt(&ok);
    return ok ? value : defaultValue;
}

QByteArray IniFile::encode(const QString& text) const { return m_utf8 ? text.toUtf8() : text.toLatin1(); }

void IniFile::writeString(const QString& section, const QString& key, const QString& value) {
    const int existing = find(section, key);
    if (existing >= 0) {
        Line& line = m_lines[existing];
        line.value = value;
        // Keep the key's spelling and the spacing around "=" as the file has them.
        qsizetype valueStart = line.raw.indexOf('=') + 1;
        while (valueStart < line.raw.size() && (line.raw[valueStart] == ' ' || line.raw[valueStart] == '\t'))
            ++valueStart;
        line.raw = line.raw.left(valueStart) + encode(value);
    } else {
        Line line{encode(key + '=' + value), section, key, value};
        // After the section's last key, or a new section at the end of the file.
        int last = -1;
        for (int i = 0; i < int(m_lines.size()); ++i)
            if (m_lines[i].section.compare(section, Qt::CaseInsensitive) == 0)
                last = i;
        if (last >= 0) {
            m_lines.insert(m_lines.begin() + last + 1, line);
        } else {
            if (!m_lines.empty() && !m_lines.back().raw.trimmed().isEmpty())
                m_lines.push_back(Line{});
            m_lines.push_back(Line{encode('[' + section + ']'), section, {}, {}});
            m_lines.push_back(line);
        }
    }
    save();
}

void IniFile::writeInteger(const QString& section, const QString& key, int value) {
    writeString(section, key, QString::number(value));
}

void IniFile::eraseSection(const QString& section) {
    const auto inSection = [&section](const Line& line) {
        return !line.section.isEmpty() && line.section.compare(section, Qt::CaseInsensitive) == 0;
    };
    // Comments and blank lines carry no section; they go with the section they stand in.
    bool erasing = false;
    const auto before = m_lines.size();
    std::erase_if(m_lines, [&](const Line& line) {
        if (!line.section.isEmpty())
            erasing = inSection(line);
        return erasing;
    });
    if (m_lines.size() != before)
        save();
}

void IniFile::save() const {
    QByteArray data;
    if (m_bom)
        data += "\xEF\xBB\xBF";
    for (size_t i = 0; i < m_lines.size(); ++i) {
        data += m_lines[i].raw;
        if (i + 1 < m_lines.size() || m_endsWithLineEnd)
            data += m_lineEnd;
    }
    QSaveFile file(m_path);
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size() || !file.commit())
        throw std::runtime_error(
            QStringLiteral("Die Datei „%1“ kann nicht gespeichert werden: %2").arg(m_path, file.errorString()).toStdString());
}
