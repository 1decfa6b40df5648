/*
 * Writes small workbooks with SpreadsheetFile and reads them back with a parser of its own, so
 * that writer and check share no code. The Sheet helper unpacks single parts of the xlsx archive
 * with the unzip program. It loads the shared strings first because text cells refer to them by
 * index, then the cells, and last the styles, which cells name by number. The tests then look
 * cells up by reference and check type, value, boldness, format and column width.
 */
#include "platform/desktop/SpreadsheetFile.h"

#include <gtest/gtest.h>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QXmlStreamReader>

namespace {

// With -p the unzip program prints the member to its standard output instead of creating a file.
// If the program or the member is not there the result is empty, which shows up later as a sheet
// without cells, not as an error here.
QString unzipped(const QString& file, const QString& member) {
    QProcess unzip;
    unzip.start(QStringLiteral("unzip"), {QStringLiteral("-p"), file, member});
    unzip.waitForFinished(30000);
    return QString::fromUtf8(unzip.readAllStandardOutput());
}

// The sheet of a workbook as the spreadsheet program reads it back.
struct Sheet {
    struct Cell {
        bool number = false;
        QString value;  // the text, or the number as written
        // Index into the cellXfs list; 0 when the cell names no style.
        int style = 0;
    };
    QMap<QString, Cell> cells;  // by reference, "A1"
    QMap<int, double> widths;   // by 1-based column
    QString sheetName;
    QStringList boldStyles;     // style indexes whose font is bold
    QStringList numberFormats;  // format codes of the number styles

    explicit Sheet(const QString& file) {
        QStringList strings;
        // The position in this list is the index that text cells use. That holds while each shared
        // string has a single "t" element; rich text in several runs would shift the later
        // indexes.
        QXmlStreamReader shared(unzipped(file, QStringLiteral("xl/sharedStrings.xml")));
        while (!shared.atEnd())
            if (shared.readNext() == QXmlStreamReader::StartElement && shared.name() == QLatin1String("t"))
                strings << shared.readElementText();

        QXmlStreamReader sheet(unzipped(file, QStringLiteral("xl/worksheets/sheet1.xml")));
        QString ref;
        // Both are kept across loop turns: the "c" element sets reference, type and style, and the
        // "v" element inside it adds the value and stores the cell. A cell without a value is
        // therefore not in the map, even if the file has an element for it.
        Cell cell;
        while (!sheet.atEnd()) {
            if (sheet.readNext() != QXmlStreamReader::StartElement)
                continue;
            const auto attr = [&sheet](const char* name) {
                return sheet.attributes().value(QLatin1String(name));
            };
            if (sheet.name() == QLatin1String("col")) {
                // Files the width under the first column of the range, so a "col" element that
                // spans several columns sets the width of its first one alone.
                widths[attr("min").toInt()] = attr("width").toDouble();
            } else if (sheet.name() == QLatin1String("c")) {
                ref = attr("r").toString();
                // A cell without a "t" attribute is a number. Any other type is treated as an
                // index into the shared strings.
                cell = Cell{attr("t").isEmpty(), QString(), attr("s").toInt()};
            } else if (sheet.name() == QLatin1String("v")) {
                const QString v = sheet.readElementText();
                cell.value = cell.number ? v : strings.value(v.toInt());
                cells.insert(ref, cell);
            }
        }
        const QString workbook = unzipped(file, QStringLiteral("xl/workbook.xml"));
        sheetName =
            QRegularExpression(QStringLiteral("<sheet name=\"([^\"]+)\"")).match(workbook).captured(1);

        // cellXfs in order: their fontId says bold (font 1 is the bold one here), numFmtId the format.
        const QString styles = unzipped(file, QStringLiteral("xl/styles.xml"));
        QStringList fonts;
        QMap<QString, QString> formats;
        QXmlStreamReader style(styles);
        bool inFonts = false, inXfs = false;
        int xf = 0;
        // One pass is enough because a styles part lists number formats and fonts before cellXfs,
        // so both are complete when the first cell style refers to them.
        while (!style.atEnd()) {
            const auto token = style.readNext();
            const QString name = style.name().toString();
            // Leaving the section matters because "xf" and "font" elements also occur in other
            // parts of the styles, and counting those would shift the indexes.
            if (token == QXmlStreamReader::EndElement &&
                (name == QLatin1String("fonts") || name == QLatin1String("cellXfs")))
                inFonts = inXfs = false;
            if (token != QXmlStreamReader::StartElement)
                continue;
            if (name == QLatin1String("fonts"))
                inFonts = true;
            else if (name == QLatin1String("cellXfs"))
                inXfs = true;
            else if (inFonts && name == QLatin1String("font"))
                fonts << QString();
            else if (inFonts && name == QLatin1String("b"))
                fonts.last() = QStringLiteral("bold");
            else if (name == QLatin1String("numFmt"))
                formats.insert(style.attributes().value(QLatin1String("numFmtId")).toString(),
                               style.attributes().value(QLatin1String("formatCode")).toString());
            else if (inXfs && name == QLatin1String("xf")) {
                const auto a = style.attributes();
                if (fonts.value(a.value(QLatin1String("fontId")).toInt()) == QLatin1String("bold"))
                    boldStyles << QString::number(xf);
                // Adds an entry for each style, empty if its format has no numFmt element, so that
                // the list position stays equal to the style index.
                numberFormats << formats.value(a.value(QLatin1String("numFmtId")).toString());
                ++xf;
            }
        }
    }
    // A reference that is not in the sheet gives a default cell with style 0, so the answer is
    // then about that style.
    bool bold(const QString& ref) const {
        return boldStyles.contains(QString::number(cells.value(ref).style));
    }
    QString format(const QString& ref) const { return numberFormats.value(cells.value(ref).style); }
};

class SpreadsheetFileTest : public ::testing::Test {
  protected:
    QString path(const char* name) const { return dir.filePath(QLatin1String(name)); }
    QTemporaryDir dir;
};

TEST_F(SpreadsheetFileTest, TitlesBoldNumbersTypedTextAsShown) {
    SpreadsheetFile file({{QStringLiteral("Nr")}, {QStringLiteral("Name")}, {QStringLiteral("Wertung")}});
    file.addRow({QStringLiteral("1"), QStringLiteral("Huber Sepp"), 27.45});
    file.addRow({QStringLiteral("2"), QStringLiteral("Würmseer Theresa"), 1234.5});
    // An invalid QVariant stands for a mark that is not there; the sheet must have no cell C4 for
    // it.
    file.addRow({QStringLiteral("3"), QStringLiteral("Ostler Vitus"), QVariant()});
    file.write(path("grid.xlsx"));

    const Sheet sheet(path("grid.xlsx"));
    EXPECT_EQ(sheet.sheetName, QStringLiteral("Tabelle1"));
    for (const char* ref : {"A1", "B1", "C1"}) {
        EXPECT_TRUE(sheet.bold(QLatin1String(ref))) << ref;
        EXPECT_FALSE(sheet.cells[QLatin1String(ref)].number) << ref;
    }
    EXPECT_EQ(sheet.cells["C1"].value, QStringLiteral("Wertung"));
    // The start number was passed as a string and stays text although it looks like a number; the
    // type of the QVariant decides.
    EXPECT_FALSE(sheet.cells["A2"].number);
    EXPECT_EQ(sheet.cells["A2"].value, QStringLiteral("1"));
    EXPECT_EQ(sheet.cells["B3"].value, QStringLiteral("Würmseer Theresa"));
    EXPECT_FALSE(sheet.bold(QStringLiteral("B3")));
    EXPECT_TRUE(sheet.cells["C2"].number);
    EXPECT_EQ(sheet.cells["C2"].value.toDouble(), 27.45);
    EXPECT_EQ(sheet.cells["C3"].value.toDouble(), 1234.5);
    EXPECT_EQ(sheet.format(QStringLiteral("C3")), QString::fromLatin1(SpreadsheetFile::numberFormat()));
    EXPECT_FALSE(sheet.cells.contains(QStringLiteral("C4")));
    // Wide enough for the longest entry, the bold title counted a little wider.
    EXPECT_GE(sheet.widths[2], QStringLiteral("Würmseer Theresa").size());
    EXPECT_LT(sheet.widths[1], sheet.widths[2]);
    // The width follows the number as displayed: "1.234,50 " has 9 characters, while the stored
    // 1234.5 has 6.
    EXPECT_GE(sheet.widths[3], QStringLiteral("1.234,50 ").size());
}

// The columns behind a hidden one keep their letters: the mark stays in column C and does not move
// up to B.
TEST_F(SpreadsheetFileTest, AHiddenColumnLeavesItsSheetColumnEmpty) {
    SpreadsheetFile file(
        {{QStringLiteral("Nr")}, {QStringLiteral("Geheim"), true}, {QStringLiteral("Wertung")}});
    file.addRow({QStringLiteral("7"), QStringLiteral("nicht zeigen"), 8.5});
    file.write(path("hidden.xlsx"));

    const Sheet sheet(path("hidden.xlsx"));
    EXPECT_EQ(sheet.cells["A2"].value, QStringLiteral("7"));
    EXPECT_FALSE(sheet.cells.contains(QStringLiteral("B1")));
    EXPECT_FALSE(sheet.cells.contains(QStringLiteral("B2")));
    EXPECT_EQ(sheet.cells["C1"].value, QStringLiteral("Wertung"));
    EXPECT_EQ(sheet.cells["C2"].value.toDouble(), 8.5);
}

TEST_F(SpreadsheetFileTest, NoRowsGiveTheTitleRowOnly) {
    SpreadsheetFile file({{QStringLiteral("Nr")}, {QStringLiteral("Name")}});
    file.write(path("empty.xlsx"));
    const Sheet sheet(path("empty.xlsx"));
    // QMap returns its keys sorted, so the comparison does not depend on the order of the cells in
    // the file.
    EXPECT_EQ(sheet.cells.keys(), (QStringList{QStringLiteral("A1"), QStringLiteral("B1")}));
}

TEST_F(SpreadsheetFileTest, AFileThatCannotBeWrittenThrows) {
    SpreadsheetFile file({{QStringLiteral("Nr")}});
    // The temporary folder exists but the subfolders do not, and write must report that instead of
    // creating them.
    EXPECT_THROW(file.write(path("kein/Ordner/da.xlsx")), std::runtime_error);
}

}  // namespace
