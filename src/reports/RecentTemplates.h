#pragma once

#include <QString>
#include <QStringList>

// The list of recently saved templates in "ykt.Ini", section "RecentFiles": "Count" entries
// (default 4, at most 30, never written) under the keys "1", "2"..., newest first. Paths are kept as they
// are, ampersands included.
class RecentTemplates {
  public:
    explicit RecentTemplates(const QString& iniPath) : m_path(iniPath) {}

    // The non-empty entries, in the order of their keys.
    QStringList entries() const;
    // Puts a saved path at the top: an entry already listed moves up, otherwise the oldest drops
    // out once the list is full. Creates the file when missing; throws std::runtime_error when it
    // cannot be written.
    void add(const QString& path) const;

  private:
    QString m_path;
};
