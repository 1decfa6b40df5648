/*
 * Opens preview windows on a prepared report and operates them as a user would: zoom, outline,
 * search, pictures, printing, saving and PDF. ReportRunner holds the template, the settings and
 * the prepared pages; ReportPreview takes it by reference and shows what it holds. Settings
 * therefore go to the runner before a preview is built on it. Where a button would ask something,
 * the answer is handed to Dialogs before the call and the messages are read from it afterwards.
 */
#include "DesktopStandIn.h"
#include "ModalAnswer.h"
#include "ReportTestSupport.h"
#include "data/u_dm.h"
#include "platform/report/widgets/PageView.h"
#include "platform/report/widgets/ReportPreview.h"
#include "platform/report/widgets/ReportRunner.h"

#include "ui/Dialogs.h"

#include <QAbstractPrintDialog>
#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPrinter>
#include <QScopeGuard>
#include <QScrollBar>
#include <QSplitter>
#include <QTest>
#include <QToolBar>
#include <QTreeWidget>

namespace {

class ReportPreviewTest : public ReportTest {
  protected:
    // Every test begins with the results of all clubs prepared. If the assertion fails, GoogleTest
    // skips the test body, so no test works on an empty report.
    void SetUp() override {
        ReportTest::SetUp();
        runner = std::make_unique<ReportRunner>(dm().Db, path(), nullptr);
        runner->loadFromFile(templatePath(QStringLiteral("GesamtErgebnisVereine.fr3")));
        runner->setVariable(QStringLiteral("Veranstaltung_id"), event.eventId);
        ASSERT_TRUE(runner->prepareReport());
    }
    std::unique_ptr<ReportRunner> runner;
};

// The preview asks for the page width at the zoom of the screen's resolution; the offscreen
// screen is smaller, so the zoom fits the page width, and every button stays in view.
TEST_F(ReportPreviewTest, OpensWithThePageWidthAndEveryButtonInView) {
    runner->setOutlineVisible(true);
    runner->setOutlineWidth(250);
    ReportPreview preview(*runner);
    preview.show();
    // Lets the pending show and layout events run, as the sizes measured below are not final
    // before that.
    QCoreApplication::processEvents();
    // With 4000 pixels to spare the requested zoom is kept. The window shown here may get less, so
    // its zoom is only checked to be no more than 1.5.
    EXPECT_EQ(preview.fittingZoom(1.5, 4000), 1.5) << "96 ppi, on a screen wide enough";
    EXPECT_FALSE(preview.pageView()->horizontalScrollBar()->isVisible());
    const QRect screen = preview.screen()->availableGeometry();
    EXPECT_LE(preview.width(), screen.width());
    const double zoom = preview.pageView()->zoom();
    EXPECT_LE(zoom, 1.5);
    // The width of an A4 page in pixels: 210 mm at zoom 1.5 and 96 dpi is 210 * 1.5 * 96 / 25.4,
    // about 1191. The viewport must be at least that wide for the page to fit without scrolling
    // sideways.
    EXPECT_GE(preview.pageView()->viewport()->width(), 210 * zoom * preview.logicalDpiX() / 25.4);
    for (QToolBar* toolBar : preview.toolBars()) {
        // This is the name Qt gives the arrow button of a tool bar that is too narrow. If it is
        // missing or hidden, no button has been pushed into the overflow menu.
        const auto* more = toolBar->findChild<QWidget*>(QStringLiteral("qt_toolbar_ext_button"));
        EXPECT_TRUE(!more || !more->isVisible());
        for (QAction* action : toolBar->actions()) {
            if (QWidget* button = toolBar->widgetForAction(action)) {
                EXPECT_TRUE(button->isVisible()) << action->text().toStdString();
            }
        }
    }
    ASSERT_TRUE(preview.outline()->isVisible());
    EXPECT_EQ(preview.outline()->width(), 250);
    EXPECT_EQ(preview.outline()->topLevelItemCount(), 11);
    EXPECT_EQ(preview.outline()->topLevelItem(0)->text(0), QStringLiteral("D'Heimgartler Ohlstadt"));
    // KW_REPORT_OUTPUT keeps a picture of the window, to look at it.
    if (const QString keep = qEnvironmentVariable("KW_REPORT_OUTPUT"); !keep.isEmpty())
        preview.grab().save(QDir(keep).filePath(QStringLiteral("preview.png")));

    // The changed setting is checked on a second window built after it.
    runner->setOutlineVisible(false);
    ReportPreview hidden(*runner);
    hidden.show();
    EXPECT_FALSE(hidden.outline()->isVisible());
}

TEST_F(ReportPreviewTest, EditClosesThePreviewAndOpensTheShownTemplate) {
    // Finds the button by its visible text and gives null if there is none, hence the assertion
    // before its first use. The cast gives both returns the same type, which the lambda needs to
    // deduce its own.
    const auto edit = [](ReportPreview& preview) {
        for (QAction* action : preview.findChildren<QAction*>())
            if (action->text() == QStringLiteral("Bearbeiten"))
                return action;
        return static_cast<QAction*>(nullptr);
    };
    ReportPreview without(*runner);
    ASSERT_TRUE(edit(without));
    EXPECT_FALSE(edit(without)->isEnabled()) << "no designer to open";

    QString opened;
    ReportPreview preview(*runner);
    preview.setTemplateEditor([&](const QString& file) { opened = file; });
    preview.show();
    ASSERT_TRUE(edit(preview)->isEnabled());
    edit(preview)->trigger();
    EXPECT_FALSE(preview.isVisible());
    // The window is closed at once, but the editor may be called later from the event loop, so the
    // test waits for it. Comparing right after trigger() could still find an empty name.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !opened.isEmpty(); }));
    EXPECT_EQ(opened, templatePath(QStringLiteral("GesamtErgebnisVereine.fr3")));
}

TEST_F(ReportPreviewTest, OutlineIsAsWideAsItsNamesAndTypedZoomIsTaken) {
    // The names change in the database, so the report has to be prepared again; the pages from
    // SetUp() still carry the old ones.
    event.useLongestNames(dm().Db);
    runner->loadFromFile(templatePath(QStringLiteral("GesamtErgebnis.fr3")));
    runner->setVariable(QStringLiteral("Veranstaltung_id"), event.eventId);
    ASSERT_TRUE(runner->prepareReport());
    runner->setOutlineVisible(true);
    // A width of 0 leaves it to the preview to measure the names, where the 250 of the earlier
    // test was taken as given.
    runner->setOutlineWidth(0);
    ReportPreview preview(*runner);
    preview.show();
    QTreeWidget* outline = preview.outline();
    for (int i = 0; i < outline->topLevelItemCount(); ++i) {
        const QString name = outline->topLevelItem(i)->text(0);
        // A top-level name starts after the indentation, so both together have to fit, or the name
        // would be cut off.
        EXPECT_LE(outline->fontMetrics().horizontalAdvance(name) + outline->indentation(),
                  outline->viewport()->width())
            << name.toStdString();
    }

    QLineEdit* zoom = preview.zoomBox()->lineEdit();
    // Without clearing, the typed digits would be added to the zoom already shown. "25" without a
    // percent sign is read as 25 percent, a factor of 0.25, and shown again as "25 %".
    zoom->clear();
    QTest::keyClicks(zoom, QStringLiteral("25"));
    QTest::keyClick(zoom, Qt::Key_Return);
    EXPECT_DOUBLE_EQ(preview.pageView()->zoom(), 0.25);
    EXPECT_EQ(preview.zoomBox()->currentText(), QStringLiteral("25 %"));
}

TEST_F(ReportPreviewTest, OutlineAndFindLeadToThePage) {
    ReportPreview preview(*runner);
    preview.resize(900, 700);
    preview.show();
    QTreeWidgetItem* last = preview.outline()->topLevelItem(preview.outline()->topLevelItemCount() - 1);
    // Emitting the signal stands for a click on the last entry, without having to scroll to it and
    // work out its position.
    emit preview.outline()->itemClicked(last, 0);
    // Each outline entry keeps its page number in the user role of column 0, and clicking it must
    // lead to that page.
    EXPECT_EQ(preview.pageView()->currentPage(), last->data(0, Qt::UserRole).toInt());

    // The name is typed in lower case, so the search must not depend on case. A text that is
    // nowhere in the report gives false.
    ASSERT_TRUE(preview.findNext(QStringLiteral("trachtenverein krün")));
    const int first = preview.pageView()->currentPage();
    EXPECT_FALSE(preview.findNext(QStringLiteral("Niemand Sonst")));
    EXPECT_GE(first, 0);
}

TEST_F(ReportPreviewTest, WritesAPictureOfEveryPage) {
    ReportPreview preview(*runner);
    const QStringList files = preview.writeImages(path(QStringLiteral("Liste.jpg")), "JPG", 100);
    ASSERT_EQ(files.size(), int(runner->prepared().pages.size()));
    // The page number goes between the name and the ending, counted from 1: with three pages the
    // last file is Liste_3.jpg.
    EXPECT_EQ(files.last(), path(QStringLiteral("Liste_%1.jpg").arg(files.size())));
    const QImage page(files.first());
    // 210 mm / 25.4 * 100 is 826.8 and 297 mm / 25.4 * 100 is 1169.3, each rounded to whole
    // pixels.
    EXPECT_EQ(page.size(), QSize(827, 1169)) << "A4 at 100 dpi";
}

// The "PDF" button opens the file in the desktop's viewer; without one it says where it wrote.
TEST_F(ReportPreviewTest, QuickPdfSaysWhereItWroteWhenNoViewerOpensIt) {
    Dialogs::startScript();
    // The guard ends the script even when an ASSERT leaves the test early, so later tests do not
    // inherit it.
    const auto stop = qScopeGuard([] { Dialogs::stopScript(); });
    DesktopStandIn desktop;
    ReportPreview preview(*runner);
    const QString pdf = path(QStringLiteral("GesamtErgebnisVereine.pdf"));
    preview.quickPdf();
    EXPECT_EQ(desktop.opened, QStringList{pdf});
    EXPECT_TRUE(Dialogs::texts().isEmpty());

    desktop.viewerMissing = true;
    // The first call wrote the same file. Only with it gone does its existence below prove that
    // the second call wrote it again.
    QFile::remove(pdf);
    preview.quickPdf();
    EXPECT_TRUE(QFileInfo::exists(pdf));
    ASSERT_EQ(Dialogs::texts().size(), 1);
    EXPECT_TRUE(Dialogs::texts().front().contains(QStringLiteral("„GesamtErgebnisVereine.pdf“")))
        << Dialogs::texts().front().toStdString();
    EXPECT_TRUE(Dialogs::texts().front().contains(QDir::toNativeSeparators(path())));
}

TEST_F(ReportPreviewTest, PrintingAsksThroughThePrinterDialog) {
    runner->setShowPrintDialog(true);
    ReportPreview preview(*runner);
    bool asked = false;
    // Has to be set up before print(), which does not return while its modal dialog is open. The
    // cast gives null for any other kind of window, so asked stays false if something else
    // appears.
    closeNextModal(
        [&asked](QWidget* modal) { asked = qobject_cast<QAbstractPrintDialog*>(modal) != nullptr; });
    preview.print();
    EXPECT_TRUE(asked);
}

// Printed through the printer, each list comes out on A4 as its template turns it, whatever
// paper the system would choose by itself.
TEST_F(ReportPreviewTest, PrintsOnA4TurnedAsTheTemplate) {
    // Sizes as pdfinfo prints them, in points of 1/72 inch: 210 mm is 595 and 297 mm is 842. The
    // first list is landscape, so its longer side comes first.
    const struct {
        const char* file;
        const char* size;
    } cases[] = {{"RichterWertungenAlleGruppen.fr3", "842 x 595 pts (A4)"},
                 {"ErgebnisGruppe.fr3", "595 x 842 pts (A4)"}};
    Dialogs::startScript();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        runner->loadFromFile(templatePath(QString::fromUtf8(c.file)));
        runner->setShowPrintDialog(true);
        // Set after the load in each round, because loading another template drops the variables
        // of the one before.
        runner->setVariable(QStringLiteral("Veranstaltung_id"), event.eventId);
        runner->setVariable(QStringLiteral("Gruppe_id"), event.groupId);
        ASSERT_TRUE(runner->prepareReport());
        ReportPreview preview(*runner);
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        // Starts on Letter on purpose: the A4 in the result can then only come from the report and
        // not from the printer's own setting.
        printer.setPageSize(QPageSize(QPageSize::Letter));
        printer.setOutputFileName(path(QStringLiteral("gedruckt.pdf")));
        Dialogs::setNextAnswer(true);
        ASSERT_TRUE(preview.printTo(printer));
        const QString info = pdfInfo(path(QStringLiteral("gedruckt.pdf")));
        EXPECT_TRUE(info.contains(QString::fromUtf8(c.size))) << info.toStdString();
        EXPECT_TRUE(
            info.contains(QStringLiteral("Pages:           %1").arg(runner->prepared().pages.size())));
        // pdftotext finds only real text, so this also shows that the pages were not printed as
        // pictures.
        EXPECT_TRUE(pdfText(path(QStringLiteral("gedruckt.pdf"))).contains(QStringLiteral("Seite 1 von")));
    }
    Dialogs::stopScript();
}

// A prepared report saved from the preview opens again as it was; a PDF has the template's
// title, from the export dialog and with one click alike.
TEST_F(ReportPreviewTest, SavesOpensAndExportsWithTheTitle) {
    Dialogs::startScript();
    ReportPreview preview(*runner);
    // The name is given without an ending, and the file must appear with .kwbericht added.
    Dialogs::setNextAnswer(path(QStringLiteral("Vereine")));
    preview.savePrepared();
    ASSERT_TRUE(QFileInfo::exists(path(QStringLiteral("Vereine.kwbericht"))));

    // This runner has neither a template nor prepared pages, so whatever it shows afterwards comes
    // from the saved file alone.
    ReportRunner other(dm().Db, path(), nullptr);
    ReportPreview reopened(other);
    Dialogs::setNextAnswer(path(QStringLiteral("Vereine.kwbericht")));
    reopened.openPrepared();
    ASSERT_EQ(other.prepared().pages.size(), runner->prepared().pages.size());
    // The end of the last page is compared because a file cut short or read out of step would show
    // it there first.
    EXPECT_EQ(other.prepared().pages.back().items.size(), runner->prepared().pages.back().items.size());
    EXPECT_EQ(other.prepared().pages.back().items.back().text,
              runner->prepared().pages.back().items.back().text);
    EXPECT_EQ(reopened.outline()->topLevelItemCount(), 11);

    // A file with the right ending but other content must be refused with a message, and the
    // report opened before must stay as it is.
    writeFile(QStringLiteral("kaputt.kwbericht"), "kein Bericht");
    Dialogs::setNextAnswer(path(QStringLiteral("kaputt.kwbericht")));
    reopened.openPrepared();
    EXPECT_EQ(Dialogs::texts().last(),
              QStringLiteral("Die Datei „%1“ ist kein gespeicherter Bericht.")
                  .arg(QDir::toNativeSeparators(path(QStringLiteral("kaputt.kwbericht")))));
    EXPECT_EQ(other.prepared().pages.size(), runner->prepared().pages.size()) << "the pages stay";

    Dialogs::setNextAnswer(path(QStringLiteral("Export.pdf")));
    preview.exportPdf();
    EXPECT_TRUE(pdfInfo(path(QStringLiteral("Export.pdf")))
                    .contains(QStringLiteral("Gesamtergebnisse aller Vereine")));
    // Asks for no file name: the PDF takes the name of the template and goes into the report
    // folder, while its title comes from inside the template.
    const QString quick = preview.quickExportPdf();
    EXPECT_EQ(quick, path(QStringLiteral("GesamtErgebnisVereine.pdf")));
    EXPECT_TRUE(pdfInfo(quick).contains(QStringLiteral("Gesamtergebnisse aller Vereine")));
    Dialogs::stopScript();
}

}  // namespace
