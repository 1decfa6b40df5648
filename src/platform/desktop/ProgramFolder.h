#pragma once

#include <QString>

// The folder "beside the program": kw.ini, ads.ini, GenerateDb.sql, Daten/, Report/, temp/.
// It is the executable's folder; when that is not writable (a system-wide install), a per-user
// folder takes its place and receives a copy of the shipped files on first start.
class ProgramFolder {
public:
    static QString resolve(const QString& executableFolder);
};
