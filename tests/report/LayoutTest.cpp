/*
 * Runs small report templates through the engine and checks the prepared pages: which texts stand
 * on which page, in what order and at what position. The tests fill one table, describe the bands
 * as XML and hand them to run(), which adds page header and footer, writes the template to a file
 * and returns the finished pages. The expected numbers follow from the page: 297 mm less two
 * margins, header and footer of 10 mm each leaves 257 mm for the bands.
 */
#include "ReportTestSupport.h"
#include "data/u_dm.h"
#include "platform/report/ReportEngine.h"
#include "platform/report/ReportError.h"
#include "platform/report/ReportModel.h"
#include "platform/sql/ScriptRunner.h"

namespace {

// Rows of a small table, grouped, for checking the band loop on its own.
class LayoutTest : public ProgramFolderTest {
  protected:
    void SetUp() override {
        startDataModule();
        // In the creation script's words, which either engine's table is made from.
        ScriptRunner::run(dm().Db, QStringLiteral("create table Zeile (id AutoInc, Gruppe Integer, "
                                                  "Text Char(200), Betrag Double)"));
    }

    // Betrag is 1.5 times the row's place in its group, so four rows hold 1.5, 3, 4.5 and 6; the
    // expected totals build on this. A second call adds to the groups already there and starts
    // again at "Zeile 1". The text goes into a quoted SQL literal, so it must not contain an
    // apostrophe.
    void addRows(int groups, int perGroup, const QString& text = QStringLiteral("Zeile")) {
        for (int g = 1; g <= groups; ++g)
            for (int i = 1; i <= perGroup; ++i)
                dm().Db.exec(
                    QStringLiteral("insert into Zeile (Gruppe, Text, Betrag) values (%1, '%2 %3', %4)")
                        .arg(g)
                        .arg(text)
                        .arg(i)
                        .arg(i * 1.5));
    }

    // A template whose page holds `bands`, with a page header and a page footer of 10 mm each.
    PreparedReport run(const QString& bands, const QString& dataSets = {},
                       const QString& footer = QStringLiteral("Seite [Page] von [TotalPages]")) {
        // The three parts are put in by a single arg() call, which does not look for place markers
        // inside the inserted text. They become part of the XML as they are, so a comparison such
        // as <> has to be passed in as &lt;&gt;.
        const QString xml =
            QStringLiteral(
                "<report><variable name=\"Gruppe\"/>"
                "<dataset name=\"Z\"><sql>select * from Zeile order by Gruppe, id</sql></dataset>%2"
                "<page marginTop=\"10\" marginBottom=\"10\">"
                "<band kind=\"PageHeader\" height=\"10\"><text width=\"100\" text=\"Kopf\"/></band>%1"
                "<band kind=\"PageFooter\" height=\"10\"><text width=\"100\" text=\"%3\"/></band>"
                "</page></report>")
                .arg(bands, dataSets, footer);
        writeFile(QStringLiteral("t.fr3"), xml.toUtf8());
        ReportEngine engine(dm().Db, path());
        engine.loadFromFile(path(QStringLiteral("t.fr3")));
        // prepareReport() reports a failure by its return value. It is turned into an exception
        // here, so that a test can catch faults from loading and from preparing in the same way.
        if (!engine.prepareReport())
            throw ReportError(engine.lastError());
        return engine.prepared();
    }

    // Keeps the order of the page's items. The tests rely on the page header coming first and the
    // page footer last, so a page with n text rows gives n + 2 entries.
    static QStringList texts(const PreparedPage& page) {
        QStringList list;
        for (const PagePrimitive& item : page.items)
            if (item.kind == PagePrimitive::Text)
                list << item.text;
        return list;
    }
};

TEST_F(LayoutTest, BreaksPagesAboveTheFooterAndCountsThem) {
    addRows(1, 60);
    // 297 - 20 margins - 10 header - 10 footer = 257 mm: 25 rows of 10 mm per page.
    const PreparedReport report =
        run(QStringLiteral("<band kind=\"MasterData\" dataSet=\"Z\" height=\"10\"><text width=\"80\" "
                           "text=\"[Z.Text]\"/></band>"));
    ASSERT_EQ(report.pages.size(), 3u);
    for (size_t p = 0; p < report.pages.size(); ++p) {
        const QStringList list = texts(report.pages[p]);
        EXPECT_EQ(list.first(), QStringLiteral("Kopf"));
        EXPECT_EQ(list.last(), QStringLiteral("Seite %1 von 3").arg(p + 1));
        // Measured from the top of the sheet: 297 less the bottom margin and the footer is 277 mm.
        // The small allowance in the check covers rounding in the added row heights.
        const double footerTop = 297 - 10 - 10;
        for (const PagePrimitive& item : report.pages[p].items) {
            if (item.text.startsWith(QLatin1String("Zeile"))) {
                EXPECT_LE(item.rect.bottom(), footerTop + 1e-9) << item.text.toStdString();
            }
        }
    }
    EXPECT_EQ(texts(report.pages[0]).count(), 25 + 2);
    // Two full pages take 50 of the 60 rows, which leaves 10 for the third.
    EXPECT_EQ(texts(report.pages[2]).count(), 10 + 2);
}

// Page 1 holds rows 1 to 25, whose places add up to 325, and 325 x 1.5 is 487.5. Rows 26 to 30 add
// up to 140, which gives 210. A total that ran on would show 697.5 on page 2.
TEST_F(LayoutTest, PageFooterTotalsStartAgainOnEveryPage) {
    addRows(1, 30);
    const PreparedReport report =
        run(QStringLiteral("<band kind=\"MasterData\" dataSet=\"Z\" height=\"10\"><text width=\"80\" "
                           "text=\"[Z.Text]\"/></band>"),
            {}, QStringLiteral("[COUNT()] Zeilen, Übertrag [FORMAT(SUM(Z.Betrag), '0.0')]"));
    ASSERT_EQ(report.pages.size(), 2u);
    EXPECT_EQ(texts(report.pages[0]).last(), QStringLiteral("25 Zeilen, Übertrag 487,5"));
    EXPECT_EQ(texts(report.pages[1]).last(), QStringLiteral("5 Zeilen, Übertrag 210,0"));
}

TEST_F(LayoutTest, GroupsWithHeadersFootersAndAggregatesByScope) {
    addRows(3, 4);
    const PreparedReport report = run(QStringLiteral(
        "<band kind=\"ReportTitle\" height=\"8\"><text width=\"80\" text=\"Titel\"/></band>"
        "<band kind=\"GroupHeader\" height=\"8\" condition=\"Z.Gruppe\" outline=\"Gruppe [Z.Gruppe]\">"
        "<text width=\"80\" text=\"Gruppe [Z.Gruppe]\"/></band>"
        "<band kind=\"MasterData\" dataSet=\"Z\" height=\"6\" visibleIf=\"Z.Text &lt;&gt; 'Zeile 4'\">"
        "<text width=\"80\" text=\"[Line]: [Z.Text]\"/></band>"
        "<band kind=\"GroupFooter\" height=\"8\"><text width=\"80\" "
        "text=\"Summe [FORMAT(SUM(Z.Betrag), '0.00')] aus [COUNT()]\"/></band>"
        "<band kind=\"ReportSummary\" height=\"8\"><text width=\"80\" text=\"Gesamt [SUM(Z.Betrag)] "
        "höchstens "
        "[MAX(Z.Betrag)] im Mittel [AVG(Z.Betrag)]\" format=\"0.00\"/></band>"));
    ASSERT_EQ(report.pages.size(), 1u);
    const QStringList list = texts(report.pages[0]);
    const QStringList expected{QStringLiteral("Kopf"),
                               QStringLiteral("Titel"),
                               QStringLiteral("Gruppe 1"),
                               QStringLiteral("1: Zeile 1"),
                               QStringLiteral("2: Zeile 2"),
                               QStringLiteral("3: Zeile 3"),
                               QStringLiteral("Summe 9,00 aus 3"),
                               QStringLiteral("Gruppe 2"),
                               QStringLiteral("1: Zeile 1"),
                               QStringLiteral("2: Zeile 2"),
                               QStringLiteral("3: Zeile 3"),
                               QStringLiteral("Summe 9,00 aus 3"),
                               QStringLiteral("Gruppe 3"),
                               QStringLiteral("1: Zeile 1"),
                               QStringLiteral("2: Zeile 2"),
                               QStringLiteral("3: Zeile 3"),
                               QStringLiteral("Summe 9,00 aus 3"),
                               QStringLiteral("Gesamt 27,00 höchstens 4,50 im Mittel 3,00"),
                               QStringLiteral("Seite 1 von 1")};
    EXPECT_EQ(list, expected);
    ASSERT_EQ(report.outline.size(), 3u);
    EXPECT_EQ(report.outline[1].title, QStringLiteral("Gruppe 2"));
}

TEST_F(LayoutTest, RepeatsGroupHeadersAndNestsTheOutline) {
    addRows(2, 30);
    const PreparedReport report = run(QStringLiteral(
        "<band kind=\"GroupHeader\" height=\"10\" condition=\"Z.Gruppe\" startNewPage=\"true\" "
        "repeatOnNewPage=\"true\" outline=\"Gruppe [Z.Gruppe]\"><text width=\"80\" text=\"Gruppe "
        "[Z.Gruppe]\"/></band>"
        "<band kind=\"MasterData\" dataSet=\"Z\" height=\"10\" outline=\"[Z.Text]\"><text width=\"80\" "
        "text=\"[Z.Text]\"/></band>"
        "<band kind=\"GroupFooter\" height=\"10\"><text width=\"80\" text=\"Seitensumme folgt\"/></band>"));
    // Each group: header + 30 rows + footer = 320 mm, so two pages per group, the second starting
    // with the repeated group header.
    ASSERT_EQ(report.pages.size(), 4u);
    // Pages 0 and 1 belong to group 1, pages 2 and 3 to group 2, which p / 2 + 1 works out. Entry
    // 0 of a page is the page header, so entry 1 is the group header, printed or repeated. Four
    // pages in total also mean that startNewPage leaves no empty page before the first group.
    for (int p = 0; p < 4; ++p)
        EXPECT_EQ(texts(report.pages[p]).value(1), QStringLiteral("Gruppe %1").arg(p / 2 + 1)) << p;
    ASSERT_EQ(report.outline.size(), 2u);
    // Outline pages count from 0. Group 2 starts on the third page, and its last row is on the
    // fourth, since 24 rows fit under the group header on the first of its pages.
    EXPECT_EQ(report.outline[1].page, 2);
    ASSERT_EQ(report.outline[1].children.size(), 30u);
    EXPECT_EQ(report.outline[1].children[29].title, QStringLiteral("Zeile 30"));
    EXPECT_EQ(report.outline[1].children[29].page, 3);
    EXPECT_DOUBLE_EQ(report.outline[0].children[0].top, 10 + 10 + 10)
        << "below the header and the group header";
}

// After group 1 there are 12 mm left. The header takes 5, but header and first row need 15, so
// both go to the next page and no header is left alone at the bottom.
TEST_F(LayoutTest, AGroupHeaderMovesToTheNextPageWithItsFirstRecord) {
    addRows(2, 24);
    // Group 1 fills 5 + 24 x 10 = 245 of 257 mm; the header of group 2 alone would still fit.
    const PreparedReport report = run(
        QStringLiteral("<band kind=\"GroupHeader\" height=\"5\" condition=\"Z.Gruppe\"><text width=\"80\" "
                       "text=\"Gruppe [Z.Gruppe]\"/></band>"
                       "<band kind=\"MasterData\" dataSet=\"Z\" height=\"10\"><text width=\"80\" "
                       "text=\"[Z.Text]\"/></band>"));
    ASSERT_EQ(report.pages.size(), 2u);
    EXPECT_FALSE(texts(report.pages[0]).contains(QStringLiteral("Gruppe 2")));
    EXPECT_EQ(texts(report.pages[1]).value(1), QStringLiteral("Gruppe 2"));
}

TEST_F(LayoutTest, AGroupKeptTogetherStartsOnTheNextPage) {
    addRows(1, 16);
    addRows(2, 6);  // group 1 has 22 rows, group 2 six
    const PreparedReport report = run(
        QStringLiteral("<band kind=\"GroupHeader\" height=\"5\" condition=\"Z.Gruppe\" keepTogether=\"true\" "
                       "repeatOnNewPage=\"true\"><text "
                       "width=\"80\" text=\"Gruppe [Z.Gruppe]\"/></band>"
                       "<band kind=\"MasterData\" dataSet=\"Z\" height=\"10\"><text width=\"80\" "
                       "text=\"[Z.Text]\"/></band>"));
    // Group 1 takes 225 of 257 mm; group 2 needs 65 and moves whole to the next page.
    ASSERT_EQ(report.pages.size(), 2u);
    EXPECT_EQ(texts(report.pages[1]).value(1), QStringLiteral("Gruppe 2"));
    // Page header, group header, six rows and page footer make 9. As repeatOnNewPage is set too, a
    // tenth entry would mean that the moved header had also been repeated.
    EXPECT_EQ(texts(report.pages[1]).count(), 1 + 1 + 6 + 1);
}

TEST_F(LayoutTest, GrowingTextPushesTheNextBandDown) {
    addRows(1, 2,
            QStringLiteral("Ein sehr langer Vereinsname, der in der Spalte nicht auf eine Zeile passt und "
                           "darum umbrochen werden muss"));
    const PreparedReport report =
        run(QStringLiteral("<band kind=\"MasterData\" dataSet=\"Z\" height=\"6\"><text width=\"40\" "
                           "height=\"6\" wordWrap=\"true\" "
                           "canGrow=\"true\" text=\"[Z.Text]\"/></band>"));
    std::vector<QRectF> rows;
    for (const PagePrimitive& item : report.pages[0].items)
        if (item.text.startsWith(QLatin1String("Ein sehr")))
            rows.push_back(item.rect);
    ASSERT_EQ(rows.size(), 2u);
    // More than twice the 6 mm given in the template, so the text has been broken into several
    // lines. The next row then has to start exactly where this one ends.
    EXPECT_GT(rows[0].height(), 12.0);
    EXPECT_DOUBLE_EQ(rows[1].top(), rows[0].bottom());
}

// The data set D names G as its master, and its parameter :Gruppe takes the value of the current G
// row. The details are thus read again for each master record, and the expected order alternates
// between G and its own lines. The summary counts the details of both masters, 2 x 2.
TEST_F(LayoutTest, DetailBandRunsPerMasterRecord) {
    addRows(2, 2);
    const PreparedReport report =
        run(QStringLiteral("<band kind=\"MasterData\" dataSet=\"G\" height=\"6\"><text width=\"80\" "
                           "text=\"G[G.Gruppe]\"/></band>"
                           "<band kind=\"DetailData\" dataSet=\"D\" height=\"6\"><text width=\"80\" "
                           "text=\"[D.Text]\"/></band>"
                           "<band kind=\"ReportSummary\" height=\"6\"><text width=\"80\" "
                           "text=\"[COUNT(D.Text)] Zeilen\"/></band>"),
            QStringLiteral(
                "<dataset name=\"G\"><sql>select distinct Gruppe from Zeile order by Gruppe</sql></dataset>"
                "<dataset name=\"D\" master=\"G\"><sql>select Text from Zeile where Gruppe = :Gruppe "
                "order by id</sql></dataset>"));
    const QStringList list = texts(report.pages[0]);
    EXPECT_EQ(list.mid(1, 7),
              (QStringList{QStringLiteral("G1"), QStringLiteral("Zeile 1"), QStringLiteral("Zeile 2"),
                           QStringLiteral("G2"), QStringLiteral("Zeile 1"), QStringLiteral("Zeile 2"),
                           QStringLiteral("4 Zeilen")}));
}

TEST_F(LayoutTest, FaultsInTheTemplateReachTheUserWithTheirCause) {
    addRows(1, 1);
    const struct {
        const char* bands;
        const char* message;
    } cases[] = {
        {"<band kind=\"MasterData\" dataSet=\"X\"/>", "Die Datenmenge „X“ gibt es in der Vorlage nicht."},
        {"<band kind=\"MasterData\" dataSet=\"Z\"><text text=\"[Z.Fehlt]\"/></band>",
         "Das Feld „Z.Fehlt“ gibt es nicht."},
        {"<band kind=\"MasterData\" dataSet=\"Z\"><text style=\"Fett\"/></band>", "Den Stil „Fett“"},
        {"<band kind=\"MasterData\" dataSet=\"Z\"><text text=\"[Z.Text +]\"/></band>",
         "Ausdruck unvollständig"},
        {"<band kind=\"GroupFooter\"/><band kind=\"MasterData\" dataSet=\"Z\"/>", "mehr Gruppenfüße"},
    };
    // A template that gets through run() is reported as a failure. The text of an error has to
    // begin with the file name that run() gave the template, followed by the cause.
    for (const auto& c : cases) {
        try {
            run(QString::fromUtf8(c.bands));
            ADD_FAILURE() << c.bands;
        } catch (const ReportError& e) {
            EXPECT_TRUE(e.text().contains(QString::fromUtf8(c.message))) << e.text().toStdString();
            EXPECT_TRUE(e.text().startsWith(QLatin1String("t.fr3: "))) << "names the template";
        }
    }
}

}  // namespace

namespace {

// A text that grows pushes down what lies below it, and a cell reaching the band's bottom
// stretches to the row's new height; a text that may not grow shrinks, then ends in "…".
TEST_F(LayoutTest, GrowingTextPushesDownAndStretchesItsRow) {
    addRows(1, 1,
            QStringLiteral("Ein sehr langer Name, der in einer schmalen Spalte über mehrere Zeilen läuft"));
    const PreparedReport report = run(QStringLiteral(
        "<band kind=\"MasterData\" dataSet=\"Z\" height=\"12\">"
        "<text width=\"30\" height=\"5\" wordWrap=\"true\" canGrow=\"true\" text=\"[Z.Text]\"/>"
        "<text left=\"30\" width=\"20\" height=\"12\" text=\"[Z.Betrag]\"/>"
        "<text top=\"6\" width=\"30\" height=\"5\" text=\"darunter\"/>"
        "<text left=\"50\" width=\"15\" height=\"5\" overflow=\"Shrink\" text=\"[Z.Text]\"/>"
        "</band>"));
    // The shrunk cell shows the start of the same text as the growing one, so texts ending in "…"
    // are passed over here and looked up separately below. If nothing matches, an empty primitive
    // comes back, whose height of 0 fails the ASSERT that follows.
    const auto find = [&report](const QString& start) {
        for (const PagePrimitive& item : report.pages.front().items)
            if (item.kind == PagePrimitive::Text && item.text.startsWith(start) &&
                !item.text.endsWith(QStringLiteral("…")))
                return item;
        return PagePrimitive();
    };
    const PagePrimitive grown = find(QStringLiteral("Ein sehr langer Name, der in einer schmalen Spalte"));
    const PagePrimitive below = find(QStringLiteral("darunter"));
    const PagePrimitive amount = find(QStringLiteral("1,5"));
    PagePrimitive shrunk;
    for (const PagePrimitive& item : report.pages.front().items)
        if (item.text.endsWith(QStringLiteral("…")))
            shrunk = item;
    ASSERT_GT(grown.rect.height(), 10);
    // In the template the lower text starts 6 mm below the upper one, which is 5 mm high. It moves
    // down by what the upper one gains: with a height of 20 the gain is 15 and the distance 21.
    EXPECT_NEAR(below.rect.top() - grown.rect.top(), 6 + grown.rect.height() - 5, 1e-6);
    // The amount cell fills the band's 12 mm, so it stretches with the row. The lower text is the
    // lowest content after the push, and its bottom edge sets the new height of the row.
    EXPECT_NEAR(amount.rect.bottom(), below.rect.bottom(), 1e-6);
    EXPECT_TRUE(shrunk.text.startsWith(QStringLiteral("Ein "))) << shrunk.text.toStdString();
    // Converts the smallest font size from points to page units: 72 points are 25.4 mm, and
    // kUnitsPerMm units make one millimetre. QFont keeps pixel sizes as whole numbers, so the
    // comparison allows for rounding.
    EXPECT_NEAR(shrunk.font.pixelSize(), TextObject::kMinFontSize * 25.4 / 72 * kUnitsPerMm, 1.5);
}

}  // namespace
