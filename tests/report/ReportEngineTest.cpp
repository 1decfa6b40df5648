/*
 * Takes report templates through ReportEngine, from the file to prepared pages and on to a PDF,
 * with a database behind them. Each test goes through run(), or loads a template itself, and then
 * looks at prepared(), variables(), lastError() or the written file. The order is load, set
 * variables, prepare, export, because loading drops the variables and PDF settings of the template
 * before. Failures arrive in two ways: loadFromFile() and exportPdf() throw a ReportError, while
 * prepareReport() returns false and leaves its reason in lastError().
 */
#include "ReportTestSupport.h"
#include "data/u_dm.h"
#include "platform/report/ReportEngine.h"
#include "platform/report/ReportError.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

namespace {

class ReportEngineTest : public ReportTest {
  protected:
    // The engine is built after the base set-up and anew for each test, so no template, variable
    // or page carries over from one test to the next.
    void SetUp() override {
        ReportTest::SetUp();
        engine = std::make_unique<ReportEngine>(dm().Db, path());
    }
    // Variables are set after the load, since loading would discard them. With clear false the new
    // sheets are added behind those already prepared. A failed ASSERT_TRUE leaves only this
    // helper, so the calling test still runs on.
    void run(const QString& name, const QVariantMap& variables, bool clear = true) {
        engine->loadFromFile(templatePath(name));
        for (auto it = variables.begin(); it != variables.end(); ++it)
            engine->setVariable(it.key(), it.value());
        ASSERT_TRUE(engine->prepareReport(clear)) << engine->lastError().toStdString();
    }
    QVariantMap eventVars() const { return {{QStringLiteral("Veranstaltung_id"), event.eventId}}; }

    std::unique_ptr<ReportEngine> engine;
};

TEST_F(ReportEngineTest, AMissingTemplateNamesTheFileAndLeavesTheComponentEmpty) {
    run(QStringLiteral("GesamtErgebnis.fr3"), eventVars());
    // Counted before the failing load, to show afterwards that the prepared pages outlive the
    // template they came from.
    const size_t pages = engine->prepared().pages.size();
    const QString missing = templatePath(QStringLiteral("PreisrichterWertungRittern4.fr3"));
    try {
        engine->loadFromFile(missing);
        FAIL() << "loaded a missing file";
    } catch (const ReportError& e) {
        EXPECT_EQ(e.text(),
                  QStringLiteral("Die Datei „%1“ kann nicht geöffnet werden. Das System kann die Datei "
                                 "nicht finden.")
                      .arg(QDir::toNativeSeparators(missing)));
    }
    EXPECT_FALSE(engine->isLoaded());
    EXPECT_TRUE(engine->variables().isEmpty());
    EXPECT_EQ(engine->prepared().pages.size(), pages) << "prepared pages stay until the next preparation";
    // With no template loaded, preparing reports false and does not throw.
    EXPECT_FALSE(engine->prepareReport());
}

TEST_F(ReportEngineTest, LoadingASecondTemplateLeavesNothingOfTheFirst) {
    run(QStringLiteral("PreisrichterWertungEinzeln.fr3"), {{QStringLiteral("Richter_id"), event.judgeId},
                                                           {QStringLiteral("Gruppe_id"), event.groupId},
                                                           {QStringLiteral("Eigene"), 9}});
    engine->pdfExport().keywords = QStringLiteral("Wertungsliste");
    engine->loadFromFile(templatePath(QStringLiteral("Sonderliste.fr3")));
    // Nothing is set after the second load, so the one key left is a variable that Sonderliste.fr3
    // declares itself.
    EXPECT_EQ(engine->variables().keys(), QStringList{QStringLiteral("Veranstaltung_id")});
    EXPECT_FALSE(engine->variable(QStringLiteral("Richter_id")).isValid());
    EXPECT_TRUE(engine->pdfExport().keywords.isEmpty());
    // Unlike a failed load, clear() drops the prepared pages along with the template.
    engine->clear();
    EXPECT_FALSE(engine->isLoaded());
    EXPECT_TRUE(engine->prepared().isEmpty());
}

TEST_F(ReportEngineTest, AppendingKeepsEarlierSheetsAndShiftsTheOutline) {
    const QVariantMap club{{QStringLiteral("Veranstaltung_id"), event.eventId},
                           {QStringLiteral("Verein_id"), event.clubId}};
    run(QStringLiteral("Startliste_Verein.fr3"), club);
    // A copy, because the next run adds to the engine's own report and the sizes from before are
    // needed for comparison.
    const PreparedReport first = engine->prepared();
    run(QStringLiteral("Startliste_Verein.fr3"), club, false);
    const PreparedReport& both = engine->prepared();
    ASSERT_EQ(both.pages.size(), 2 * first.pages.size());
    ASSERT_EQ(both.outline.size(), 2 * first.outline.size());
    // The first entry of the second run sits right behind the entries of the first, and its page
    // number is moved on by the pages already there. If the first run gave 3 pages and its first
    // entry pointed to page 0, this entry must point to page 3.
    EXPECT_EQ(both.outline[first.outline.size()].page, int(first.pages.size()) + first.outline[0].page);
    run(QStringLiteral("Startliste_Verein.fr3"), club);
    EXPECT_EQ(engine->prepared().pages.size(), first.pages.size()) << "clearing replaces";
}

// An empty table hands its id over as NULL: the list comes out empty, with its header.
TEST_F(ReportEngineTest, ANullIdGivesAnEmptyList) {
    run(QStringLiteral("ErgebnisGruppe.fr3"), {{QStringLiteral("Gruppe_id"), QVariant()}});
    ASSERT_EQ(engine->prepared().pages.size(), 1u);
    QStringList texts;
    for (const PagePrimitive& item : engine->prepared().pages[0].items) texts << item.text;
    // QStringList::contains() compares whole strings, so an item that merely includes the word
    // among others would not count.
    EXPECT_TRUE(texts.contains(QStringLiteral("Ergebnisliste")));
    EXPECT_FALSE(texts.contains(QStringLiteral("Platz")));
}

TEST_F(ReportEngineTest, ATemplateThatFailsWhileBuildingKeepsThePagesAndSaysWhy) {
    run(QStringLiteral("Sonderliste.fr3"), eventVars());
    // The XML is well formed and its elements are known, so loading succeeds. The error comes only
    // when the dataset's query runs against a table that does not exist.
    writeFile(QStringLiteral("Report/Kaputt.fr3"),
              "<report><dataset name=\"X\"><sql>select * from Gibtsnicht</sql></dataset>"
              "<page><band kind=\"MasterData\" dataSet=\"X\"/></page></report>");
    engine->loadFromFile(templatePath(QStringLiteral("Kaputt.fr3")));
    EXPECT_FALSE(engine->prepareReport());
    EXPECT_TRUE(engine->lastError().startsWith(QLatin1String("Kaputt.fr3: ")))
        << engine->lastError().toStdString();
    // The server names the table as it folds it.
    EXPECT_TRUE(engine->lastError().contains(QLatin1String("Gibtsnicht"), Qt::CaseInsensitive));
    // The one page is still that of Sonderliste.fr3: a failed preparation does not replace what
    // was there.
    EXPECT_EQ(engine->prepared().pages.size(), 1u);
}

TEST_F(ReportEngineTest, TheAliasNamesTheDatabaseTheTemplateReads) {
    // The alias points into a folder this test never creates. Loading the template still works,
    // preparing fails, and the path in the message shows that the alias was followed.
    writeFile(QStringLiteral("ads.ini"),
              "[Databases]\nKranzlwett=" + path(QStringLiteral("Anderswo/K.add")).toUtf8() + ";D\n");
    engine->loadFromFile(templatePath(QStringLiteral("Sonderliste.fr3")));
    EXPECT_FALSE(engine->prepareReport());
    EXPECT_TRUE(engine->lastError().contains(QLatin1String("Anderswo"))) << engine->lastError().toStdString();
}

TEST(ReportZoom, FollowsThePixelsPerInchWithHalvesToEven) {
    // The values fit ppi / 96 rounded to a whole number, plus 0.5. 120 gives 1.25, rounded to 1,
    // so 1.5. The ties show the rounding to even: 144 gives 1.5, rounded up to 2, and 240 gives
    // 2.5, rounded down to 2, so both end at 2.5.
    const std::pair<double, double> cases[] = {{96, 1.5},  {120, 1.5}, {144, 2.5}, {168, 2.5},
                                               {192, 2.5}, {72, 1.5},  {240, 2.5}, {288, 3.5}};
    for (const auto& [ppi, zoom] : cases) EXPECT_EQ(ReportEngine::zoomForPpi(ppi), zoom) << ppi;
}

// The PDF of the all-club start lists: keywords, PDF 1.7, and an outline entry per club on the
// page where the club's list starts, read back with pdfinfo, pdftotext and qpdf.
TEST_F(ReportEngineTest, PdfCarriesKeywordsAndAnOutlineOfTheClubs) {
    run(QStringLiteral("StartlisteVereine.fr3"), eventVars());
    // A bare file name is taken relative to the engine's folder, which is why the file is looked
    // for under path() below.
    engine->pdfExport().fileName = QStringLiteral("Startlisten.pdf");
    engine->pdfExport().keywords = QStringLiteral("Gesamtergebnis");
    engine->exportPdf();
    const QString pdf = path(QStringLiteral("Startlisten.pdf"));
    const QString info = pdfInfo(pdf);
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Keywords: +Gesamtergebnis\n"))))
        << info.toStdString();
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("PDF version: +1.7"))));
    // The line break closes the pattern, so that 1 page cannot match a count of 12.
    EXPECT_TRUE(info.contains(
        QRegularExpression(QStringLiteral("Pages: +%1\n").arg(engine->prepared().pages.size()))));

    const QJsonArray outlines =
        QJsonDocument::fromJson(runTool(QStringLiteral("qpdf"), {QStringLiteral("--json"),
                                                                 QStringLiteral("--json-key=outlines"), pdf})
                                    .toUtf8())
            .object()
            .value(QStringLiteral("outlines"))
            .toArray();
    ASSERT_EQ(outlines.size(), 11) << "every club with participants";
    // pdftotext ends each page with a form feed, so page 3 is found at index 2. value() gives an
    // empty string for an index outside the list, so an entry without a valid page fails the check
    // below and does not crash.
    const QStringList pages = pdfText(pdf).split(QLatin1Char('\f'));
    QStringList titles;
    for (const QJsonValue& entry : outlines) {
        const QString title = entry[QStringLiteral("title")].toString();
        const int page = entry[QStringLiteral("destpageposfrom1")].toInt();
        titles << title;
        EXPECT_TRUE(pages.value(page - 1).contains(title)) << title.toStdString() << " on page " << page;
    }
    QStringList sorted = titles;
    sorted.sort(Qt::CaseInsensitive);
    EXPECT_EQ(titles, sorted);
    EXPECT_FALSE(titles.contains(QStringLiteral("Trachtenverein Hörnle Bad Kohlgrub"))) << "no participants";
}

TEST_F(ReportEngineTest, PdfExportToAnUnwritablePlaceSaysSo) {
    run(QStringLiteral("Sonderliste.fr3"), eventVars());
    // The folder "fehlt" is never created, so the file cannot be opened for writing. Only the
    // start of the message is compared, as more text may follow it.
    engine->pdfExport().fileName = path(QStringLiteral("fehlt/Liste.pdf"));
    try {
        engine->exportPdf();
        FAIL();
    } catch (const ReportError& e) {
        EXPECT_TRUE(
            e.text().startsWith(QStringLiteral("Die PDF-Datei „%1“ kann nicht geschrieben werden")
                                    .arg(QDir::toNativeSeparators(path(QStringLiteral("fehlt/Liste.pdf"))))))
            << e.text().toStdString();
    }
}

}  // namespace
