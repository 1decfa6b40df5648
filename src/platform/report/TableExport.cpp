/*
 * Turns the table of a prepared report into a spreadsheet (XLSX, ODS) or a text document (ODT,
 * RTF). The writers share their first steps: the columns are derived from the left edges of the
 * printed texts, then each text is placed into one of them. Spreadsheets keep only rows with
 * texts, while documents also use rows that carry just pictures or a page break. XLSX goes through
 * libxlsxwriter; the other formats are built in memory and saved in one go. Column indexes, widths
 * and styles fit together only when they come from the same column list. Failures to write end in
 * a ReportError.
 */
#include "TableExport.h"

#include "PreparedReport.h"
#include "ReportError.h"

#include <xlsxwriter.h>
#include <QBuffer>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QMarginsF>
#include <QSaveFile>
#include <QXmlStreamWriter>

#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>
#include <utility>

namespace {

QString failure(const QString& file) {
    return QStringLiteral("Die Datei „%1“ kann nicht geschrieben werden.")
        .arg(QDir::toNativeSeparators(file));
}

// Whether row i of the table holds the column titles of the records that follow it.
bool holdsTitles(const std::vector<TableRow>& table, size_t i) {
    // The row must stand directly before a record and hold at least two texts, so a group heading
    // of a single text is not taken for column titles. The test on i + 1 keeps the last row from
    // looking past the end.
    return !table[i].record && i + 1 < table.size() && table[i + 1].record && table[i].cells.size() > 1;
}

// The columns of the records: the left edges of their texts and of their column titles, to the
// millimetre, so that a column without a value on any record keeps its title. A report without
// records takes the columns of its lines of several texts, such as a total beside its amount.
std::vector<int> recordColumns(const PreparedReport& report) {
    std::vector<int> lefts;
    // Rounding merges edges that differ slightly: texts at 9.8 and 10.2 both give column 10, while
    // one at 10.6 opens column 11.
    for (size_t i = 0; i < report.table.size(); ++i)
        if (report.table[i].record || holdsTitles(report.table, i))
            for (const TableCell& cell : report.table[i].cells) lefts.push_back(int(std::lround(cell.left)));
    // If every line holds at most one text, the list stays empty; columnOf then puts each text
    // into column 0.
    if (lefts.empty())
        for (const TableRow& row : report.table)
            if (row.cells.size() > 1)
                for (const TableCell& cell : row.cells) lefts.push_back(int(std::lround(cell.left)));
    // The order matters beyond removing duplicates: columnOf searches the list by halves, and
    // paperWidths takes the distance between neighbours as a width, which must be positive.
    std::sort(lefts.begin(), lefts.end());
    lefts.erase(std::unique(lefts.begin(), lefts.end()), lefts.end());
    return lefts;
}

// The column a text at `left` belongs to: the last column that starts at or before it.
int columnOf(const std::vector<int>& columns, double left) {
    // With columns 10, 50 and 90, a text at 60 makes upper_bound point to 90, index 2, so the
    // result is 1. A text at 5 lies before the first column and is put into column 0. The edge is
    // rounded as in recordColumns, so a text that founded a column finds exactly that one.
    const auto it = std::upper_bound(columns.begin(), columns.end(), int(std::lround(left)));
    return it == columns.begin() ? 0 : int(it - columns.begin()) - 1;
}

// One line of the report once its texts have their columns. The map is ordered by column, so the
// writers can go through the cells from left to right, and a column without a text has no entry.
// Cells are copies, so the writers never alter the report.
struct GridRow {
    bool record = false;
    bool titles = false;  // the column titles of the records that follow
    bool pageHeader = false;
    bool pageBreak = false;
    std::map<int, TableCell> cells;
    std::vector<QImage> images;
};

// The rows with their texts in the record columns; texts that meet in one column are joined,
// and are text then.
std::vector<GridRow> grid(const PreparedReport& report, const std::vector<int>& columns) {
    std::vector<GridRow> rows;
    for (size_t i = 0; i < report.table.size(); ++i) {
        const TableRow& row = report.table[i];
        GridRow out;
        out.record = row.record;
        out.titles = holdsTitles(report.table, i);
        out.pageHeader = row.pageHeader;
        out.pageBreak = row.pageBreak;
        out.images = row.images;
        for (const TableCell& cell : row.cells) {
            const int column = columnOf(columns, cell.left);
            // emplace leaves an existing cell as it is, so the first text in a column decides
            // alignment, format and position. With columns 10 and 50, texts "A" at 12 and "B" at
            // 30 both fall into column 0 and become "A B". The number is cleared because a joined
            // text no longer stands for one value; the writers then treat the cell as a string.
            auto [it, inserted] = out.cells.emplace(column, cell);
            if (!inserted) {
                it->second.text += QLatin1Char(' ') + cell.text;
                it->second.number = QVariant();
            }
        }
        rows.push_back(std::move(out));
    }
    return rows;
}

// The rows a spreadsheet holds: those with texts; its pictures stay behind.
std::vector<GridRow> sheetRows(std::vector<GridRow> rows) {
    // Removing rows shifts the indexes of those below. Page breaks and repeatedRows refer to rows
    // of the sheet, so they must be worked out on this result and not on the grid before it.
    rows.erase(std::remove_if(rows.begin(), rows.end(), [](const GridRow& row) { return row.cells.empty(); }),
               rows.end());
    return rows;
}

// How many of the sheet's first rows print again at the top of every page: the page header's,
// and when the list has one table of records, everything down to its column titles.
int repeatedRows(const std::vector<GridRow>& rows) {
    int header = 0;
    while (header < int(rows.size()) && rows[size_t(header)].pageHeader) ++header;
    const auto titles =
        std::count_if(rows.begin(), rows.end(), [](const GridRow& row) { return row.titles; });
    // With several title rows no single one fits all pages, and with none there is nothing to add,
    // so just the page header repeats.
    if (titles != 1)
        return header;
    // The result is a count and not an index: with titles in row 3, counted from 0, rows 0 to 3
    // repeat and the result is 4. Whatever stands between page header and titles repeats with
    // them, because the repeated rows must be one block from the top.
    return int(std::find_if(rows.begin(), rows.end(), [](const GridRow& row) { return row.titles; }) -
               rows.begin()) +
           1;
}

// Each column's width on paper in millimetres: up to the next column, the last one as wide as its
// widest text.
std::vector<double> paperWidths(const std::vector<GridRow>& rows, const std::vector<int>& columns) {
    // With columns at 10, 50 and 90 and a widest last text from 90 to 116, the widths are 40, 40
    // and 26. The sum is thus the distance from the first column to the right end of the table,
    // which writeOdt uses as the table's width.
    std::vector<double> widths;
    for (size_t c = 0; c + 1 < columns.size(); ++c) widths.push_back(columns[c + 1] - columns[c]);
    if (columns.empty())
        return widths;
    double right = columns.back();
    // Just records and their titles count here; a long heading that starts in the last column
    // would otherwise stretch the table.
    for (const GridRow& row : rows)
        if (row.record || row.titles)
            if (const auto it = row.cells.find(int(columns.size()) - 1); it != row.cells.end())
                right = std::max(right, it->second.left + it->second.width);
    // At least 5 mm, so that a last column with no text, or a very narrow one, does not vanish.
    widths.push_back(std::max(right - columns.back(), 5.0));
    return widths;
}

// The sheet the report printed on; A4 portrait for a report without pages.
struct Paper {
    QSizeF size{210, 297};
    QMarginsF margins{10, 10, 10, 10};

    // Orientation follows from the sides, which already have it applied; a square sheet counts as
    // portrait.
    bool landscape() const { return size.width() > size.height(); }
    double textWidth() const { return size.width() - margins.left() - margins.right(); }
};

// A file gets one paper format, so the first page stands for all of them, even if later pages
// differ.
Paper paperOf(const PreparedReport& report) {
    Paper paper;
    if (!report.pages.empty()) {
        paper.size = report.pages.front().size;
        paper.margins = report.pages.front().margins;
    }
    return paper;
}

// Each column's width in characters, enough for its longest record or column title, and for every
// number, which a spreadsheet cannot let run over. A heading may run over the columns beside it
// and does not widen its own.
std::vector<int> columnWidths(const std::vector<GridRow>& rows, size_t columnCount) {
    // There is at least one entry even without columns, since columnOf then answers 0 and that
    // index is used below. Widths start at 6 characters; a text of 10 asks for 12, the two extra
    // leaving some room.
    std::vector<int> widths(std::max<size_t>(columnCount, 1), 6);
    for (const GridRow& row : rows)
        for (const auto& [column, cell] : row.cells)
            if (row.record || row.titles || cell.number.isValid())
                widths[column] = std::max(widths[column], int(cell.text.size()) + 2);
    // The cap comes last, so it also binds numbers and titles: a text of 80 characters asks for 82
    // and gets 60.
    for (int& width : widths) width = std::min(width, 60);
    return widths;
}

QByteArray png(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// The size of a picture in a text document, in millimetres: 2 cm high as the emblem in the page
// header, and no wider than the text of an A4 page, so a wide banner stays on the page.
QSizeF pictureSize(const QImage& image) {
    constexpr double kHeight = 20, kMaxWidth = 170;
    // A picture of 400 by 200 pixels has aspect 2 and becomes 40 by 20 mm. A banner of 2000 by 100
    // has aspect 20; at full height it would be 400 mm wide, so the height falls to 170 / 20 = 8.5
    // mm and the width to 170. The max keeps an image of height 0 from dividing by zero.
    const double aspect = double(image.width()) / std::max(1, image.height());
    const double height = std::min(kHeight, kMaxWidth / aspect);
    return {height * aspect, height};
}

// A number format of the report ("#,##0.00 €", "(0.0)"): text before, the digits' pattern, text after.
struct Pattern {
    QString before, digits, after;
    int decimals = 0;     // at most
    int minDecimals = 0;  // always shown
    bool grouping = false;
};

// Splits the format at its first run of the characters 0, #, comma and point. "#,##0.00 €" gives
// the digits "#,##0.00" and " €" after them, two decimals, both always shown, and grouping. "0.0#"
// allows two decimals but always shows one. Later digit characters belong to the text after, and
// an empty format leaves the digits empty, which callers handle on their own.
Pattern pattern(const TableCell& cell) {
    const auto isDigitChar = [](QChar c) {
        return c == QLatin1Char('0') || c == QLatin1Char('#') || c == QLatin1Char(',') ||
               c == QLatin1Char('.');
    };
    const QString& format = cell.format;
    const auto start = std::find_if(format.begin(), format.end(), isDigitChar);
    const auto end = std::find_if_not(start, format.end(), isDigitChar);
    Pattern p;
    // The cell's own surrounding texts stay outermost: its before precedes the format's literal
    // text, and its after follows it.
    p.before = cell.before + QString(format.begin(), start - format.begin());
    p.digits = QString(start, end - start);
    p.after = QString(end, format.end() - end) + cell.after;
    const int point = int(p.digits.indexOf(QLatin1Char('.')));
    if (point >= 0) {
        p.decimals = int(p.digits.size()) - point - 1;
        p.minDecimals = int(p.digits.mid(point + 1).count(QLatin1Char('0')));
    }
    // Commas count as grouping only left of the point; without a point the whole run is searched.
    p.grouping = p.digits.left(point < 0 ? p.digits.size() : point).contains(QLatin1Char(','));
    return p;
}

// Whatever is not a floating-point type counts as an integer, an invalid value included, so this
// is asked only for cells whose number is valid.
bool isInteger(const QVariant& value) {
    return value.metaType().id() != QMetaType::Double && value.metaType().id() != QMetaType::Float;
}

// The number as the report shows it: rounded to the decimals shown, so 8.7 is stored as 8.7.
double shownValue(const TableCell& cell) {
    // Rounding goes through text, because the double nearest to the printed decimals is wanted:
    // 8.6999 with the format "0.0" becomes "8.7" and then 8.7. Without a digit pattern, 15
    // significant digits drop the noise of binary arithmetic, so 0.1 + 0.2 is stored as 0.3.
    // Integers need neither and pass unchanged.
    const double value = cell.number.toDouble();
    if (isInteger(cell.number))
        return value;
    const Pattern p = pattern(cell);
    if (p.digits.isEmpty())
        return QString::number(value, 'g', 15).toDouble();
    return QString::number(value, 'f', p.decimals).toDouble();
}

// The cell's format as a spreadsheet number format code; literal text in quotes.
QString spreadsheetFormat(const TableCell& cell) {
    // "#,##0.00 €" becomes #,##0.00" €": the digits stay a live pattern, while the text around
    // them is quoted so that no letter in it is read as a format code. Without digits an integer
    // gets "0" and any other number "General".
    const Pattern p = pattern(cell);
    const auto quoted = [](QString text) {
        return text.isEmpty() ? text
                              : QLatin1Char('"') + text.replace(QLatin1Char('"'), QStringLiteral("\"\"")) +
                                    QLatin1Char('"');
    };
    const QString digits = !p.digits.isEmpty()      ? p.digits
                           : isInteger(cell.number) ? QStringLiteral("0")
                                                    : QStringLiteral("General");
    return quoted(p.before) + digits + quoted(p.after);
}

// How a spreadsheet cell looks: its number format, bold for headings, aligned as printed. Headings
// keep to the left, so that they may run over the columns beside them.
struct CellLook {
    QString code;
    bool bold = false;
    Qt::Alignment align = Qt::AlignLeft;

    // The order has no meaning of its own; it lets a look serve as a map key, so that cells which
    // look alike share one style. A new field must be added here as well, or cells that differ
    // only in it would share a style.
    bool operator<(const CellLook& other) const {
        return std::tie(code, bold, align) < std::tie(other.code, other.bold, other.align);
    }
    // Plain cells get no style at all: writeXlsx passes a null format for them and writeOds leaves
    // out the style name. The three tests must cover each field, or a setting would be dropped
    // silently.
    bool isPlain() const { return code.isEmpty() && !bold && align == Qt::AlignLeft; }
};

CellLook lookOf(const GridRow& row, const TableCell& cell) {
    CellLook look;
    look.code = cell.number.isValid() ? spreadsheetFormat(cell) : QString();
    look.bold = !row.record;
    // In a line that is neither a record nor titles, texts stay left while numbers keep their
    // printed side. A total therefore has its label at the left and its amount at the right, both
    // bold.
    if (row.record || row.titles || cell.number.isValid())
        look.align = cell.align;
    return look;
}

// --- a ZIP archive of stored entries, as OpenDocument files are -------------------------------

quint32 crc32(const QByteArray& data) {
    // The table is built once, on the first call. Each entry holds the result of shifting one byte
    // value through eight bits, so the loop below needs one lookup for each byte of data.
    static const auto table = [] {
        std::array<quint32, 256> t{};
        for (quint32 i = 0; i < 256; ++i) {
            quint32 c = i;
            for (int k = 0; k < 8; ++k) c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    // The register starts with all bits set and is inverted at the end, as ZIP expects; without
    // either step readers would report a damaged entry. Empty data gives 0.
    quint32 crc = 0xFFFFFFFFu;
    for (char byte : data) crc = table[(crc ^ quint8(byte)) & 0xFF] ^ (crc >> 8);
    return crc ^ 0xFFFFFFFFu;
}

// Collects named byte blocks and joins them into a ZIP file in the order they were added. Nothing
// is compressed, so the stored size equals the real one. Sizes and offsets are kept in 32 bits and
// the number of entries in 16, so an archive must stay below 4 GiB and 65536 entries. Names are
// not checked for duplicates.
class ZipArchive {
  public:
    void add(const QString& name, const QByteArray& data) { m_entries.push_back({name.toUtf8(), data}); }

    QByteArray bytes() const {
        QByteArray out, directory;
        // Two buffers grow side by side: the entries with their data, and the directory that must
        // follow them. ZIP is little-endian while QDataStream starts out big-endian, hence the
        // byte order set on both.
        QDataStream file(&out, QIODevice::WriteOnly), central(&directory, QIODevice::WriteOnly);
        file.setByteOrder(QDataStream::LittleEndian);
        central.setByteOrder(QDataStream::LittleEndian);
        // The flag marks names as UTF-8, matching the toUtf8 in add. The date packs the years
        // since 1980 from bit 9, the month from bit 5 and the day below. As time and date are
        // constants, equal content gives equal bytes.
        const quint16 utf8 = 0x0800, dosTime = 0, dosDate = (2026 - 1980) << 9 | 1 << 5 | 1;
        for (const Entry& entry : m_entries) {
            // The offset has to be taken before the entry's header is written, because the
            // directory points to the start of that header.
            const quint32 offset = quint32(out.size());
            const quint32 crc = crc32(entry.data), size = quint32(entry.data.size());
            // Here the method is 0 for stored, and the size appears twice, as compressed and as
            // real size. Order and width of the fields are the file format itself, so each value
            // needs its exact integer type.
            file << quint32(0x04034b50) << quint16(20) << utf8 << quint16(0) << dosTime << dosDate << crc
                 << size << size << quint16(entry.name.size()) << quint16(0);
            // writeRawData is needed for names and data: the stream operator for a QByteArray
            // would put a length in front and shift everything after it.
            file.writeRawData(entry.name.constData(), int(entry.name.size()));
            file.writeRawData(entry.data.constData(), int(entry.data.size()));
            central << quint32(0x02014b50) << quint16(20) << quint16(20) << utf8 << quint16(0) << dosTime
                    << dosDate << crc << size << size << quint16(entry.name.size()) << quint16(0)
                    << quint16(0) << quint16(0) << quint16(0) << quint32(0) << offset;
            central.writeRawData(entry.name.constData(), int(entry.name.size()));
        }
        // Where the directory begins, taken before it is appended. The closing record repeats this
        // offset with the directory's size and the entry count, and readers find the entries from
        // there.
        const quint32 start = quint32(out.size());
        file.writeRawData(directory.constData(), int(directory.size()));
        file << quint32(0x06054b50) << quint16(0) << quint16(0) << quint16(m_entries.size())
             << quint16(m_entries.size()) << quint32(directory.size()) << start << quint16(0);
        return out;
    }

  private:
    struct Entry {
        QByteArray name, data;
    };
    std::vector<Entry> m_entries;
};

void save(const QString& fileName, const QByteArray& bytes) {
    // QSaveFile writes beside the target and replaces it only in commit, so an existing file
    // survives a failed export. The three steps run in order and stop at the first that fails; a
    // short write counts as a failure too.
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw ReportError(failure(fileName));
}

// --- OpenDocument ------------------------------------------------------------------------------

const QString kOffice = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:office:1.0");
const QString kStyle = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:style:1.0");
const QString kText = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:text:1.0");
const QString kTable = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:table:1.0");
const QString kNumber = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:datastyle:1.0");
const QString kFo = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0");
const QString kDraw = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:drawing:1.0");
const QString kSvg = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0");
const QString kXlink = QStringLiteral("http://www.w3.org/1999/xlink");
// This namespace is not declared by startDocument, since the manifest is a document of its own and
// declares it itself.
const QString kManifest = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:manifest:1.0");
const QString kMeta = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:meta:1.0");
const QString kDc = QStringLiteral("http://purl.org/dc/elements/1.1/");

// Opens the root element and leaves it open; the caller's writeEndDocument closes it with whatever
// else is open. Formatting is off because line breaks and indentation inside a paragraph could
// show up as spaces in the text.
void startDocument(QXmlStreamWriter& xml, const QString& root) {
    xml.setAutoFormatting(false);
    xml.writeStartDocument();
    // Declared before the root is started, the namespaces land on the root element, and the
    // elements inside can use the prefixes without declaring them again.
    for (const auto& [prefix, uri] : {std::pair{"office", kOffice},
                                      {"style", kStyle},
                                      {"text", kText},
                                      {"table", kTable},
                                      {"number", kNumber},
                                      {"fo", kFo},
                                      {"draw", kDraw},
                                      {"svg", kSvg},
                                      {"xlink", kXlink},
                                      {"meta", kMeta},
                                      {"dc", kDc}})
        xml.writeNamespace(uri, QString::fromLatin1(prefix));
    xml.writeStartElement(kOffice, root);
    xml.writeAttribute(kOffice, QStringLiteral("version"), QStringLiteral("1.2"));
}

// QString::number writes a decimal point whatever the user's language, as the file format needs:
// 7.5 gives "7.50mm".
QString mm(double value) {
    return QString::number(value, 'f', 2) + QStringLiteral("mm");
}

// The styles of an OpenDocument file: the report's paper, orientation and margins on the page style
// every sheet or page uses. A spreadsheet prints one page wide; a text is set in the report's font.
QByteArray pageStyles(const Paper& paper, bool spreadsheet) {
    // The sections have a fixed order in OpenDocument: fonts, common styles, automatic styles,
    // master pages. The page layout is an automatic style named "Paper", and the master page at
    // the end refers to it by that name.
    QByteArray styles;
    QXmlStreamWriter xml(&styles);
    startDocument(xml, QStringLiteral("document-styles"));
    if (!spreadsheet) {
        xml.writeStartElement(kOffice, QStringLiteral("font-face-decls"));
        // writeEmptyElement takes the attributes that follow and closes itself, so the next
        // writeEndElement ends font-face-decls. The same holds for each empty element below; an
        // extra end call would close the parent too early.
        xml.writeEmptyElement(kStyle, QStringLiteral("font-face"));
        xml.writeAttribute(kStyle, QStringLiteral("name"), QStringLiteral("Liberation Sans"));
        xml.writeAttribute(kSvg, QStringLiteral("font-family"), QStringLiteral("'Liberation Sans'"));
        xml.writeAttribute(kStyle, QStringLiteral("font-family-generic"), QStringLiteral("swiss"));
        xml.writeEndElement();
        xml.writeStartElement(kOffice, QStringLiteral("styles"));
        xml.writeStartElement(kStyle, QStringLiteral("default-style"));
        xml.writeAttribute(kStyle, QStringLiteral("family"), QStringLiteral("paragraph"));
        xml.writeEmptyElement(kStyle, QStringLiteral("text-properties"));
        xml.writeAttribute(kStyle, QStringLiteral("font-name"), QStringLiteral("Liberation Sans"));
        xml.writeAttribute(kFo, QStringLiteral("font-size"), QStringLiteral("9.5pt"));
        xml.writeEndElement();
        xml.writeEndElement();
    }
    xml.writeStartElement(kOffice, QStringLiteral("automatic-styles"));
    xml.writeStartElement(kStyle, QStringLiteral("page-layout"));
    xml.writeAttribute(kStyle, QStringLiteral("name"), QStringLiteral("Paper"));
    xml.writeEmptyElement(kStyle, QStringLiteral("page-layout-properties"));
    xml.writeAttribute(kFo, QStringLiteral("page-width"), mm(paper.size.width()));
    xml.writeAttribute(kFo, QStringLiteral("page-height"), mm(paper.size.height()));
    xml.writeAttribute(kStyle, QStringLiteral("print-orientation"),
                       paper.landscape() ? QStringLiteral("landscape") : QStringLiteral("portrait"));
    xml.writeAttribute(kFo, QStringLiteral("margin-left"), mm(paper.margins.left()));
    xml.writeAttribute(kFo, QStringLiteral("margin-right"), mm(paper.margins.right()));
    xml.writeAttribute(kFo, QStringLiteral("margin-top"), mm(paper.margins.top()));
    xml.writeAttribute(kFo, QStringLiteral("margin-bottom"), mm(paper.margins.bottom()));
    if (spreadsheet) {
        // One page across and 0, meaning no limit, downwards. writeXlsx asks for the same with
        // worksheet_fit_to_pages.
        xml.writeAttribute(kStyle, QStringLiteral("scale-to-X"), QStringLiteral("1"));
        xml.writeAttribute(kStyle, QStringLiteral("scale-to-Y"), QStringLiteral("0"));
    }
    xml.writeEndElement();
    xml.writeEndElement();
    xml.writeStartElement(kOffice, QStringLiteral("master-styles"));
    xml.writeEmptyElement(kStyle, QStringLiteral("master-page"));
    // The style "sheet" in writeOds names "Default" as its master page, so the two must stay the
    // same. writeOdt names no master page and relies on "Standard", the usual one for texts.
    xml.writeAttribute(kStyle, QStringLiteral("name"),
                       spreadsheet ? QStringLiteral("Default") : QStringLiteral("Standard"));
    xml.writeAttribute(kStyle, QStringLiteral("page-layout-name"), QStringLiteral("Paper"));
    xml.writeEndDocument();
    return styles;
}

// Adds the parts that both OpenDocument formats need around their content. The pictures are only
// listed in the manifest here; the caller adds their bytes to the archive under the same names.
void addPackageFiles(ZipArchive& zip, const QString& mimeType, const QString& title,
                     const QByteArray& content, const QByteArray& styles,
                     const std::vector<QString>& pictures) {
    zip.add(QStringLiteral("mimetype"), mimeType.toLatin1());
    zip.add(QStringLiteral("content.xml"), content);
    zip.add(QStringLiteral("styles.xml"), styles);
    QByteArray meta;
    {
        QXmlStreamWriter xml(&meta);
        startDocument(xml, QStringLiteral("document-meta"));
        xml.writeStartElement(kOffice, QStringLiteral("meta"));
        xml.writeTextElement(kDc, QStringLiteral("title"), title);
        xml.writeEndDocument();
    }
    zip.add(QStringLiteral("meta.xml"), meta);
    QByteArray manifest;
    QXmlStreamWriter xml(&manifest);
    xml.writeStartDocument();
    xml.writeNamespace(kManifest, QStringLiteral("manifest"));
    xml.writeStartElement(kManifest, QStringLiteral("manifest"));
    xml.writeAttribute(kManifest, QStringLiteral("version"), QStringLiteral("1.2"));
    // Each file of the package needs its line in the manifest, so a part added to the archive
    // needs an entry here as well. The path "/" stands for the package as a whole and repeats its
    // type from the file "mimetype".
    const auto entry = [&xml](const QString& path, const QString& type) {
        xml.writeEmptyElement(kManifest, QStringLiteral("file-entry"));
        xml.writeAttribute(kManifest, QStringLiteral("full-path"), path);
        xml.writeAttribute(kManifest, QStringLiteral("media-type"), type);
    };
    entry(QStringLiteral("/"), mimeType);
    entry(QStringLiteral("content.xml"), QStringLiteral("text/xml"));
    entry(QStringLiteral("styles.xml"), QStringLiteral("text/xml"));
    entry(QStringLiteral("meta.xml"), QStringLiteral("text/xml"));
    for (const QString& picture : pictures) entry(picture, QStringLiteral("image/png"));
    xml.writeEndDocument();
    zip.add(QStringLiteral("META-INF/manifest.xml"), manifest);
}

// An ODF number style for the cell's format.
void numberStyle(QXmlStreamWriter& xml, const QString& name, const TableCell& cell) {
    // OpenDocument describes a format by elements instead of a code, and their order is the order
    // on screen. "#,##0.00 €" becomes a number with two decimals and grouping, followed by the
    // text " €".
    const Pattern p = pattern(cell);
    xml.writeStartElement(kNumber, QStringLiteral("number-style"));
    xml.writeAttribute(kStyle, QStringLiteral("name"), name);
    if (!p.before.isEmpty())
        xml.writeTextElement(kNumber, QStringLiteral("text"), p.before);
    xml.writeEmptyElement(kNumber, QStringLiteral("number"));
    xml.writeAttribute(kNumber, QStringLiteral("decimal-places"), QString::number(p.decimals));
    xml.writeAttribute(kNumber, QStringLiteral("min-decimal-places"), QString::number(p.minDecimals));
    // One digit always stands before the point, so a half shows as 0.5 and not as .5.
    xml.writeAttribute(kNumber, QStringLiteral("min-integer-digits"), QStringLiteral("1"));
    if (p.grouping)
        xml.writeAttribute(kNumber, QStringLiteral("grouping"), QStringLiteral("true"));
    if (!p.after.isEmpty())
        xml.writeTextElement(kNumber, QStringLiteral("text"), p.after);
    xml.writeEndElement();
}

QString number(double value) {
    return QString::number(value, 'g', 15);
}

// The workbook's code for a paper size; 0 leaves it to the printer.
uint8_t paperCode(const QSizeF& size) {
    // The sides are sorted and rounded to whole millimetres, so orientation and small differences
    // do not matter: 297 by 210 is found as 210 by 297 and gives 9, and 215.9 by 279.4 becomes 216
    // by 279 and gives 1. Landscape is set on the sheet separately.
    const QSize upright(qRound(std::min(size.width(), size.height())),
                        qRound(std::max(size.width(), size.height())));
    const std::pair<QSize, uint8_t> known[] = {
        {{210, 297}, 9}, {{297, 420}, 8}, {{148, 210}, 11}, {{216, 279}, 1}, {{216, 356}, 5}};
    for (const auto& [paper, code] : known)
        if (paper == upright)
            return code;
    return 0;
}

// Builds names such as "TextRight" or "HeadingCenter"; writeOdt defines a style for each of the
// six combinations and refers to them through this same function. The alignment is compared as a
// whole, so one combined with a vertical flag gets the left-aligned style.
QString paragraphStyle(bool bold, Qt::Alignment align) {
    return (bold ? QStringLiteral("Heading") : QStringLiteral("Text")) +
           (align == Qt::AlignHCenter ? QStringLiteral("Center")
            : align == Qt::AlignRight ? QStringLiteral("Right")
                                      : QString());
}

// --- RTF ---------------------------------------------------------------------------------------

constexpr double kTwipsPerMm = 1440 / 25.4;

// A paragraph with the picture as PNG: its size in pixels, the size shown in twips, its bytes in
// hex.
QByteArray rtfPicture(const QImage& image) {
    // A picture shown at 40 by 20 mm gives 2268 by 1134 twips. The line break after the last size
    // is needed: without it the first hex digits of the PNG would be read as part of that number.
    const QSizeF shown = pictureSize(image) * kTwipsPerMm;
    return "\\pard{\\pict\\pngblip\\picw" + QByteArray::number(image.width()) + "\\pich" +
           QByteArray::number(image.height()) + "\\picwgoal" + QByteArray::number(qRound(shown.width())) +
           "\\pichgoal" + QByteArray::number(qRound(shown.height())) + '\n' + png(image).toHex() + "}\\par\n";
}

}  // namespace

void TableExport::writeXlsx(const PreparedReport& report, const QString& fileName, const QString& sheetName) {
    const std::vector<int> columns = recordColumns(report);
    // The workbook owns its sheet and formats, and workbook_close frees them all, so the pointers
    // below must not be used after that call.
    lxw_workbook* workbook = workbook_new(QFile::encodeName(fileName).constData());
    if (!workbook)
        throw ReportError(failure(fileName));
    // Spreadsheets allow 31 characters in a sheet name; a longer one is cut.
    lxw_worksheet* sheet = workbook_add_worksheet(workbook, sheetName.left(31).toUtf8().constData());
    std::map<CellLook, lxw_format*> formats;
    const auto format = [&](const CellLook& look) -> lxw_format* {
        if (look.isPlain())
            return nullptr;
        // The reference points into the map: a look seen for the first time gets a null entry,
        // which is then filled in place, so later cells of the same look reuse that one format.
        lxw_format*& f = formats[look];
        if (!f) {
            f = workbook_add_format(workbook);
            if (look.bold)
                format_set_bold(f);
            if (!look.code.isEmpty())
                format_set_num_format(f, look.code.toUtf8().constData());
            format_set_align(f, look.align == Qt::AlignHCenter ? LXW_ALIGN_CENTER
                                : look.align == Qt::AlignRight ? LXW_ALIGN_RIGHT
                                                               : LXW_ALIGN_LEFT);
        }
        return f;
    };
    const std::vector<GridRow> rows = sheetRows(grid(report, columns));
    std::vector<lxw_row_t> breaks;
    int rowIndex = 0;
    for (const GridRow& row : rows) {
        // A break with the number n lies above row n, counted from 0. The first row takes none, as
        // nothing precedes it and as 0 is the mark that ends the list.
        if (row.pageBreak && rowIndex > 0)
            breaks.push_back(lxw_row_t(rowIndex));
        for (const auto& [column, cell] : row.cells) {
            // Numbers are stored as values, so the sheet can calculate with them, and their look
            // supplies the printed form. Cells whose texts were joined have lost their number and
            // take the other branch.
            if (cell.number.isValid())
                worksheet_write_number(sheet, rowIndex, column, shownValue(cell), format(lookOf(row, cell)));
            else
                worksheet_write_string(sheet, rowIndex, column, cell.text.toUtf8().constData(),
                                       format(lookOf(row, cell)));
        }
        ++rowIndex;
    }
    // Without columns there is still one width, for column 0, where the texts of such a report
    // stand.
    const std::vector<int> widths = columnWidths(rows, columns.size());
    for (size_t c = 0; c < widths.size(); ++c)
        worksheet_set_column(sheet, lxw_col_t(c), lxw_col_t(c), widths[c], nullptr);
    const Paper paper = paperOf(report);
    worksheet_set_paper(sheet, paperCode(paper.size));
    if (paper.landscape())
        worksheet_set_landscape(sheet);
    else
        worksheet_set_portrait(sheet);
    constexpr double kInchesPerMm = 1 / 25.4;
    // The library takes inches, in the order left, right, top, bottom; a margin of 10 mm is about
    // 0.39.
    worksheet_set_margins(sheet, paper.margins.left() * kInchesPerMm, paper.margins.right() * kInchesPerMm,
                          paper.margins.top() * kInchesPerMm, paper.margins.bottom() * kInchesPerMm);
    worksheet_fit_to_pages(sheet, 1, 0);
    if (!breaks.empty()) {
        // The library reads the breaks up to a 0 and gets no length, so without this entry it
        // would run past the end of the vector.
        breaks.push_back(0);
        worksheet_set_h_pagebreaks(sheet, breaks.data());
    }
    // Both bounds are included: a count of 4 repeats rows 0 to 3.
    if (const int repeated = repeatedRows(rows); repeated > 0)
        worksheet_repeat_rows(sheet, 0, lxw_row_t(repeated - 1));
    // The file is written at this point, so a locked target or a full disk shows up here and not
    // in the calls above.
    if (workbook_close(workbook) != LXW_NO_ERROR)
        throw ReportError(failure(fileName));
}

void TableExport::writeOds(const PreparedReport& report, const QString& fileName, const QString& sheetName) {
    const std::vector<int> columns = recordColumns(report);
    const std::vector<GridRow> rows = sheetRows(grid(report, columns));
    // One cell style for each look, with its number style.
    std::map<CellLook, QString> styles;
    // A look holds just the finished format code, but numberStyle needs the parts of the pattern,
    // so one cell of each look is remembered. The pointers lead into rows, which stays unchanged
    // until the method ends.
    std::map<CellLook, const TableCell*> examples;
    for (const GridRow& row : rows)
        for (const auto& [column, cell] : row.cells)
            if (const CellLook look = lookOf(row, cell); !look.isPlain() && !styles.count(look)) {
                // The right side is evaluated before the map inserts the new look, so the first
                // style is "ce1".
                styles[look] = QStringLiteral("ce%1").arg(styles.size() + 1);
                examples[look] = &cell;
            }
    QByteArray content;
    QXmlStreamWriter xml(&content);
    startDocument(xml, QStringLiteral("document-content"));
    xml.writeStartElement(kOffice, QStringLiteral("automatic-styles"));
    xml.writeStartElement(kStyle, QStringLiteral("style"));
    // Ties the table to the master page "Default" of styles.xml, and through it to paper, margins
    // and scaling. Without this link the report's page setup would not reach the sheet.
    xml.writeAttribute(kStyle, QStringLiteral("name"), QStringLiteral("sheet"));
    xml.writeAttribute(kStyle, QStringLiteral("family"), QStringLiteral("table"));
    xml.writeAttribute(kStyle, QStringLiteral("master-page-name"), QStringLiteral("Default"));
    xml.writeEndElement();
    xml.writeStartElement(kStyle, QStringLiteral("style"));
    xml.writeAttribute(kStyle, QStringLiteral("name"), QStringLiteral("break"));
    xml.writeAttribute(kStyle, QStringLiteral("family"), QStringLiteral("table-row"));
    xml.writeEmptyElement(kStyle, QStringLiteral("table-row-properties"));
    xml.writeAttribute(kFo, QStringLiteral("break-before"), QStringLiteral("page"));
    xml.writeEndElement();
    const std::vector<int> widths = columnWidths(rows, columns.size());
    for (size_t c = 0; c < widths.size(); ++c) {
        // About the width of a character of the default font, 10 pt.
        constexpr double kCmPerCharacter = 0.2;
        // A width of 12 characters becomes 2.40cm. Column styles count from 1, and the table below
        // refers to them by the same numbering.
        xml.writeStartElement(kStyle, QStringLiteral("style"));
        xml.writeAttribute(kStyle, QStringLiteral("name"), QStringLiteral("co%1").arg(c + 1));
        xml.writeAttribute(kStyle, QStringLiteral("family"), QStringLiteral("table-column"));
        xml.writeEmptyElement(kStyle, QStringLiteral("table-column-properties"));
        xml.writeAttribute(kStyle, QStringLiteral("column-width"),
                           QString::number(widths[c] * kCmPerCharacter, 'f', 2) + QStringLiteral("cm"));
        xml.writeEndElement();
    }
    for (const auto& [look, name] : styles) {
        // The number style takes the cell style's name with an N in front, such as "Nce1", and
        // must exist under just that name, because data-style-name refers to it a few lines on.
        if (!look.code.isEmpty())
            numberStyle(xml, QLatin1Char('N') + name, *examples[look]);
        xml.writeStartElement(kStyle, QStringLiteral("style"));
        xml.writeAttribute(kStyle, QStringLiteral("name"), name);
        xml.writeAttribute(kStyle, QStringLiteral("family"), QStringLiteral("table-cell"));
        if (!look.code.isEmpty())
            xml.writeAttribute(kStyle, QStringLiteral("data-style-name"), QLatin1Char('N') + name);
        xml.writeEmptyElement(kStyle, QStringLiteral("table-cell-properties"));
        // "fix" makes the application follow the text-align given next; otherwise it would align
        // by the type of value, with numbers to the right.
        xml.writeAttribute(kStyle, QStringLiteral("text-align-source"), QStringLiteral("fix"));
        xml.writeEmptyElement(kStyle, QStringLiteral("paragraph-properties"));
        xml.writeAttribute(kFo, QStringLiteral("text-align"),
                           look.align == Qt::AlignHCenter ? QStringLiteral("center")
                           : look.align == Qt::AlignRight ? QStringLiteral("end")
                                                          : QStringLiteral("start"));
        if (look.bold) {
            xml.writeEmptyElement(kStyle, QStringLiteral("text-properties"));
            xml.writeAttribute(kFo, QStringLiteral("font-weight"), QStringLiteral("bold"));
        }
        xml.writeEndElement();
    }
    xml.writeEndElement();
    xml.writeStartElement(kOffice, QStringLiteral("body"));
    xml.writeStartElement(kOffice, QStringLiteral("spreadsheet"));
    xml.writeStartElement(kTable, QStringLiteral("table"));
    xml.writeAttribute(kTable, QStringLiteral("name"), sheetName);
    xml.writeAttribute(kTable, QStringLiteral("style-name"), QStringLiteral("sheet"));
    for (size_t c = 0; c < widths.size(); ++c) {
        xml.writeEmptyElement(kTable, QStringLiteral("table-column"));
        xml.writeAttribute(kTable, QStringLiteral("style-name"), QStringLiteral("co%1").arg(c + 1));
    }
    const int repeated = repeatedRows(rows);
    for (int r = 0; r < int(rows.size()); ++r) {
        const GridRow& row = rows[size_t(r)];
        // The group of repeated rows opens before row 0 and closes after row repeated - 1. Since
        // repeated never exceeds the number of rows, an opened group is always closed; with 0
        // neither condition holds.
        if (r == 0 && repeated > 0)
            xml.writeStartElement(kTable, QStringLiteral("table-header-rows"));
        xml.writeStartElement(kTable, QStringLiteral("table-row"));
        if (row.pageBreak && r > 0)
            xml.writeAttribute(kTable, QStringLiteral("style-name"), QStringLiteral("break"));
        int next = 0;
        for (const auto& [column, cell] : row.cells) {
            // Cells carry no address in this format and count from the left, so gaps must be
            // filled. With texts in columns 0 and 3, two empty cells are written between them;
            // after the last text none are needed.
            for (; next < column; ++next) xml.writeEmptyElement(kTable, QStringLiteral("table-cell"));
            xml.writeStartElement(kTable, QStringLiteral("table-cell"));
            if (const CellLook look = lookOf(row, cell); !look.isPlain())
                xml.writeAttribute(kTable, QStringLiteral("style-name"), styles[look]);
            // The value attribute is what the application calculates with, while the paragraph
            // inside holds the text as printed. A string has just the latter.
            if (cell.number.isValid()) {
                xml.writeAttribute(kOffice, QStringLiteral("value-type"), QStringLiteral("float"));
                xml.writeAttribute(kOffice, QStringLiteral("value"), number(shownValue(cell)));
            } else {
                xml.writeAttribute(kOffice, QStringLiteral("value-type"), QStringLiteral("string"));
            }
            xml.writeTextElement(kText, QStringLiteral("p"), cell.text);
            xml.writeEndElement();
            next = column + 1;
        }
        xml.writeEndElement();
        if (r + 1 == repeated)
            xml.writeEndElement();
    }
    xml.writeEndDocument();
    ZipArchive zip;
    addPackageFiles(zip, QStringLiteral("application/vnd.oasis.opendocument.spreadsheet"), sheetName, content,
                    pageStyles(paperOf(report), true), {});
    save(fileName, zip.bytes());
}

void TableExport::writeOdt(const PreparedReport& report, const QString& fileName, const QString& title) {
    const std::vector<int> columns = recordColumns(report);
    // Unlike in the spreadsheets, rows without texts stay in, because their pictures and page
    // breaks are used below.
    const std::vector<GridRow> rows = grid(report, columns);
    const std::vector<double> widths = paperWidths(rows, columns);
    ZipArchive zip;
    std::vector<QString> pictures;
    QByteArray content;
    QXmlStreamWriter xml(&content);
    startDocument(xml, QStringLiteral("document-content"));
    xml.writeStartElement(kOffice, QStringLiteral("automatic-styles"));
    // Paragraphs as the texts printed: bold headings, each aligned as on paper.
    for (const bool bold : {false, true})
        for (const Qt::Alignment align : {Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignRight}) {
            xml.writeStartElement(kStyle, QStringLiteral("style"));
            xml.writeAttribute(kStyle, QStringLiteral("name"), paragraphStyle(bold, align));
            xml.writeAttribute(kStyle, QStringLiteral("family"), QStringLiteral("paragraph"));
            xml.writeEmptyElement(kStyle, QStringLiteral("paragraph-properties"));
            xml.writeAttribute(kFo, QStringLiteral("text-align"),
                               align == Qt::AlignHCenter ? QStringLiteral("center")
                               : align == Qt::AlignRight ? QStringLiteral("end")
                                                         : QStringLiteral("start"));
            if (bold) {
                xml.writeEmptyElement(kStyle, QStringLiteral("text-properties"));
                xml.writeAttribute(kFo, QStringLiteral("font-weight"), QStringLiteral("bold"));
            }
            xml.writeEndElement();
        }
    // A heading or picture that begins a page.
    xml.writeStartElement(kStyle, QStringLiteral("style"));
    xml.writeAttribute(kStyle, QStringLiteral("name"), QStringLiteral("HeadingBreak"));
    xml.writeAttribute(kStyle, QStringLiteral("family"), QStringLiteral("paragraph"));
    xml.writeAttribute(kStyle, QStringLiteral("parent-style-name"), paragraphStyle(true, Qt::AlignLeft));
    xml.writeEmptyElement(kStyle, QStringLiteral("paragraph-properties"));
    xml.writeAttribute(kFo, QStringLiteral("break-before"), QStringLiteral("page"));
    xml.writeEmptyElement(kStyle, QStringLiteral("text-properties"));
    xml.writeAttribute(kFo, QStringLiteral("font-weight"), QStringLiteral("bold"));
    xml.writeEndElement();
    // The tables as wide as the printed columns, from the left margin.
    double tableWidth = 0;
    // Widths of 40, 40 and 26 give a table of 106 mm.
    for (double width : widths) tableWidth += width;
    // A page break before a table belongs to the table's style, so there are two styles alike
    // except for the break. The left margin puts the first column where it was printed; the other
    // columns follow from their widths.
    for (const bool pageBreak : {false, true}) {
        xml.writeStartElement(kStyle, QStringLiteral("style"));
        xml.writeAttribute(kStyle, QStringLiteral("name"),
                           pageBreak ? QStringLiteral("RecordsBreak") : QStringLiteral("Records"));
        xml.writeAttribute(kStyle, QStringLiteral("family"), QStringLiteral("table"));
        xml.writeEmptyElement(kStyle, QStringLiteral("table-properties"));
        xml.writeAttribute(kStyle, QStringLiteral("width"), mm(tableWidth));
        xml.writeAttribute(kTable, QStringLiteral("align"), QStringLiteral("left"));
        if (!columns.empty())
            xml.writeAttribute(kFo, QStringLiteral("margin-left"), mm(columns.front()));
        if (pageBreak)
            xml.writeAttribute(kFo, QStringLiteral("break-before"), QStringLiteral("page"));
        xml.writeEndElement();
    }
    for (size_t c = 0; c < widths.size(); ++c) {
        xml.writeStartElement(kStyle, QStringLiteral("style"));
        xml.writeAttribute(kStyle, QStringLiteral("name"), QStringLiteral("Column%1").arg(c + 1));
        xml.writeAttribute(kStyle, QStringLiteral("family"), QStringLiteral("table-column"));
        xml.writeEmptyElement(kStyle, QStringLiteral("table-column-properties"));
        xml.writeAttribute(kStyle, QStringLiteral("column-width"), mm(widths[c]));
        xml.writeEndElement();
    }
    xml.writeStartElement(kStyle, QStringLiteral("style"));
    xml.writeAttribute(kStyle, QStringLiteral("name"), QStringLiteral("Cell"));
    xml.writeAttribute(kStyle, QStringLiteral("family"), QStringLiteral("table-cell"));
    xml.writeEmptyElement(kStyle, QStringLiteral("table-cell-properties"));
    xml.writeAttribute(kFo, QStringLiteral("padding"), QStringLiteral("0.8mm"));
    xml.writeAttribute(kFo, QStringLiteral("border-bottom"), QStringLiteral("0.15mm solid #b8c4ba"));
    xml.writeEndElement();
    xml.writeEndElement();
    xml.writeStartElement(kOffice, QStringLiteral("body"));
    xml.writeStartElement(kOffice, QStringLiteral("text"));
    const int width = int(std::max<size_t>(columns.size(), 1));
    // Writes every column, with an empty paragraph where the row has no text, so that each row has
    // as many cells as the table declares columns. Records are set in normal weight and titles in
    // bold.
    const auto cells = [&](const GridRow& row) {
        xml.writeStartElement(kTable, QStringLiteral("table-row"));
        for (int column = 0; column < width; ++column) {
            xml.writeStartElement(kTable, QStringLiteral("table-cell"));
            xml.writeAttribute(kTable, QStringLiteral("style-name"), QStringLiteral("Cell"));
            const auto it = row.cells.find(column);
            xml.writeStartElement(kText, QStringLiteral("p"));
            xml.writeAttribute(
                kText, QStringLiteral("style-name"),
                paragraphStyle(row.titles, it != row.cells.end() ? it->second.align : Qt::AlignLeft));
            if (it != row.cells.end())
                xml.writeCharacters(it->second.text);
            xml.writeEndElement();
            xml.writeEndElement();
        }
        xml.writeEndElement();
    };
    // Whether a table element is open. What is written next depends on it: headings and pictures
    // must close the table first, and a record or title row opens one if needed.
    bool inTable = false;
    // A break still to be placed. It is carried by the style of the next paragraph or table,
    // whichever comes first.
    bool pageBreak = false;
    const GridRow* titles = nullptr;  // of the records being written
    for (size_t i = 0; i < rows.size(); ++i) {
        const GridRow& row = rows[i];
        if (row.titles)
            titles = &row;
        // The break belongs to the style of a whole table, so the running one ends here and the
        // rows after it start another.
        if (row.pageBreak && inTable) {
            xml.writeEndElement();
            inTable = false;
        }
        // The flag is added to and not overwritten, so a break on a row without texts or pictures
        // is handed on to the next row that writes something.
        pageBreak = pageBreak || row.pageBreak;
        for (const QImage& image : row.images) {
            // One name serves three places, the archive, the manifest and the link in the text,
            // and must be the same in each. Counting starts at 1.
            const QString name = QStringLiteral("Pictures/%1.png").arg(pictures.size() + 1);
            pictures.push_back(name);
            zip.add(name, png(image));
            if (inTable) {
                xml.writeEndElement();
                inTable = false;
            }
            const QSizeF size = pictureSize(image);
            xml.writeStartElement(kText, QStringLiteral("p"));
            // exchange reads the break and clears it, so it is used once; a second picture or a
            // table after this one stays on the same page.
            if (std::exchange(pageBreak, false))
                xml.writeAttribute(kText, QStringLiteral("style-name"), QStringLiteral("HeadingBreak"));
            xml.writeStartElement(kDraw, QStringLiteral("frame"));
            // Anchored as a character, the picture stands in the line of its own paragraph and
            // pushes the following text down instead of floating over it.
            xml.writeAttribute(kText, QStringLiteral("anchor-type"), QStringLiteral("as-char"));
            xml.writeAttribute(kSvg, QStringLiteral("width"), QStringLiteral("%1mm").arg(size.width()));
            xml.writeAttribute(kSvg, QStringLiteral("height"), QStringLiteral("%1mm").arg(size.height()));
            xml.writeEmptyElement(kDraw, QStringLiteral("image"));
            xml.writeAttribute(kXlink, QStringLiteral("href"), name);
            xml.writeEndElement();
            xml.writeEndElement();
        }
        // A row of pictures alone ends here; if it had no picture either, its break stays pending.
        if (row.cells.empty())
            continue;
        if (row.record || row.titles) {
            if (!inTable) {
                xml.writeStartElement(kTable, QStringLiteral("table"));
                // The row's index makes the name unique, as one row opens at most one table.
                xml.writeAttribute(kTable, QStringLiteral("name"), QStringLiteral("Tabelle%1").arg(i + 1));
                xml.writeAttribute(kTable, QStringLiteral("style-name"),
                                   std::exchange(pageBreak, false) ? QStringLiteral("RecordsBreak")
                                                                   : QStringLiteral("Records"));
                for (int c = 0; c < width; ++c) {
                    xml.writeEmptyElement(kTable, QStringLiteral("table-column"));
                    xml.writeAttribute(kTable, QStringLiteral("style-name"),
                                       QStringLiteral("Column%1").arg(c + 1));
                }
                inTable = true;
                // Records that go on over a page break under their column titles, as on paper.
                if (row.record && row.pageBreak && titles) {
                    // In a header group the titles repeat on further pages that this new table
                    // runs on to. They are a second copy of the row last seen with titles.
                    xml.writeStartElement(kTable, QStringLiteral("table-header-rows"));
                    cells(*titles);
                    xml.writeEndElement();
                }
            }
            if (row.titles) {
                xml.writeStartElement(kTable, QStringLiteral("table-header-rows"));
                cells(row);
                xml.writeEndElement();
            } else {
                cells(row);
            }
            continue;
        }
        if (inTable) {
            xml.writeEndElement();
            inTable = false;
        }
        QStringList texts;
        // The map yields the texts in column order; two spaces keep them apart, since a heading
        // has no cells.
        for (const auto& [column, cell] : row.cells) texts << cell.text;
        xml.writeStartElement(kText, QStringLiteral("p"));
        xml.writeAttribute(kText, QStringLiteral("style-name"),
                           std::exchange(pageBreak, false) ? QStringLiteral("HeadingBreak")
                                                           : paragraphStyle(true, Qt::AlignLeft));
        xml.writeCharacters(texts.join(QStringLiteral("  ")));
        xml.writeEndElement();
    }
    // Closes whatever is still open, a table at the end of the report included.
    xml.writeEndDocument();
    addPackageFiles(zip, QStringLiteral("application/vnd.oasis.opendocument.text"), title, content,
                    pageStyles(paperOf(report), false), pictures);
    save(fileName, zip.bytes());
}

void TableExport::writeRtf(const PreparedReport& report, const QString& fileName, const QString& title) {
    const std::vector<int> columns = recordColumns(report);
    const std::vector<GridRow> rows = grid(report, columns);
    const std::vector<double> widths = paperWidths(rows, columns);
    const Paper paper = paperOf(report);
    // RTF measures in twips, 1440 to the inch: 10 mm become 567, and the 210 mm of an A4 sheet
    // 11906.
    const auto twips = [](double millimetres) {
        return QByteArray::number(qRound(millimetres * kTwipsPerMm));
    };
    const auto escaped = [](const QString& text) {
        QByteArray out;
        for (const QChar c : text) {
            if (c == QLatin1Char('\\') || c == QLatin1Char('{') || c == QLatin1Char('}'))
                out += '\\' + QByteArray(1, char(c.unicode()));
            else if (c.unicode() < 128)
                out += char(c.unicode());
            else
                out += "\\u" + QByteArray::number(qint16(c.unicode())) + '?';
        }
        return out;
    };
    // The first brace opens the group of the whole document and is closed by the last line of the
    // method. \fs counts half points, so 19 is the 9.5pt that writeOdt uses as well.
    QByteArray rtf = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fswiss Liberation Sans;}}{\\info{\\title " +
                     escaped(title) + "}}\\paperw" + twips(paper.size.width()) + "\\paperh" +
                     twips(paper.size.height()) + "\\margl" + twips(paper.margins.left()) + "\\margr" +
                     twips(paper.margins.right()) + "\\margt" + twips(paper.margins.top()) + "\\margb" +
                     twips(paper.margins.bottom()) + (paper.landscape() ? "\\landscape" : "") + "\\fs19\n";
    // The cells' edges as printed, from the left margin, and never beyond the text's width.
    QByteArray cellEdges = columns.empty() ? QByteArray() : "\\trleft" + twips(columns.front());
    // \cellx gives the right edge of a cell and not its width: columns at 10, 50 and 90 with
    // widths 40, 40 and 26 end at 50, 90 and 116 mm. On A4 with margins of 10 mm, no edge passes
    // 190.
    for (size_t c = 0; c < columns.size(); ++c)
        cellEdges += "\\cellx" + twips(std::min(columns[c] + widths[c], paper.textWidth()));
    // RTF has no table around its rows; each row repeats the full definition of its cells. The
    // number of \cellx edges must equal that of the \cell marks, which is why columns without a
    // text get an empty cell.
    const auto tableRow = [&](const GridRow& row) {
        rtf += "\\trowd\\trgaph60";
        // Marks the row for repetition when the table runs on to another page.
        if (row.titles)
            rtf += "\\trhdr";
        rtf += cellEdges;
        for (int c = 0; c < int(columns.size()); ++c) {
            const auto it = row.cells.find(c);
            // \pard resets the paragraph, so the alignment has to come after it; otherwise a cell
            // would inherit the one before it.
            rtf += "\\pard\\intbl";
            if (it != row.cells.end())
                rtf += it->second.align == Qt::AlignRight     ? "\\qr"
                       : it->second.align == Qt::AlignHCenter ? "\\qc"
                                                              : "";
            // The braces limit bold to this cell. The space after \b ends the control word and is
            // not printed.
            rtf += row.titles ? "{\\b " : "{";
            if (it != row.cells.end())
                rtf += escaped(it->second.text);
            rtf += "}\\cell";
        }
        rtf += "\\row\n";
    };
    const GridRow* titles = nullptr;  // of the records being written
    for (const GridRow& row : rows) {
        if (row.titles)
            titles = &row;
        // A hair-thin paragraph that begins the page; a break between table rows is not kept.
        if (row.pageBreak)
            rtf += "{\\pard\\pagebb\\fs2\\par}\n";
        // Pictures come before the row's texts, as in writeOdt, each in a paragraph of its own.
        for (const QImage& image : row.images) rtf += rtfPicture(image);
        if (row.cells.empty())
            continue;
        // The line becomes a bold paragraph with its texts joined. It stands outside any table, as
        // \pard without \intbl leaves the one before it.
        if (!row.record && !row.titles) {
            QStringList texts;
            for (const auto& [column, cell] : row.cells) texts << cell.text;
            rtf += "\\pard\\sb60{\\b " + escaped(texts.join(QStringLiteral("  "))) + "}\\par\n";
            continue;
        }
        // Records that go on over a page break under their column titles, as on paper.
        if (row.record && row.pageBreak && titles)
            tableRow(*titles);
        // Titles repeated after a break are already written at this point, so the record follows
        // them.
        tableRow(row);
    }
    // A last plain paragraph follows, so the document does not end inside a table, and the final
    // brace closes the group opened in the header.
    rtf += "\\pard\\par}\n";
    save(fileName, rtf);
}
