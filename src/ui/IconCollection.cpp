/*
 * Loads SVG pictures from the program's resources by name and hands them out as icons that a
 * themed engine draws. A picture is read on its first request and then served from a cache that
 * lasts as long as the process.
 */
#include "IconCollection.h"

#include "ThemedIconEngine.h"

#include <QFile>
#include <QHash>

namespace {

QString resourcePath(const QString& name) {
    return QStringLiteral(":/icons/%1.svg").arg(name);
}

}  // namespace

QSize IconCollection::size(Size size) {
    switch (size) {
        case Size::Small:
            return {16, 16};
        case Size::Medium:
            return {24, 24};
        case Size::Large:
            return {32, 32};
    }
    // Reached only by a value outside the enumeration, which gets the medium size.
    return {24, 24};
}

// icon() does not consult this list: a name added here still needs its SVG resource, spelled the
// same.
const QStringList& IconCollection::names() {
    static const QStringList list{
        "calculate", "Calendar1", "Cancel",  "Close",   "delete",   "DirOpen",  "Doc1",      "DocStack",
        "Down",      "edit1",     "edit2",   "email",   "group",    "Knight",   "Money1",    "Next",
        "Numbers",   "OK",        "Options", "Person1", "Preview",  "Previous", "print",     "PrintDoc",
        "PrintDocs", "PrintList", "Save",    "Search1", "Up",       "Insert1",  "Checklist", "Chart1",
        "Judgement", "Lock",      "Unlock",  "Monitor", "Start128", "Generate"};
    return list;
}

QIcon IconCollection::icon(const QString& name) {
    static QHash<QString, QIcon> cache;
    if (const auto it = cache.constFind(name); it != cache.constEnd())
        return *it;
    QFile file(resourcePath(name));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // QIcon takes ownership of the engine. A failed open returns earlier, so unknown names are not
    // cached.
    const QIcon icon(new ThemedIconEngine(file.readAll()));
    cache.insert(name, icon);
    return icon;
}
