/*
 * Checks the exports of the report templates by letting LibreOffice open them. The test prepares
 * each template, notes its page count, margins, numbers and umlaut texts, and writes it in four
 * formats; soffice then turns the whole batch into PDF and the spreadsheets into CSV. The PDFs are
 * measured with pageCount() and pdfWords(), the CSVs taken apart by csvFields(), and both are held
 * against what was noted. The two sides meet by file name alone, template plus format, so the
 * names must be built alike in both loops.
 */
#include "ReportTestSupport.h"
#include "data/u_dm.h"
#include "platform/report/ReportEngine.h"
#include "platform/report/TableExport.h"

#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QUrl>
#include <QXmlStreamReader>

namespace {

// ok stays false when the program couldn't be started, and both texts are then empty.
struct OfficeRun {
    bool ok = false;
    QString out, err;
};

// LibreOffice without a window, with a profile of the test's own.
OfficeRun soffice(const QString& profile, const QStringList& arguments) {
    QProcess process;
    process.start(
        QStringLiteral("soffice"),
        QStringList{QStringLiteral("-env:UserInstallation=") + QUrl::fromLocalFile(profile).toString(),
                    QStringLiteral("--headless"), QStringLiteral("--norestore")} +
            arguments);
    OfficeRun run;
    if (!process.waitForStarted(30000))
        return run;
    // The wait is this long because one call converts the whole batch of files.
    process.waitForFinished(20 * 60 * 1000);
    // Both are needed: after a crash the exit code means nothing.
    run.ok = process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    // Debian's LibreOffice without its Java parts says so on every start; that is not about our files.
    run.err =
        QString::fromUtf8(process.readAllStandardError())
            .remove(QStringLiteral("Warning: failed to launch javaldx - java may not function correctly\n"));
    return run;
}

// The words of a PDF with their boxes in points, as poppler finds them, and its pages' sizes.
struct Word {
    // Counts from 0, as an index into PdfWords::pages.
    int page;
    QRectF box;
    QString text;
};
struct PdfWords {
    std::vector<QSizeF> pages;
    std::vector<Word> words;
};

// Reads the XML that pdftotext writes with -bbox. A page's element opens before the words in it,
// so the last page added is the one a word belongs to. An attribute that is missing counts as 0.
PdfWords pdfWords(const QString& file) {
    PdfWords pdf;
    QXmlStreamReader xml(
        runTool(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), file, QStringLiteral("-")}));
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        const auto a = xml.attributes();
        const auto number = [&a](const char* name) { return a.value(QLatin1String(name)).toDouble(); };
        if (xml.name() == QLatin1String("page"))
            pdf.pages.emplace_back(number("width"), number("height"));
        else if (xml.name() == QLatin1String("word"))
            pdf.words.push_back(
                {int(pdf.pages.size()) - 1,
                 QRectF(QPointF(number("xMin"), number("yMin")), QPointF(number("xMax"), number("yMax"))),
                 xml.readElementText()});
    }
    return pdf;
}

// The fields of a CSV file that quotes every text: each with whether it came quoted.
struct Field {
    QString text;
    bool quoted = false;
};

// Walks through the text once, character by character, and returns the fields of all lines in one
// list, without row or column. A field that is empty and unquoted is dropped, while a quoted empty
// one is kept. So the line "a ""b""",12,,"" gives three fields: a "b" quoted, 12 unquoted and an
// empty quoted one.
std::vector<Field> csvFields(const QString& csv) {
    std::vector<Field> fields;
    Field field;
    bool inQuotes = false, started = false;
    for (qsizetype i = 0; i < csv.size(); ++i) {
        const QChar c = csv[i];
        if (inQuotes) {
            // Two quotes in a row inside a quoted field stand for one; the index skips the second,
            // which would otherwise end the field.
            if (c == QLatin1Char('"') && i + 1 < csv.size() && csv[i + 1] == QLatin1Char('"'))
                field.text += csv[++i];
            else if (c == QLatin1Char('"'))
                inQuotes = false;
            else
                field.text += c;
        } else if (c == QLatin1Char('"')) {
            // Sets started too, so that a field of nothing but its two quotes still counts.
            inQuotes = field.quoted = started = true;
        } else if (c == QLatin1Char(',') || c == QLatin1Char('\n')) {
            if (started)
                fields.push_back(field);
            field = Field();
            started = false;
        } else if (c != QLatin1Char('\r')) {
            field.text += c;
            started = true;
        }
    }
    // The last field has no separator after it if the file doesn't end with a line break.
    if (started)
        fields.push_back(field);
    return fields;
}

// Without a "Pages:" line in the output the capture is empty and the result 0.
int pageCount(const QString& pdf) {
    static const QRegularExpression pages(QStringLiteral("Pages:\\s+(\\d+)"));
    return pages.match(pdfInfo(pdf)).captured(1).toInt();
}

class OfficeTest : public ReportTest {};

// Every shipped template, exported to each text and spreadsheet format from a realistic event
// (clubs whose names wrap, umlauts, ties, fees), is converted by LibreOffice without a warning. The
// spreadsheets' numbers arrive as numbers and their texts whole; each printout has about as many
// pages as the report's own PDF, and nothing lies beyond the report's margins.
TEST_F(OfficeTest, EveryExportPrintsInLibreOfficeAsTheReportDoes) {
    // Must come before the reports are prepared, as they read the clubs from the database; a third
    // of the ids get a name long enough to wrap.
    dm().Db.exec(
        QStringLiteral("update Verein set Bezeichnung='Trachtenverein Almrausch Flintsbach am Inn e.V.' "
                       "where id % 3 = 0"));
    ReportEngine engine(dm().Db, path());
    // KW_REPORT_OUTPUT keeps the files there, to look at them.
    const QString keep = qEnvironmentVariable("KW_REPORT_OUTPUT");
    const QDir out(keep.isEmpty() ? path() : keep);
    for (const char* folder : {"in", "pdf", "csv"}) QDir().mkpath(out.filePath(QString::fromLatin1(folder)));
    // What the report itself holds, noted while it is prepared, because the engine moves on to the
    // next template before anything is converted.
    struct Export {
        QString name;
        int pages;
        QMarginsF margins;
        qsizetype numbers = 0;
        QStringList texts;  // with umlauts
    };
    std::vector<Export> exports;
    QStringList files, spreadsheets;
    for (const TemplateCase& c : kTemplates) {
        engine.loadFromFile(templatePath(QString::fromUtf8(c.file)));
        const QVariantMap variables = c.variables(event);
        for (auto it = variables.begin(); it != variables.end(); ++it)
            engine.setVariable(it.key(), it.value());
        ASSERT_TRUE(engine.prepareReport()) << c.file;
        const PreparedReport& report = engine.prepared();
        const QString base = QString::fromUtf8(c.file).remove(QStringLiteral(".fr3"));
        // The margins of the first page stand for the whole report.
        Export e{base, int(report.pages.size()), report.pages.front().margins, 0, {}};
        for (const TableRow& row : report.table)
            for (const TableCell& cell : row.cells) {
                // Adds 1 for a cell that carries a number. Other cells are noted only if they
                // contain an umlaut or ß, the letters that a wrong encoding would spoil.
                e.numbers += cell.number.isValid();
                if (!cell.number.isValid() &&
                    cell.text.contains(QRegularExpression(QStringLiteral("[äöüÄÖÜß]"))))
                    e.texts << cell.text;
            }
        if (!keep.isEmpty()) {
            QDir().mkpath(out.filePath(QStringLiteral("ours")));
            engine.pdfExport().fileName = out.filePath(QStringLiteral("ours/%1.pdf").arg(base));
            engine.exportPdf();
        }
        for (const char* format : {"xlsx", "ods", "odt", "rtf"}) {
            const QString file =
                out.filePath(QStringLiteral("in/%1_%2.%2").arg(base, QString::fromLatin1(format)));
            files << file;
            // The string_view makes this a comparison of the characters; two const char pointers
            // would be compared by address.
            if (format == std::string_view("xlsx"))
                TableExport::writeXlsx(report, file, QStringLiteral("Liste"));
            else if (format == std::string_view("ods"))
                TableExport::writeOds(report, file, QStringLiteral("Liste"));
            else if (format == std::string_view("odt"))
                TableExport::writeOdt(report, file, base);
            else
                TableExport::writeRtf(report, file, base);
            // The last letter tells the formats apart: xlsx ends in x and ods in s, odt and rtf in
            // neither.
            if (file.endsWith(QLatin1String("s")) || file.endsWith(QLatin1String("x")))
                spreadsheets << file;
        }
        exports.push_back(e);
    }

    // Lies in the test's own folder even when the exports are kept elsewhere, and serves both
    // runs.
    const QString profile = path(QStringLiteral("office-profile"));
    const OfficeRun pdf =
        soffice(profile, QStringList{QStringLiteral("--convert-to"), QStringLiteral("pdf"),
                                     QStringLiteral("--outdir"), out.filePath(QStringLiteral("pdf"))} +
                             files);
    ASSERT_TRUE(pdf.ok) << "soffice is missing or failed: " << pdf.err.toStdString();
    // The one expected warning has been removed by soffice(), so anything left here is about the
    // files.
    EXPECT_EQ(pdf.err, QString());
    // Every text quoted, numbers as they are stored rather than as shown, UTF-8.
    const OfficeRun csv =
        soffice(profile, QStringList{QStringLiteral("--convert-to"),
                                     QStringLiteral("csv:Text - txt - csv (StarCalc):44,34,76,1,,0,true,"
                                                    "true,false"),
                                     QStringLiteral("--outdir"), out.filePath(QStringLiteral("csv"))} +
                             spreadsheets);
    ASSERT_TRUE(csv.ok) << csv.err.toStdString();
    EXPECT_EQ(csv.err, QString());

    // Margins are in millimetres and word boxes in points, 72 to the inch of 25.4 mm: a margin of
    // 10 mm is about 28.3 points. The tolerance, in points, widens the allowed area on all four
    // sides.
    constexpr double kPointsPerMm = 72 / 25.4, kTolerance = 1.5;
    for (const Export& e : exports)
        for (const char* format : {"xlsx", "ods", "odt", "rtf"}) {
            const QString name = QStringLiteral("%1_%2").arg(e.name, QString::fromLatin1(format));
            SCOPED_TRACE(name.toStdString());
            const QString converted = out.filePath(QStringLiteral("pdf/%1.pdf").arg(name));
            const int pages = pageCount(converted);
            // One page more or less is accepted, since LibreOffice breaks lines and pages by its
            // own measure.
            EXPECT_LE(std::abs(pages - e.pages), 1) << pages << " pages, the report has " << e.pages;
            const PdfWords words = pdfWords(converted);
            for (const Word& word : words.words) {
                const QSizeF page = words.pages.at(size_t(word.page));
                const QRectF area = QRectF(QPointF(0, 0), page)
                                        .marginsRemoved(e.margins * kPointsPerMm)
                                        .adjusted(-kTolerance, -kTolerance, kTolerance, kTolerance);
                EXPECT_TRUE(area.contains(word.box))
                    << "beyond the margins on page " << word.page + 1 << ": " << word.text.toStdString();
            }
            // The two text formats were not converted to CSV; for them the pages and margins are
            // the whole check.
            if (format != std::string_view("xlsx") && format != std::string_view("ods"))
                continue;
            QFile file(out.filePath(QStringLiteral("csv/%1.csv").arg(name)));
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            const std::vector<Field> fields = csvFields(QString::fromUtf8(file.readAll()));
            qsizetype numbers = 0;
            // The quoted texts are gathered in one string, with a line feed after each so that the
            // end of one and the start of the next can't be taken for a match.
            QString texts;
            for (const Field& field : fields) {
                if (field.quoted) {
                    texts += field.text + QLatin1Char('\n');
                    continue;
                }
                bool isNumber = false;
                // Reads with a decimal point whatever the locale. A number that LibreOffice had
                // taken for text would come quoted and be missing from the count below.
                field.text.toDouble(&isNumber);
                EXPECT_TRUE(isNumber || field.text.isEmpty()) << "unquoted text " << field.text.toStdString();
                numbers += isNumber;
            }
            EXPECT_EQ(numbers, e.numbers);
            for (const QString& text : e.texts) EXPECT_TRUE(texts.contains(text)) << text.toStdString();
        }
}

}  // namespace
