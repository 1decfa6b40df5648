/*
 * Reads a .csv, .xlsx or .ods file into rows of plain text, choosing the parser by the file's
 * suffix. The parsers hand their cells and row ends to a RowCollector, which fills gaps, drops
 * empty tails and enforces the row limit. The two zip formats go through ZipArchive and give whole
 * numbers without decimals and dates in ISO form, taken from the stored values instead of the
 * shown ones. A file that cannot be read ends in a std::runtime_error with a text for the user.
 */
#include "TableFileReader.h"

#include <unzip.h>
#include <QDate>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLocale>
#include <QSet>
#include <QStringDecoder>
#include <QXmlStreamReader>
#include <memory>
#include <stdexcept>

namespace {

// No part of a returned form comes near this; a larger part is a damaged or hostile archive.
constexpr qint64 kMaxPartBytes = 64 * 1024 * 1024;

// As it never returns, callers such as read() need no return value after it.
[[noreturn]] void refuse(const QString& text) {
    throw std::runtime_error(text.toStdString());
}

[[noreturn]] void refuseTooLong() {
    refuse(QStringLiteral("Die Datei hat mehr als %1 Zeilen und wird nicht eingelesen.")
               .arg(QLocale(QLocale::German).toString(TableFileReader::kMaxRows)));
}

[[noreturn]] void refuseDamaged() {
    refuse(QStringLiteral("Die Datei ist beschädigt oder keine Tabelle und wird nicht eingelesen."));
}

// Collects rows and cells; empty cells and rows only count once something follows them, so the
// long empty tails office suites write cost nothing.
class RowCollector {
  public:
    // Empty cells are only counted, and written out when a text follows: "a", "", "", "b" counts
    // two and then appends two empty cells before "b". The repeats of a text stop once the row has
    // 1024 cells.
    void addCell(const QString& text, qint64 repeat = 1) {
        if (text.isEmpty()) {
            m_pendingCells += repeat;
            return;
        }
        for (; m_pendingCells > 0; --m_pendingCells) m_row.append(QString());
        for (qint64 i = 0; i < repeat && m_row.size() < 1024; ++i) m_row.append(text);
    }
    void setColumn(int column) {  // 0-based, for files that name each cell's place
        // Sets the gap from the cell's place and replaces the count so far. With one cell in the
        // row and column 3, two empty cells are due and the text lands at index 3. A place already
        // passed gives no gap.
        m_pendingCells = std::max<qint64>(0, column - m_row.size());
    }
    void endRow(qint64 repeat = 1) {
        // Empty cells still waiting at the end of a row are dropped here.
        m_pendingCells = 0;
        if (m_row.isEmpty()) {
            m_pendingRows += repeat;
            return;
        }
        // Empty rows waiting from before are written first, so that this row keeps its place. A
        // huge repeat count ends in append(), which refuses beyond the limit.
        for (; m_pendingRows > 0; --m_pendingRows) append({});
        for (qint64 i = 0; i < repeat; ++i) append(m_row);
        m_row.clear();
    }
    void skipToRow(qint64 row) {  // 0-based
        // Like setColumn(), this replaces the count: with one row stored and row 4 next, three
        // empty rows are due.
        m_pendingRows = std::max<qint64>(0, row - m_table.rows.size());
    }
    // Moves the table out, so the collector is used up afterwards. Empty rows still waiting are
    // left behind.
    TableFile take() { return std::move(m_table); }

  private:
    // The only place where rows are added, so the limit holds for filled, repeated and empty rows
    // alike.
    void append(const QStringList& row) {
        if (m_table.rows.size() >= TableFileReader::kMaxRows)
            refuseTooLong();
        m_table.rows.append(row);
    }
    TableFile m_table;
    QStringList m_row;
    qint64 m_pendingCells = 0;
    qint64 m_pendingRows = 0;
};

// Windows-1252 differs from Latin-1 only in 0x80..0x9F.
QString decodeWindows1252(const QByteArray& bytes) {
    static const char16_t high[32] = {0x20AC, 0x81,   0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                      0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x8D,   0x017D, 0x8F,
                                      0x90,   0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                      0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x9D,   0x017E, 0x0178};
    QString text(bytes.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        // char may be signed; without the cast, bytes from 0x80 on could be negative and miss the
        // range check below.
        const auto byte = static_cast<unsigned char>(bytes[i]);
        text[i] = QChar(byte >= 0x80 && byte < 0xA0 ? high[byte - 0x80] : char16_t(byte));
    }
    return text;
}

QString decodeText(const QByteArray& bytes) {
    // Stateless makes a sequence cut off at the end an error too. One error is enough for the
    // whole text to be read as Windows-1252 instead.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8(bytes);
    if (utf8.hasError())
        text = decodeWindows1252(bytes);
    // A mark left in front would become part of the first cell.
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    return text;
}

// Counts separators outside quotes up to the first line feed. The line "a,b";c with its quotes has
// one semicolon and no comma that counts. A tie, or no separator at all, gives the semicolon.
QChar guessSeparator(const QString& text) {
    int semicolons = 0, commas = 0;
    bool quoted = false;
    for (const QChar c : text) {
        if (c == '"')
            quoted = !quoted;
        else if (!quoted && c == '\n')
            break;
        else if (!quoted && c == ';')
            ++semicolons;
        else if (!quoted && c == ',')
            ++commas;
    }
    return commas > semicolons ? QChar(',') : QChar(';');
}

// One entry of a zip archive, bounded in size.
class ZipArchive {
  public:
    // When this throws, the destructor does not run, which is right as there is no archive to
    // close.
    explicit ZipArchive(const QString& path) : m_zip(unzOpen64(QFile::encodeName(path).constData())) {
        if (!m_zip)
            refuseDamaged();
    }
    ~ZipArchive() { unzClose(m_zip); }
    ZipArchive(const ZipArchive&) = delete;
    ZipArchive& operator=(const ZipArchive&) = delete;

    // The 1 asks for an exact match of upper and lower case. The call also moves the archive's
    // current entry, so part() looks its entry up again.
    bool has(const char* name) { return unzLocateFile(m_zip, name, 1) == UNZ_OK; }

    // Refuses when the part is missing; for an optional part, has() must be asked first.
    QByteArray part(const char* name) {
        unz_file_info64 info;
        if (unzLocateFile(m_zip, name, 1) != UNZ_OK ||
            unzGetCurrentFileInfo64(m_zip, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK ||
            info.uncompressed_size > quint64(kMaxPartBytes) || unzOpenCurrentFile(m_zip) != UNZ_OK)
            refuseDamaged();
        QByteArray data;
        char buffer[65536];
        int read;
        while ((read = unzReadCurrentFile(m_zip, buffer, sizeof buffer)) > 0) {
            data.append(buffer, read);
            // The size in the archive's directory was checked above, but it is only a claim; this
            // bounds what really comes out.
            if (data.size() > kMaxPartBytes)
                break;
        }
        // After a full read, closing the entry also reports a wrong checksum.
        const bool intact = unzCloseCurrentFile(m_zip) == UNZ_OK;
        if (read < 0 || !intact || data.size() > kMaxPartBytes)
            refuseDamaged();
        return data;
    }

  private:
    unzFile m_zip;
};

QString numberText(const QString& stored) {
    bool ok = false;
    const double value = stored.toDouble(&ok);
    if (!ok)
        return stored;
    // A whole number loses its decimals, so "5.0" gives "5". Others are rounded to 15 significant
    // digits, which turns "0.30000000000000004" into "0.3". Text that is no number, the empty one
    // included, is returned as it is above.
    return value == qint64(value) ? QString::number(qint64(value)) : QString::number(value, 'g', 15);
}

// --- .xlsx -----------------------------------------------------------------------------------

QStringList sharedStrings(ZipArchive& zip) {
    QStringList strings;
    if (!zip.has("xl/sharedStrings.xml"))
        return strings;
    QXmlStreamReader xml(zip.part("xl/sharedStrings.xml"));
    QString current;
    bool phonetic = false;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            if (xml.name() == u"si")
                current.clear();
            else if (xml.name() == u"rPh")
                phonetic = true;
            else if (xml.name() == u"t" && !phonetic)
                current += xml.readElementText();
        } else if (xml.isEndElement()) {
            if (xml.name() == u"si")
                strings.append(current);
            else if (xml.name() == u"rPh")
                phonetic = false;
        }
    }
    if (xml.hasError())
        refuseDamaged();
    return strings;
}

// Looks for a day or year letter outside quotes: "dd.mm.yyyy" is a date, "hh:mm" is not. An "m"
// alone does not decide, because it can also mean minutes.
bool isDateFormatCode(const QString& code) {
    bool quoted = false;
    for (const QChar c : code) {
        if (c == '"')
            quoted = !quoted;
        else if (!quoted && (c == 'd' || c == 'D' || c == 'y' || c == 'Y'))
            return true;
    }
    return false;
}

// The style numbers whose cells show a date.
QSet<int> dateStyles(ZipArchive& zip) {
    QSet<int> styles;
    if (!zip.has("xl/styles.xml"))
        return styles;
    QXmlStreamReader xml(zip.part("xl/styles.xml"));
    // The set starts with fixed format numbers; formats the workbook defines itself are added as
    // they are met. They come before "cellXfs" in the part, so one pass is enough.
    QSet<int> dateFormats{14, 15, 16, 17, 22, 27, 30, 36, 50, 57};
    bool inCellStyles = false;
    int index = 0;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            const auto attributes = xml.attributes();
            if (xml.name() == u"numFmt" && isDateFormatCode(attributes.value("formatCode").toString()))
                dateFormats.insert(attributes.value("numFmtId").toInt());
            else if (xml.name() == u"cellXfs")
                inCellStyles = true;
            else if (xml.name() == u"xf" && inCellStyles) {
                if (dateFormats.contains(attributes.value("numFmtId").toInt()))
                    styles.insert(index);
                // Counts styles without a date as well, since the index has to match the position.
                ++index;
            }
        } else if (xml.isEndElement() && xml.name() == u"cellXfs") {
            inCellStyles = false;
        }
    }
    return styles;
}

// The first sheet's part, as the workbook names it.
QByteArray firstSheetPath(ZipArchive& zip) {
    QString id;
    if (zip.has("xl/workbook.xml")) {
        QXmlStreamReader xml(zip.part("xl/workbook.xml"));
        while (!xml.atEnd() && id.isEmpty())
            if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == u"sheet")
                for (const auto& attribute : xml.attributes())
                    if (attribute.name() == u"id")
                        id = attribute.value().toString();
    }
    if (!id.isEmpty() && zip.has("xl/_rels/workbook.xml.rels")) {
        QXmlStreamReader xml(zip.part("xl/_rels/workbook.xml.rels"));
        while (!xml.atEnd())
            if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == u"Relationship" &&
                xml.attributes().value("Id") == id) {
                QString target = xml.attributes().value("Target").toString();
                // A target with a leading slash counts from the archive's root, others from "xl/":
                // "worksheets/sheet1.xml" becomes "xl/worksheets/sheet1.xml".
                target = target.startsWith('/') ? target.mid(1) : QStringLiteral("xl/") + target;
                return target.toUtf8();
            }
    }
    return "xl/worksheets/sheet1.xml";
}

// Reads the letters as a number in base 26 with A as 1: for "AB12", A gives 1, B gives 1 * 26 + 2
// = 28, and the result is 27, counted from 0. Without letters it is -1, which setColumn() treats
// as no gap.
int columnOf(QStringView reference) {
    int column = 0;
    for (const QChar c : reference) {
        if (!c.isLetter())
            break;
        column = column * 26 + (c.toUpper().unicode() - 'A' + 1);
    }
    return column - 1;
}

TableFile readXlsx(const QString& path) {
    ZipArchive zip(path);
    // Strings and styles are read before the sheet because its cells hold only indexes into them.
    const QStringList strings = sharedStrings(zip);
    const QSet<int> dates = dateStyles(zip);
    const QByteArray sheetPath = firstSheetPath(zip);
    if (!zip.has(sheetPath.constData()))
        refuseDamaged();
    QXmlStreamReader xml(zip.part(sheetPath.constData()));
    RowCollector collector;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == u"row") {
            // Row numbers start at 1. A missing one reads as 0, and the row then simply follows
            // the one before.
            const int row = xml.attributes().value("r").toInt();
            if (row > TableFileReader::kMaxRows)
                refuseTooLong();
            if (row > 0)
                collector.skipToRow(row - 1);
        } else if (xml.isEndElement() && xml.name() == u"row") {
            collector.endRow();
        } else if (xml.isStartElement() && xml.name() == u"c") {
            const auto attributes = xml.attributes();
            const QString type = attributes.value("t").toString();
            const int style = attributes.value("s").toInt();
            if (attributes.hasAttribute("r"))
                collector.setColumn(columnOf(attributes.value("r")));
            QString value, inline_;
            // Reads on to the cell's end, so the outer loop does not see its inner elements. The
            // atEnd() check is needed for broken XML, where the closing element never comes.
            while (!(xml.isEndElement() && xml.name() == u"c") && !xml.atEnd()) {
                xml.readNext();
                if (xml.isStartElement() && xml.name() == u"v")
                    value = xml.readElementText();
                else if (xml.isStartElement() && xml.name() == u"t")
                    inline_ += xml.readElementText();
            }
            QString text;
            if (type == u"s") {
                bool ok = false;
                const int index = value.toInt(&ok);
                // An index outside the list means that the sheet and its strings do not fit
                // together; the file is refused instead of leaving a cell empty.
                if (!ok || index < 0 || index >= strings.size())
                    refuseDamaged();
                text = strings[index];
            } else if (type == u"inlineStr") {
                text = inline_;
            } else if (type == u"str" || type == u"e" || type == u"b") {
                text = value;
            } else if (dates.contains(style) && !value.isEmpty()) {
                // Day 0 is 30 December 1899, and the fraction, which is the time, is cut off:
                // 45292.5 gives "2024-01-01".
                text = QDate(1899, 12, 30).addDays(qint64(value.toDouble())).toString(Qt::ISODate);
            } else {
                text = numberText(value);
            }
            // Empty cells are handed over as well, since the collector has to count them.
            collector.addCell(text);
        }
    }
    // The loop also ends on an XML error, so only this check tells a broken sheet from a finished
    // one.
    if (xml.hasError())
        refuseDamaged();
    return collector.take();
}

// --- .ods ------------------------------------------------------------------------------------

// An attribute by its local name: the document's attributes carry their namespace's prefix
// ("table:number-columns-repeated", "office:value-type").
QStringView odsAttribute(const QXmlStreamAttributes& attributes, QStringView name) {
    for (const QXmlStreamAttribute& attribute : attributes)
        if (attribute.name() == name)
            return attribute.value();
    return {};
}

// Starts on the cell's opening element and leaves the reader on its closing one, which the row
// loop in readOds() relies on.
QString odsCellText(QXmlStreamReader& xml) {
    QString text;
    int paragraphs = 0;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isEndElement() && (xml.name() == u"table-cell" || xml.name() == u"covered-table-cell"))
            break;
        // Each paragraph after the first starts a new line in the text.
        if (xml.isStartElement() && xml.name() == u"p" && paragraphs++ > 0)
            text += '\n';
        else if (xml.isStartElement() && xml.name() == u"s")
            text += QString(std::max(1, odsAttribute(xml.attributes(), u"c").toInt()), ' ');
        else if (xml.isCharacters())
            text += xml.text();
    }
    return text;
}

TableFile readOds(const QString& path) {
    ZipArchive zip(path);
    QXmlStreamReader xml(zip.part("content.xml"));
    RowCollector collector;
    int tables = 0;
    while (!xml.atEnd()) {
        xml.readNext();
        // Only the first table is read; the start of a second one ends the loop.
        if (xml.isStartElement() && xml.name() == u"table" && ++tables > 1)
            break;
        if (xml.isStartElement() && xml.name() == u"table-row") {
            const qint64 rowRepeat =
                std::max(1, odsAttribute(xml.attributes(), u"number-rows-repeated").toInt());
            while (!xml.atEnd()) {
                xml.readNext();
                if (xml.isEndElement() && xml.name() == u"table-row")
                    break;
                if (xml.isStartElement() &&
                    (xml.name() == u"table-cell" || xml.name() == u"covered-table-cell")) {
                    // Kept in a variable because "type" is a view into it and is still needed
                    // after the reader has moved on.
                    const auto attributes = xml.attributes();
                    const qint64 repeat =
                        std::max(1, odsAttribute(attributes, u"number-columns-repeated").toInt());
                    const QStringView type = odsAttribute(attributes, u"value-type");
                    const QString value = odsAttribute(attributes, u"value").toString();
                    // The first ten characters are the date; a time after it, as in
                    // "2024-01-01T08:00:00", is cut off.
                    const QString date = odsAttribute(attributes, u"date-value").left(10).toString();
                    // Called even when its text is replaced below, because it moves the reader
                    // past the cell's content.
                    QString text = odsCellText(xml);
                    if (type == u"float" || type == u"percentage" || type == u"currency")
                        text = numberText(value);
                    else if (type == u"date")
                        text = date;
                    collector.addCell(text, repeat);
                }
            }
            collector.endRow(rowRepeat);
        }
    }
    // A document without a table is refused here as well as broken XML.
    if (xml.hasError() || tables == 0)
        refuseDamaged();
    return collector.take();
}

}  // namespace

TableFile TableFileReader::readCsv(const QByteArray& bytes) {
    // Text in the two encodings tried here has no zero bytes; one points to a binary file or to
    // UTF-16.
    if (bytes.contains('\0'))
        refuseDamaged();
    const QString text = decodeText(bytes);
    const QChar separator = guessSeparator(text);
    RowCollector collector;
    QString cell;
    bool quoted = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (quoted) {
            // A doubled quote inside quotes stands for one quote and does not end the quoted part.
            // Separators and line ends in there belong to the cell.
            if (c == '"' && i + 1 < text.size() && text[i + 1] == '"')
                cell += text[++i];
            else if (c == '"')
                quoted = false;
            else
                cell += c;
        } else if (c == '"') {
            quoted = true;
        } else if (c == separator) {
            collector.addCell(cell);
            cell.clear();
        } else if (c == '\n' || c == '\r') {
            // Takes "\r\n" as one line end; otherwise each line would be followed by an empty row.
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
            collector.addCell(cell);
            cell.clear();
            collector.endRow();
        } else {
            cell += c;
        }
    }
    // Closes a last line without a line end. If the file does end in one, this adds an empty cell
    // and an empty row, which the collector drops.
    collector.addCell(cell);
    collector.endRow();
    return collector.take();
}

TableFile TableFileReader::read(const QString& path) {
    // Opened for every kind of file, so that one that cannot be read gets its own message and is
    // not called damaged by the zip reader.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        refuse(QStringLiteral("Die Datei „%1“ kann nicht geöffnet werden.").arg(QFileInfo(path).fileName()));
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == u"csv") {
        // Checked before the whole file is read into memory.
        if (file.size() > kMaxPartBytes)
            refuseTooLong();
        return readCsv(file.readAll());
    }
    // The zip reader opens the file itself by its path.
    file.close();
    if (suffix == u"xlsx")
        return readXlsx(path);
    if (suffix == u"ods")
        return readOds(path);
    refuse(QStringLiteral("Die Datei „%1“ ist keine Tabelle; eingelesen werden .xlsx, .ods und .csv.")
               .arg(QFileInfo(path).fileName()));
}
