#pragma once

#include <QString>

// The folder of the automatic backups: which of them stay, and what interrupted ones left.
class BackupFolder {
  public:
    static constexpr int kKeptBackups = 30;
    static constexpr qint64 kKeptBytes = qint64(1) << 30;

    // Keeps the newest backups by the files' times, at most kKeptBackups of them and kKeptBytes
    // together. `justMade` always stays, whatever the other files' names, times or sizes.
    static void prune(const QString& folder, const QString& justMade);
    // Removes what an interrupted backup left: its copy under the temporary name and its journal.
    static void removeLeftovers(const QString& folder);
};
