#pragma once

#include <QDir>
#include <QString>

// A path as the German messages show it: native separators, in German quotation marks.
inline QString quotedPath(const QString& path) {
    return QStringLiteral("„%1“").arg(QDir::toNativeSeparators(path));
}
