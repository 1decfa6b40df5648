/*
 * Builds the fonts of the page model, joins prepared reports and stores them in a binary file.
 * Writing and reading go through paired stream operators that nest from the report down to cells
 * and outline children, with a count in front of each list. The field order in a pair is the file
 * format, so both sides must change together, and a new field needs a higher kFileVersion and a
 * version check when reading.
 */
#include "PreparedReport.h"

#include <QDataStream>
#include <cmath>

QFont reportFont(const QString& family, double points, bool bold, bool italic) {
    QFont font(family);
    // 10 points are 10 * 25.4 / 72 = 3.528 mm, so the pixel size is 353. The lower bound of 1 is
    // there because QFont refuses a pixel size of 0.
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
    // Must run before the pages are moved over, while pages.size() is still the offset: behind a
    // report of 3 pages, an entry for page 0 becomes page 3.
    shiftPages(other.outline, int(pages.size()));
    for (PreparedPage& page : other.pages) pages.push_back(std::move(page));
    for (OutlineEntry& entry : other.outline) outline.push_back(std::move(entry));
    // The break marks the seam between two tables; if either is empty there is no seam.
    if (!table.empty() && !other.table.empty())
        other.table.front().pageBreak = true;
    for (TableRow& row : other.table) table.push_back(std::move(row));
}

namespace {

constexpr quint32 kMagic = 0x4b575052;  // "KWPR"
// 2 added the pages' margins, the cells' widths and alignment, the page header's rows and the
// page breaks; files of version 1 still read, without them.
constexpr quint16 kFileVersion = 2;
// The stream operators have no parameter for the version, so read() leaves it here for the cells
// and rows.
quint16 readingVersion = kFileVersion;

// The kind is stored as its number, so reordering the enum would change the meaning of existing
// files.
QDataStream& operator<<(QDataStream& s, const PagePrimitive& p) {
    return s << qint32(p.kind) << p.rect << p.text << p.font << qint32(p.flags) << p.color << p.fill
             << p.frame << p.frameColor << p.lineWidth << p.padding << p.image << p.checked;
}

QDataStream& operator>>(QDataStream& s, PagePrimitive& p) {
    qint32 kind = 0, flags = 0;
    s >> kind >> p.rect >> p.text >> p.font >> flags >> p.color >> p.fill >> p.frame >> p.frameColor >>
        p.lineWidth >> p.padding >> p.image >> p.checked;
    p.kind = PagePrimitive::Kind(kind);
    p.flags = flags;
    // Set again after reading, so that a loaded text measures like one made by reportFont.
    p.font.setHintingPreference(QFont::PreferNoHinting);
    return s;
}

QDataStream& operator<<(QDataStream& s, const OutlineEntry& e) {
    s << e.title << qint32(e.page) << e.top << quint32(e.children.size());
    for (const OutlineEntry& child : e.children) s << child;
    return s;
}

QDataStream& operator>>(QDataStream& s, OutlineEntry& e) {
    qint32 page = 0;
    quint32 children = 0;
    s >> e.title >> page >> e.top >> children;
    e.page = page;
    // The status check ends the loop at the first failed read, so a damaged count does not run on
    // through billions of entries. The other list loops here do the same.
    for (quint32 i = 0; i < children && s.status() == QDataStream::Ok; ++i) s >> e.children.emplace_back();
    return s;
}

QDataStream& operator<<(QDataStream& s, const TableCell& c) {
    return s << c.left << c.text << c.number << c.format << c.before << c.after << c.width << qint32(c.align);
}

QDataStream& operator>>(QDataStream& s, TableCell& c) {
    s >> c.left >> c.text >> c.number >> c.format >> c.before >> c.after;
    // Cells of version 1 keep the defaults, width 0 and left alignment.
    if (readingVersion >= 2) {
        qint32 align = 0;
        s >> c.width >> align;
        c.align = Qt::Alignment(align);
    }
    return s;
}

QDataStream& operator<<(QDataStream& s, const TableRow& r) {
    s << r.record << quint32(r.cells.size());
    for (const TableCell& cell : r.cells) s << cell;
    s << quint32(r.images.size());
    for (const QImage& image : r.images) s << image;
    return s << r.pageHeader << r.pageBreak;
}

QDataStream& operator>>(QDataStream& s, TableRow& r) {
    quint32 cells = 0, images = 0;
    s >> r.record >> cells;
    for (quint32 i = 0; i < cells && s.status() == QDataStream::Ok; ++i) s >> r.cells.emplace_back();
    s >> images;
    for (quint32 i = 0; i < images && s.status() == QDataStream::Ok; ++i) s >> r.images.emplace_back();
    if (readingVersion >= 2)
        s >> r.pageHeader >> r.pageBreak;
    return s;
}

// The operators for the list's items must be declared above the list templates: argument-dependent
// lookup does not search the unnamed namespace they stand in.
template <class T>
void writeList(QDataStream& s, const std::vector<T>& list) {
    s << quint32(list.size());
    for (const T& item : list) s << item;
}

template <class T>
void readList(QDataStream& s, std::vector<T>& list) {
    quint32 count = 0;
    s >> count;
    for (quint32 i = 0; i < count && s.status() == QDataStream::Ok; ++i) s >> list.emplace_back();
}

}  // namespace

bool PreparedReport::write(QIODevice& device) const {
    QDataStream s(&device);
    // Pinned on both sides, so that the encoding of fonts, images and variants does not change
    // with the Qt the program is built with.
    s.setVersion(QDataStream::Qt_6_0);
    s << kMagic << kFileVersion << quint32(pages.size());
    for (const PreparedPage& page : pages) {
        s << page.size << page.margins.left() << page.margins.top() << page.margins.right()
          << page.margins.bottom();
        writeList(s, page.items);
    }
    writeList(s, outline);
    writeList(s, table);
    return s.status() == QDataStream::Ok;
}

bool PreparedReport::read(QIODevice& device) {
    QDataStream s(&device);
    s.setVersion(QDataStream::Qt_6_0);
    quint32 magic = 0, pageCount = 0;
    quint16 version = 0;
    s >> magic >> version;
    if (magic != kMagic || version < 1 || version > kFileVersion)
        return false;
    // Has to be set before the table is read, as its operators look at it.
    readingVersion = version;
    // Filled on the side and moved over this report only after the whole stream has read without
    // error.
    PreparedReport report;
    s >> pageCount;
    for (quint32 i = 0; i < pageCount && s.status() == QDataStream::Ok; ++i) {
        PreparedPage& page = report.pages.emplace_back();
        s >> page.size;
        if (version >= 2) {
            double left = 0, top = 0, right = 0, bottom = 0;
            s >> left >> top >> right >> bottom;
            page.margins = QMarginsF(left, top, right, bottom);
        }
        readList(s, page.items);
    }
    readList(s, report.outline);
    readList(s, report.table);
    if (s.status() != QDataStream::Ok)
        return false;
    *this = std::move(report);
    return true;
}
