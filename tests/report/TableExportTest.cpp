/*
 * Exports prepared reports through TableExport and checks the written xlsx, ods, odt and rtf files
 * by reading them back. Most tests fill a template with run() and hand the PreparedReport it
 * returns to one or more writers; two make their own input, one as a table built by hand, one as a
 * template written on the spot. The zipped formats are opened with the external unzip program and
 * then parsed into rows by readWorkbook() and readSpreadsheet() or searched as raw XML, while RTF
 * is read as bytes. Reports of one test share an engine, so each is exported before the next
 * run().
 */
#include "ReportTestSupport.h"
#include "data/u_dm.h"
#include "platform/report/ReportEngine.h"
#include "platform/report/TableExport.h"

#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <QXmlStreamReader>

namespace {

// Prints one archive member to standard output. A missing member makes unzip fail and gives a null
// string, so the XML readers below find no elements. The bytes are decoded as UTF-8, so of a
// binary member only the ASCII parts can be compared.
QString unzip(const QString& file, const QString& member) {
    return runTool(QStringLiteral("unzip"), {QStringLiteral("-p"), file, member});
}

// The cells of the first sheet of a workbook, read back from its XML, row by row: a number as
// "value|format code", a text as itself, bold cells marked with a leading "*".
std::vector<QStringList> readWorkbook(const QString& file) {
    // Text cells refer to this list by index. Each t element adds one entry, which matches the
    // index as long as a shared string is a single run of text.
    QStringList strings;
    QXmlStreamReader shared(unzip(file, QStringLiteral("xl/sharedStrings.xml")));
    while (!shared.atEnd())
        if (shared.readNext() == QXmlStreamReader::StartElement && shared.name() == QLatin1String("t"))
            strings << shared.readElementText();
    // Cell styles: their number format and whether they are bold.
    QMap<int, QString> codes{{0, QStringLiteral("General")}, {1, QStringLiteral("0")}};
    // A cell's s attribute indexes both of these lists, and the fontId found there indexes
    // boldFont. The number formats 0 and 1 are preset above because they are built in and a
    // workbook need not declare them.
    QList<int> fontOfStyle, formatOfStyle;
    QList<bool> boldFont;
    QXmlStreamReader styles(unzip(file, QStringLiteral("xl/styles.xml")));
    // The same element names occur in several lists: xf under cellStyleXfs as well as cellXfs,
    // font outside fonts too. Cells count only the entries of cellXfs, so the reader remembers the
    // list it is in; taking in the others would shift the indexes.
    QString section;
    while (!styles.atEnd()) {
        if (styles.readNext() != QXmlStreamReader::StartElement)
            continue;
        const auto a = styles.attributes();
        if (styles.name() == QLatin1String("numFmt"))
            codes[a.value(QStringLiteral("numFmtId")).toInt()] =
                a.value(QStringLiteral("formatCode")).toString();
        else if (styles.name() == QLatin1String("fonts") || styles.name() == QLatin1String("cellXfs") ||
                 styles.name() == QLatin1String("cellStyleXfs"))
            section = styles.name().toString();
        else if (styles.name() == QLatin1String("font") && section == QLatin1String("fonts"))
            boldFont << false;
        else if (styles.name() == QLatin1String("b") && section == QLatin1String("fonts"))
            boldFont.last() = true;
        else if (styles.name() == QLatin1String("xf") && section == QLatin1String("cellXfs")) {
            fontOfStyle << a.value(QStringLiteral("fontId")).toInt();
            formatOfStyle << a.value(QStringLiteral("numFmtId")).toInt();
        }
    }
    // Only cells with a value are added, and their column letters are not read. A gap in a row
    // therefore closes up, and an index into a row counts filled cells, not sheet columns.
    std::vector<QStringList> rows;
    QXmlStreamReader sheet(unzip(file, QStringLiteral("xl/worksheets/sheet1.xml")));
    // Both are set at the c element and used at the v element inside it. A cell without t has an
    // empty type and is read as a number; one without s takes style 0.
    QString type;
    int style = 0;
    while (!sheet.atEnd()) {
        if (sheet.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (sheet.name() == QLatin1String("row")) {
            rows.emplace_back();
        } else if (sheet.name() == QLatin1String("c")) {
            type = sheet.attributes().value(QStringLiteral("t")).toString();
            style = sheet.attributes().value(QStringLiteral("s")).toInt();
        } else if (sheet.name() == QLatin1String("v")) {
            const QString value = sheet.readElementText();
            // Indexes outside the lists fall back to "not bold" and an empty format code. A v of
            // 51.5 whose style has the code 0.0 becomes "51.5|0.0"; with t="s" and a v of 3 the
            // cell becomes the fourth shared string, without a code.
            const QString bold = boldFont.value(fontOfStyle.value(style)) ? QStringLiteral("*") : QString();
            rows.back() << bold + (type == QLatin1String("s")
                                       ? strings.value(value.toInt())
                                       : value + QLatin1Char('|') + codes.value(formatOfStyle.value(style)));
        }
    }
    return rows;
}

// The cells of an OpenDocument spreadsheet's rows, and the width of each of its columns in cm
// (0 for a column without one).
struct Sheet {
    std::vector<QStringList> rows;
    std::vector<double> widths;
};

Sheet readSpreadsheet(const QString& file) {
    // Filled from the automatic styles, which stand before the table in content.xml, so the widths
    // are known when the columns are read.
    QMap<QString, double> columnStyles;
    Sheet sheet;
    QXmlStreamReader xml(unzip(file, QStringLiteral("content.xml")));
    QString style;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        const auto a = xml.attributes();
        // One column or cell element can stand for several neighbours. Without the attribute
        // toInt() gives 0, which is raised to 1. Repeats are written out below, so that an index
        // into a row also fits the widths.
        const int repeated = std::max(1, a.value(QStringLiteral("table:number-columns-repeated")).toInt());
        if (xml.qualifiedName() == QLatin1String("style:style")) {
            // The width sits in a child element of the style, so the name is kept until the reader
            // gets there.
            style = a.value(QStringLiteral("style:name")).toString();
        } else if (xml.qualifiedName() == QLatin1String("style:table-column-properties")) {
            // "4.50cm" is stored as 4.5. A width in another unit is not stored, and its columns
            // read as 0.
            const QString width = a.value(QStringLiteral("style:column-width")).toString();
            if (width.endsWith(QLatin1String("cm")))
                columnStyles[style] = width.chopped(2).toDouble();
        } else if (xml.qualifiedName() == QLatin1String("table:table-column")) {
            const double width = columnStyles.value(a.value(QStringLiteral("table:style-name")).toString());
            sheet.widths.insert(sheet.widths.end(), repeated, width);
        } else if (xml.qualifiedName() == QLatin1String("table:table-row")) {
            sheet.rows.emplace_back();
        } else if (xml.qualifiedName() == QLatin1String("table:table-cell")) {
            // The text lies in paragraphs inside the cell, so child elements must be included. An
            // empty cell still adds an empty string, which keeps the later cells in their columns.
            const QString text = xml.readElementText(QXmlStreamReader::IncludeChildElements);
            for (int i = 0; i < repeated; ++i) sheet.rows.back() << text;
        }
    }
    return sheet;
}

// Whether every brace of the RTF text closes, escaped ones aside.
bool bracesBalance(const QByteArray& rtf) {
    // The order counts as well as the number: "}{" has one brace of each kind but takes the depth
    // to -1 at once and fails.
    int depth = 0;
    for (qsizetype i = 0; i < rtf.size(); ++i) {
        // A backslash skips the next byte, so \{ and \} are not counted. After an escaped
        // backslash a brace counts again, and a control word such as \par merely loses its first
        // letter.
        if (rtf[i] == '\\')
            ++i;
        else if (rtf[i] == '{')
            ++depth;
        else if (rtf[i] == '}' && --depth < 0)
            return false;
    }
    return depth == 0;
}

// A file that cannot be opened gives an empty array. bracesBalance() accepts that, so the tests
// look for expected content as well.
QByteArray readAll(const QString& fileName) {
    QFile file(fileName);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class TableExportTest : public ReportTest {
  protected:
    // Loads a template copied by SetUp(), sets its variables and prepares it. A failed preparation
    // is recorded with EXPECT and the test goes on, since ASSERT cannot be used in a function that
    // returns a value. The reference belongs to the engine, so callers finish with one report
    // before they run the next.
    const PreparedReport& run(const QString& file, const QVariantMap& variables) {
        // Created on first use because the data module is started only in SetUp(), after the
        // fixture has been constructed.
        if (!engine)
            engine = std::make_unique<ReportEngine>(dm().Db, path());
        engine->loadFromFile(templatePath(file));
        for (auto it = variables.begin(); it != variables.end(); ++it)
            engine->setVariable(it.key(), it.value());
        EXPECT_TRUE(engine->prepareReport()) << engine->lastError().toStdString();
        return engine->prepared();
    }
    std::unique_ptr<ReportEngine> engine;
};

// The numbers of a list stay numbers, shown as on paper and stored as shown: places with their
// point, scores with one decimal, fees in euros, struck marks in brackets, totals too. The tie-break
// column is the text of the results of each repetition ("25,9 / 26,1"), as printed.
TEST_F(TableExportTest, WorkbookKeepsNumbersWithTheirFormats) {
    const QString xlsx = path(QStringLiteral("Ergebnis.xlsx"));
    TableExport::writeXlsx(
        run(QStringLiteral("ErgebnisGruppe.fr3"), {{QStringLiteral("Gruppe_id"), event.groupId}}), xlsx,
        QStringLiteral("Ergebnis"));
    std::vector<QStringList> rows = readWorkbook(xlsx);
    // The page header (event, subtitle, date), title, group, group line, column titles, ten records,
    // and the page footer's note and print time without its page count.
    ASSERT_EQ(rows.size(), 19u);
    EXPECT_EQ(rows[0], QStringList{QStringLiteral("*61. Gaupreisplatteln")});
    EXPECT_EQ(rows[3], QStringList{QStringLiteral("*Ergebnisliste")});
    EXPECT_EQ(rows[6].first(), QStringLiteral("*Platz"));
    // Numbers are stored with a decimal point, and their format code decides how they are shown: 1
    // with 0"." appears as "1.". The last value keeps its comma and has no code because it is
    // text.
    EXPECT_EQ(rows[7],
              (QStringList{QStringLiteral("1|0\".\""), QStringLiteral("2|0"),
                           QStringLiteral("Michael Bichler"), QStringLiteral("GTEV Werdenfelser Garmisch"),
                           QStringLiteral("51.5|0.0"), QStringLiteral("84.3|0.0"), QStringLiteral("25,9")}));
    EXPECT_EQ(rows[16].value(2), QStringLiteral("Georg Wagner"));
    EXPECT_TRUE(rows[17].value(0).startsWith(QStringLiteral("*„Alle“: Summe aller Wertungen")));
    EXPECT_TRUE(rows[18].value(0).startsWith(QStringLiteral("*Gedruckt am ")));

    TableExport::writeXlsx(
        run(QStringLiteral("Beiträge_Verein.fr3"), {{QStringLiteral("Veranstaltung_id"), event.eventId},
                                                    {QStringLiteral("Verein_id"), event.clubId}}),
        xlsx, QStringLiteral("Beiträge"));
    rows = readWorkbook(xlsx);
    // Finds a row by its first cell, including the "*" of bold text. Without a match it returns an
    // empty list, whose value(1) is an empty string, so the expectation fails without reading out
    // of range.
    const auto row = [&rows](const QString& first) {
        for (const QStringList& r : rows)
            if (r.value(0) == first)
                return r;
        return QStringList();
    };
    EXPECT_EQ(row(QStringLiteral("*Grundbeitrag")).value(1), QStringLiteral("*25|#,##0.00\" €\""));
    // Only the format of the total is checked here, not the amount.
    EXPECT_TRUE(row(QStringLiteral("*Gesamtbetrag")).value(1).endsWith(QStringLiteral("|#,##0.00\" €\"")));

    TableExport::writeXlsx(run(QStringLiteral("RichterWertungenAlleGruppen.fr3"),
                               {{QStringLiteral("Veranstaltung_id"), event.eventId}}),
                           xlsx, QStringLiteral("Wertungen"));
    rows = readWorkbook(xlsx);
    const QStringList marks = rows[10];  // the first participant's first round
    // The format code alone tells struck marks from counted ones: the stored value has no
    // brackets, they come from the quoted parts of the code.
    EXPECT_EQ(marks.filter(QStringLiteral("|\"(\"0.0\")\"")).size(), 2)
        << marks.join(QLatin1Char(' ')).toStdString();
    // The decimal is optional because a whole mark is stored without one: "26|0.0" matches just as
    // "25.5|0.0" does. A struck mark does not match, since its code begins with a quoted bracket.
    EXPECT_EQ(marks.filter(QRegularExpression(QStringLiteral("^\\d+(\\.\\d)?\\|0\\.0$"))).size(), 4)
        << "three counted marks and the score";
}

// The same list as an OpenDocument spreadsheet, and as text documents: the column titles head
// each table, the emblem comes along as a PNG picture.
TEST_F(TableExportTest, OpenDocumentAndRtfCarryNumbersTitlesAndPictures) {
    // One prepared report serves all three writers, so the formats are compared on the same data.
    const PreparedReport& report =
        run(QStringLiteral("ErgebnisGruppe.fr3"), {{QStringLiteral("Gruppe_id"), event.groupId}});
    const QString ods = path(QStringLiteral("Ergebnis.ods"));
    TableExport::writeOds(report, ods, QStringLiteral("Ergebnis"));
    // The whole member must equal the media type; even a line break at its end would fail.
    EXPECT_EQ(unzip(ods, QStringLiteral("mimetype")),
              QStringLiteral("application/vnd.oasis.opendocument.spreadsheet"));
    const QString sheet = unzip(ods, QStringLiteral("content.xml"));
    // The stored value has a decimal point whatever the displayed text looks like.
    EXPECT_TRUE(sheet.contains(QLatin1String("office:value-type=\"float\" office:value=\"51.5\"")));
    EXPECT_TRUE(
        sheet.contains(QLatin1String("<number:number number:decimal-places=\"1\" "
                                     "number:min-decimal-places=\"1\" number:min-integer-digits=\"1\"/>")));
    EXPECT_TRUE(sheet.contains(QLatin1String("<text:p>Michael Bichler</text:p>")));

    const QString odt = path(QStringLiteral("Ergebnis.odt"));
    TableExport::writeOdt(report, odt, QStringLiteral("Ergebnis"));
    const QString text = unzip(odt, QStringLiteral("content.xml"));
    // The match begins at the header rows, so "Platz" has to be the very first cell of the
    // repeated heading.
    EXPECT_TRUE(text.contains(
        QLatin1String("<table:table-header-rows><table:table-row><table:table-cell "
                      "table:style-name=\"Cell\"><text:p text:style-name=\"HeadingCenter\">Platz</text:p>")));
    EXPECT_TRUE(text.contains(QLatin1String("xlink:href=\"Pictures/1.png\"")));
    // A PNG file starts with the byte 0x89 followed by "PNG". That byte is not valid UTF-8 and
    // decodes to one replacement character, so the letters are found at index 1.
    EXPECT_EQ(unzip(odt, QStringLiteral("Pictures/1.png")).mid(1, 3), QStringLiteral("PNG"));
    EXPECT_TRUE(
        unzip(odt, QStringLiteral("META-INF/manifest.xml")).contains(QLatin1String("Pictures/1.png")));
    // The archive is sound for another program's reader.
    EXPECT_FALSE(runTool(QStringLiteral("unzip"), {QStringLiteral("-t"), odt}).isEmpty());

    const QString rtf = path(QStringLiteral("Ergebnis.rtf"));
    TableExport::writeRtf(report, rtf, QStringLiteral("Ergebnis"));
    const QByteArray bytes = readAll(rtf);
    EXPECT_TRUE(bytes.startsWith("{\\rtf1"));
    // The control word \trhdr marks a table row that is repeated at the top of each page.
    EXPECT_TRUE(bytes.contains("\\trhdr"));
    EXPECT_TRUE(bytes.contains("{Michael Bichler}\\cell"));
    EXPECT_TRUE(bytes.contains("{\\pict\\pngblip"));
    EXPECT_TRUE(bracesBalance(bytes));
}

// Every column of the spreadsheet is as wide as its texts: the clubs' names are not cut, the
// places stay narrow.
TEST_F(TableExportTest, SpreadsheetColumnsFitTheirTexts) {
    const QString ods = path(QStringLiteral("Ergebnis.ods"));
    TableExport::writeOds(
        run(QStringLiteral("ErgebnisGruppe.fr3"), {{QStringLiteral("Gruppe_id"), event.groupId}}), ods,
        QStringLiteral("Ergebnis"));
    const Sheet sheet = readSpreadsheet(ods);
    const auto record = std::find_if(sheet.rows.begin(), sheet.rows.end(), [](const QStringList& row) {
        return row.contains(QStringLiteral("Michael Bichler"));
    });
    ASSERT_NE(record, sheet.rows.end());
    // readSpreadsheet() returns the displayed text, so the place is "1." here and not a number
    // with a format code. Both positions are used as indexes into the widths below.
    const qsizetype place = record->indexOf(QStringLiteral("1.")),
                    club = record->indexOf(QStringLiteral("GTEV Werdenfelser Garmisch"));
    ASSERT_GE(place, 0);
    ASSERT_GE(club, 0);
    // The longest row sets the number of columns. Equal counts mean that no column lacks a
    // definition and none is defined beyond the cells.
    size_t columns = 0;
    for (const QStringList& row : sheet.rows) columns = std::max(columns, size_t(row.size()));
    ASSERT_EQ(sheet.widths.size(), columns);
    for (double width : sheet.widths) EXPECT_GT(width, 0);
    // Room for the club's 26 characters at 10 pt, some 1.8 mm each.
    EXPECT_GT(sheet.widths[club], 26 * 0.18);
    EXPECT_LT(sheet.widths[place], sheet.widths[club] / 2);
}

// The text document's tables take the columns' widths from the printed list, from the left margin,
// and align their texts as on paper: names left, places centred, scores right. Its page is the
// report's.
TEST_F(TableExportTest, OdtTablesHaveThePrintedColumns) {
    const QString odt = path(QStringLiteral("Gesamt.odt"));
    TableExport::writeOdt(
        run(QStringLiteral("GesamtErgebnis.fr3"), {{QStringLiteral("Veranstaltung_id"), event.eventId}}), odt,
        QStringLiteral("Gesamtergebnis"));
    const QString content = unzip(odt, QStringLiteral("content.xml"));
    QStringList widths;
    // Captures the width of each numbered column style in millimetres. The matches come in
    // document order, so the joined string checks order and number of the columns too.
    static const QRegularExpression column(QStringLiteral(
        "style:name=\"Column\\d+\" style:family=\"table-column\"><style:table-column-properties "
        "style:column-width=\"([\\d.]+)mm\""));
    for (auto it = column.globalMatch(content); it.hasNext();) widths << it.next().captured(1);
    EXPECT_EQ(widths.join(QLatin1Char(' ')), QStringLiteral("13.00 11.00 45.00 56.00 18.00 16.00 24.00"));
    // The table is as wide as its columns together: 13 + 11 + 45 + 56 + 18 + 16 + 24 = 183. With
    // the left margin of 15 mm that leaves 12 mm of the 210 mm page on the right.
    EXPECT_TRUE(content.contains(QLatin1String("style:width=\"183.00mm\"")));
    EXPECT_TRUE(content.contains(QLatin1String("<text:p text:style-name=\"Text\">Michael Bichler</text:p>")));
    EXPECT_TRUE(content.contains(QLatin1String("<text:p text:style-name=\"TextRight\">51,5</text:p>")));
    EXPECT_TRUE(content.contains(QLatin1String("<text:p text:style-name=\"TextCenter\">1.</text:p>")));
    const QString styles = unzip(odt, QStringLiteral("styles.xml"));
    EXPECT_TRUE(
        styles.contains(QLatin1String("fo:page-width=\"210.00mm\" fo:page-height=\"297.00mm\" "
                                      "style:print-orientation=\"portrait\" fo:margin-left=\"15.00mm\"")));
}

// An RTF document is set on the report's paper and margins; its tables start at the left margin
// and end within the text's width, upright and across.
TEST_F(TableExportTest, RtfTablesFitTheTextWidth) {
    // A twip is 1/1440 inch, so A4 measures 11906 by 16838. Upright, the text width is 11906 - 850
    // - 680 = 10376. Across, it is 297 - 15 - 12 = 270 mm or 15307 twips, one less than the
    // rounded parts would give.
    const struct {
        const char* file;
        QByteArray paper;
        int textWidth;  // twips
    } cases[] = {
        {"ErgebnisGruppe.fr3", "\\paperw11906\\paperh16838\\margl850\\margr680\\margt567\\margb567\\fs19",
         10376},
        {"RichterWertungenAlleGruppen.fr3",
         "\\paperw16838\\paperh11906\\margl850\\margr680\\margt567\\margb567\\landscape", 15307},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const QString rtf = path(QStringLiteral("Liste.rtf"));
        // Both ids are passed to either template, so the loop needs no separate case for each.
        TableExport::writeRtf(
            run(QString::fromUtf8(c.file), {{QStringLiteral("Gruppe_id"), event.groupId},
                                            {QStringLiteral("Veranstaltung_id"), event.eventId}}),
            rtf, QStringLiteral("Liste"));
        const QString bytes = QString::fromLatin1(readAll(rtf));
        EXPECT_TRUE(bytes.contains(QString::fromLatin1(c.paper)));
        // Each \cellx gives the right edge of a cell, so the largest one is the right edge of the
        // widest table. If none is found, 0 remains and the lower bound below fails.
        int right = 0;
        static const QRegularExpression edge(QStringLiteral("\\\\cellx(\\d+)"));
        for (auto it = edge.globalMatch(bytes); it.hasNext();)
            right = std::max(right, it.next().captured(1).toInt());
        EXPECT_LE(right, c.textWidth);
        // 60 twips are about 1 mm. The upright table must therefore end beyond 10316 and at 10376
        // at the latest.
        EXPECT_GT(right, c.textWidth - 60) << "as wide as the printed list";
        EXPECT_TRUE(bytes.contains(QLatin1String("\\trowd\\trgaph60\\trhdr\\trleft0\\cellx")));
    }
}

// A spreadsheet prints on the report's paper, upright or across, one page wide, with its titles on
// every page: a fee statement everything down to its column titles, a list of many groups the
// event's heading.
TEST_F(TableExportTest, SpreadsheetsCarryThePageSetup) {
    const QString xlsx = path(QStringLiteral("Liste.xlsx")), ods = path(QStringLiteral("Liste.ods"));
    // The titles and headerRows of a case state the same number twice: the workbook names a range
    // of rows, while the OpenDocument file wraps the rows themselves, which are counted.
    const struct {
        const char* file;
        const char* orientation;
        const char* titles;  // the rows repeated
        int headerRows;
    } cases[] = {
        {"Beiträge_Verein.fr3", "portrait", "$1:$8", 8},
        {"RichterWertungenAlleGruppen.fr3", "landscape", "$1:$3", 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const PreparedReport& report = run(QString::fromUtf8(c.file), clubVars(event));
        TableExport::writeXlsx(report, xlsx, QStringLiteral("Liste"));
        const QString sheet = unzip(xlsx, QStringLiteral("xl/worksheets/sheet1.xml"));
        EXPECT_TRUE(sheet.contains(QLatin1String("<pageSetUpPr fitToPage=\"1\"/>")));
        // A fitToHeight of 0 leaves the number of pages downwards open, while the width keeps its
        // default of one page. Paper size 9 is A4. The settings only take effect with the
        // fitToPage flag checked above.
        EXPECT_TRUE(
            sheet.contains(QStringLiteral("<pageSetup paperSize=\"9\" fitToHeight=\"0\" orientation=\"%1\"")
                               .arg(QLatin1String(c.orientation))))
            << sheet.toStdString();
        // The range is prefixed with the sheet name given to writeXlsx(), and localSheetId 0 ties
        // it to the first sheet.
        EXPECT_TRUE(unzip(xlsx, QStringLiteral("xl/workbook.xml"))
                        .contains(QStringLiteral("_xlnm.Print_Titles\" localSheetId=\"0\">Liste!%1<")
                                      .arg(QLatin1String(c.titles))));

        TableExport::writeOds(report, ods, QStringLiteral("Liste"));
        EXPECT_TRUE(
            unzip(ods, QStringLiteral("styles.xml"))
                .contains(
                    QStringLiteral("style:print-orientation=\"%1\"").arg(QLatin1String(c.orientation))));
        EXPECT_TRUE(
            unzip(ods, QStringLiteral("styles.xml")).contains(QLatin1String("style:scale-to-X=\"1\"")));
        const QString content = unzip(ods, QStringLiteral("content.xml"));
        // Takes what stands between the first opening tag and its closing tag. Without header rows
        // the result is empty and the count below is 0.
        const QString header = content.section(QStringLiteral("<table:table-header-rows>"), 1)
                                   .section(QStringLiteral("</table:table-header-rows>"), 0, 0);
        EXPECT_EQ(header.count(QStringLiteral("<table:table-row")), c.headerRows);
    }
}

// A list without a tie-break keeps its columns "Alle" and "Rittern" under their own titles, and its
// footnote says what they mean, in both spreadsheets.
TEST_F(TableExportTest, SpreadsheetsKeepColumnTitlesAndFootnote) {
    // Applies to all participants and has to come before run(), which reads the data while
    // preparing the report.
    dm().Db.exec(QStringLiteral("update Teilnehmer set AnzeigeAlle=False, Rittern=NULL"));
    const PreparedReport& report = run(QStringLiteral("GesamtErgebnis_Verein.fr3"), clubVars(event));
    const QString xlsx = path(QStringLiteral("Verein.xlsx"));
    TableExport::writeXlsx(report, xlsx, QStringLiteral("Gesamtergebnis"));
    const std::vector<QStringList> rows = readWorkbook(xlsx);
    const auto titles = std::find_if(rows.begin(), rows.end(), [](const QStringList& row) {
        return row.contains(QStringLiteral("*Wertung"));
    });
    ASSERT_NE(titles, rows.end());
    // Compares everything from "Wertung" to the end of the row, so a further column after
    // "Rittern" or a missing title fails. The stars stand for the bold type of the titles.
    EXPECT_EQ(titles->mid(titles->indexOf(QStringLiteral("*Wertung"))),
              (QStringList{QStringLiteral("*Wertung"), QStringLiteral("*Alle"), QStringLiteral("*Rittern")}));
    // The last row is the print time, so the footnote is the one before it.
    EXPECT_TRUE(rows[rows.size() - 2].value(0).startsWith(QStringLiteral("*„Alle“: Summe aller Wertungen")));

    const QString ods = path(QStringLiteral("Verein.ods"));
    TableExport::writeOds(report, ods, QStringLiteral("Gesamtergebnis"));
    const Sheet sheet = readSpreadsheet(ods);
    EXPECT_TRUE(std::any_of(sheet.rows.begin(), sheet.rows.end(), [](const QStringList& row) {
        // readSpreadsheet() does not mark bold cells, so the titles are searched without a star.
        return row.contains(QStringLiteral("Alle")) && row.contains(QStringLiteral("Rittern"));
    }));
    EXPECT_TRUE(sheet.rows[sheet.rows.size() - 2].value(0).startsWith(QStringLiteral("„Alle“")));
}

// Pictures come along into RTF as PNG, kept in their proportions: 2 cm high as in the page header
// unless that makes them wider than the page's text. The texts and tables around them stay whole.
TEST_F(TableExportTest, RtfEmbedsPicturesAsPng) {
    // 2 cm are 1134 twips. The logo is twice as wide as high, hence 2268; the emblem half as wide,
    // hence 567. The banner would be 40 cm wide at that height, so its width is limited to 17 cm
    // or 9638 twips, and its height follows as 9638 * 100 / 2000 = 482.
    const struct {
        QSize pixels;
        int widthTwips, heightTwips;
    } cases[] = {
        {{40, 20}, 2268, 1134},    // the organiser's logo, 4 × 2 cm
        {{30, 60}, 567, 1134},     // an upright emblem, 1 × 2 cm
        {{2000, 100}, 9638, 482},  // a banner, as wide as the text: 17 cm
    };
    std::vector<QImage> images;
    for (const auto& c : cases) {
        images.emplace_back(c.pixels, QImage::Format_RGB32);
        images.back().fill(QColor(0, 100, 40));
    }
    const auto text = [](double left, const QString& text) {
        TableCell cell;
        cell.left = left;
        cell.text = text;
        return cell;
    };
    PreparedReport report;
    // Rows that start with false are headings and are expected in bold, those with true are
    // records in plain type. The heading with a single text becomes a paragraph, the other three
    // rows become table rows.
    report.table = {
        {false, {text(0, QStringLiteral("Vereinsliste"))}, {images[0]}},
        {false, {text(0, QStringLiteral("Verein")), text(60, QStringLiteral("Ort"))}, {}},
        {true, {text(0, QStringLiteral("GTEV Edelweiß")), text(60, QStringLiteral("Garmisch"))}, {images[1]}},
        {true,
         {text(0, QStringLiteral("D'Werdenfelser")), text(60, QStringLiteral("Farchant"))},
         {images[2]}},
    };
    const QString rtf = path(QStringLiteral("Vereine.rtf"));
    TableExport::writeRtf(report, rtf, QStringLiteral("Vereine"));
    const QByteArray bytes = readAll(rtf);

    // Captures the size in pixels, the size on paper in twips and the picture's bytes, which must
    // be one unbroken run of lower-case hex digits.
    const QRegularExpression pict(QStringLiteral(
        R"(\{\\pict\\pngblip\\picw(\d+)\\pich(\d+)\\picwgoal(\d+)\\pichgoal(\d+)\s*([0-9a-f]+)\})"));
    auto match = pict.globalMatch(QString::fromLatin1(bytes));
    for (const auto& c : cases) {
        // Stops the test when a picture is missing, as next() needs a match. The pictures are
        // expected in the order of their rows.
        ASSERT_TRUE(match.hasNext()) << c.pixels.width();
        const auto m = match.next();
        const QImage png = QImage::fromData(QByteArray::fromHex(m.captured(5).toLatin1()), "PNG");
        ASSERT_FALSE(png.isNull());
        EXPECT_EQ(png.size(), c.pixels);
        EXPECT_EQ(png.pixelColor(0, 0), QColor(0, 100, 40));
        EXPECT_EQ(QSize(m.captured(1).toInt(), m.captured(2).toInt()), c.pixels);
        EXPECT_EQ(m.captured(3).toInt(), c.widthTwips);
        EXPECT_EQ(m.captured(4).toInt(), c.heightTwips);
    }
    // No picture may be written twice or added.
    EXPECT_FALSE(match.hasNext());

    EXPECT_TRUE(bytes.contains("{\\b Vereinsliste}\\par"));
    EXPECT_TRUE(bytes.contains("{\\b Verein}\\cell"));
    // A letter outside ASCII is written as its decimal code, 223 for ß, followed by a "?" for
    // readers that do not know Unicode.
    EXPECT_TRUE(bytes.contains("{GTEV Edelwei\\u223?}\\cell"));
    EXPECT_TRUE(bytes.contains("{Farchant}\\cell"));
    // The control word \trowd does not count here, as its backslash is followed by a "t".
    EXPECT_EQ(bytes.count("\\row"), 3);
    EXPECT_TRUE(bracesBalance(bytes));
}

// A band of pictures alone hands them to the next row, so the text documents keep them where they
// printed; pictures at the very end make a row of their own, which the workbooks leave out.
TEST_F(TableExportTest, PicturesOfABandWithoutTextsAreKept) {
    QImage logo(40, 20, QImage::Format_RGB32);
    logo.fill(QColor(0, 100, 40));
    // The picture lies next to the template in path(), which the engine is given as well, so the
    // template can use the bare file name.
    ASSERT_TRUE(logo.save(path(QStringLiteral("Logo.png"))));
    const QString file = path(QStringLiteral("Bilder.fr3"));
    QFile xml(file);
    ASSERT_TRUE(xml.open(QIODevice::WriteOnly));
    // The query needs no table and always gives two records. Only the MasterData band has a text;
    // the bands before and after it hold nothing but a picture.
    xml.write(R"(<report version="1" title="Bilder">
  <dataset name="T"><sql>select 'Anna' as Name union all select 'Bert'</sql></dataset>
  <page>
    <band kind="ReportTitle" height="22"><picture left="0" top="0" width="40" height="20" file="Logo.png"/></band>
    <band kind="MasterData" height="6" dataSet="T"><text left="0" top="0" width="40" height="6" text="[T.Name]"/></band>
    <band kind="ReportSummary" height="22"><picture left="0" top="0" width="40" height="20" file="Logo.png"/></band>
  </page>
</report>)");
    // Closing writes out buffered data, so the engine reads the complete template.
    xml.close();
    // A local engine is used because run() looks for templates in the Report folder, and this one
    // lies outside it.
    ReportEngine engine(dm().Db, path());
    engine.loadFromFile(file);
    ASSERT_TRUE(engine.prepareReport()) << engine.lastError().toStdString();
    const std::vector<TableRow>& table = engine.prepared().table;
    // The rows are Anna with the title's picture, Bert without one, and a last row that has only
    // the summary's picture because no record follows it.
    ASSERT_EQ(table.size(), 3u);
    EXPECT_EQ(table[0].images.size(), 1u) << "the title's picture goes with the first name";
    EXPECT_TRUE(table[1].images.empty());
    EXPECT_TRUE(table[2].cells.empty());
    EXPECT_EQ(table[2].images.size(), 1u);

    const QString rtf = path(QStringLiteral("Bilder.rtf"));
    TableExport::writeRtf(engine.prepared(), rtf, QStringLiteral("Bilder"));
    const QByteArray bytes = readAll(rtf);
    EXPECT_EQ(bytes.count("\\pngblip"), 2);
    // Two pictures but two table rows: the row without cells brings its picture into the document
    // without adding a table row.
    EXPECT_EQ(bytes.count("\\row"), 2);
    EXPECT_TRUE(bracesBalance(bytes));
    const QString odt = path(QStringLiteral("Bilder.odt"));
    TableExport::writeOdt(engine.prepared(), odt, QStringLiteral("Bilder"));
    EXPECT_EQ(unzip(odt, QStringLiteral("content.xml")).count(QStringLiteral("<draw:image")), 2);
    const QString xlsx = path(QStringLiteral("Bilder.xlsx"));
    TableExport::writeXlsx(engine.prepared(), xlsx, QStringLiteral("Tabelle1"));
    // The row with only a picture is left out, so two rows of one cell each remain.
    EXPECT_EQ(readWorkbook(xlsx),
              (std::vector<QStringList>{{QStringLiteral("Anna")}, {QStringLiteral("Bert")}}));
    const QString ods = path(QStringLiteral("Bilder.ods"));
    TableExport::writeOds(engine.prepared(), ods, QStringLiteral("Tabelle1"));
    EXPECT_EQ(readSpreadsheet(ods).rows.size(), 2u);
}

}  // namespace
