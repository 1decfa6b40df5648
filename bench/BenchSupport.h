#pragma once

#include <QFile>
#include <algorithm>
#include <vector>

// A field of this process's /proc status in KiB: "VmRSS:" resident now, "VmHWM:" the peak.
inline long residentKiB(const char* field) {
    QFile status(QStringLiteral("/proc/self/status"));
    status.open(QIODevice::ReadOnly);
    const QByteArray name(field);
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(name))
            return line.mid(name.size()).trimmed().split(' ').value(0).toLong();
    return 0;
}

// The middle of the runs, so that a busy machine moves the figure less than a mean would.
inline double median(std::vector<double> runs) {
    std::nth_element(runs.begin(), runs.begin() + runs.size() / 2, runs.end());
    return runs[runs.size() / 2];
}
