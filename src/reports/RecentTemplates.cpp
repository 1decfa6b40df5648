#include "RecentTemplates.h"

#include "platform/desktop/IniFile.h"

#include <QFile>
#include <algorithm>

namespace {

const QString kSection = QStringLiteral("RecentFiles");
// More than a menu can show; a larger "Count" in the file is read as this many.
constexpr int kMaxEntries = 30;

int entryCount(const IniFile& ini) {
    return std::clamp(ini.readInteger(kSection, QStringLiteral("Count"), 4), 0, kMaxEntries);
}

}  // namespace

QStringList RecentTemplates::entries() const {
    const IniFile ini(m_path);
    QStringList list;
    const int count = entryCount(ini);
    for (int k = 1; k <= count; ++k) {
        const QString path = ini.readString(kSection, QString::number(k), QString());
        if (!path.isEmpty())
            list.append(path);
    }
    return list;
}

void RecentTemplates::add(const QString& path) const {
    if (!QFile::exists(m_path)) {
        QFile file(m_path);
        if (!file.open(QIODevice::WriteOnly))
            throw std::runtime_error(file.errorString().toStdString());
    }
    IniFile ini(m_path);
    const int count = entryCount(ini);
    QStringList old;
    int n = 0;
    for (int k = 1; k <= count; ++k) {
        old.append(ini.readString(kSection, QString::number(k), QString()));
        if (!old.last().isEmpty())
            n = k;
    }
    // Paths are compared as the file system does: on this system case makes a different file.
    QStringList list{path};
    if (!old.contains(path)) {
        if (n < count)
            ++n;
        list.append(old.mid(0, std::max(0, n - 1)));
    } else {
        for (const QString& entry : old.mid(0, n))
            if (entry != path)
                list.append(entry);
    }
    for (int k = 1; k <= count; ++k)
        ini.writeString(kSection, QString::number(k), k <= n ? list.value(k - 1) : QString());
}
