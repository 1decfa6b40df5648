#include "PreparedReport.h"

#include <cmath>

QFont reportFont(const QString& family, double points, bool bold, bool italic) {
    QFont font(family);
    font.setPixelSize(std::max(1, int(std::lround(points * 25.4 / 72.0 * kUnitsPerMm))));
    font.setBold(bold);
    font.setItalic(italic);
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

namespace {

void shiftPages(std::vector<OutlineEntry>& entries, int offset) {
    for (OutlineEntry& entry : entries) {
        entry.page += offset;
        shiftPages(entry.children, offset);
    }
}

}  // namespace

void PreparedReport::append(PreparedReport&& other) {
    shiftPages(other.outline, int(pages.size()));
    for (PreparedPage& page : other.pages) pages.push_back(std::move(page));
    for (OutlineEntry& entry : other.outline) outline.push_back(std::move(entry));
    for (TableRow& row : other.table) table.push_back(std::move(row));
}
