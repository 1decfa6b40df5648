/*
 * Tests the actions behind the print buttons: which template each one loads, that its preview
 * opens as wanted, and what happens when the template is not there. run() sets up a handler for
 * the next modal window, calls the action, reads the preview while it is open and afterwards
 * collects the text of the first page from the runner. Every test starts on the same current group
 * and with an empty medal table, so rows in that table show that an action has rebuilt it. The
 * choice of numbered sheets is tested by itself, without printing.
 */
#include "ModalAnswer.h"
#include "ReportTestSupport.h"
#include "data/u_dm.h"
#include "platform/report/ReportError.h"
#include "platform/report/widgets/PageView.h"
#include "platform/report/widgets/ReportPreview.h"
#include "platform/report/widgets/ReportRunner.h"
#include "reports/PrintActions.h"

#include <QFile>
#include <QMessageBox>
#include <QTreeWidget>

namespace {

class PrintActionsTest : public ReportTest {
  protected:
    void SetUp() override {
        ReportTest::SetUp();
        openFixtureEvent();
        ASSERT_TRUE(dm().tbl_Gruppe.locate({QStringLiteral("id")}, {event.groupId}));
        // Emptied so that medalTableRows() tells whether the action under test has filled it.
        dm().Db.exec(QStringLiteral("delete from tmpMedallienspiegel"));
        runner = std::make_unique<ReportRunner>(dm().Db, path(), nullptr);
        actions = std::make_unique<PrintActions>(dm(), *runner);
    }

    // Runs the action and returns what its preview showed.
    struct Shown {
        // preview and outline start with the values the test rejects, so a preview that never
        // opened cannot pass.
        bool preview = false;
        double zoom = 0;
        bool outline = true;
        QString text;
    };
    Shown run(void (PrintActions::*action)()) {
        Shown shown;
        // The handler runs inside the action's modal loop and writes into the local result, so it
        // has to do its work before run() returns. The zoom and the outline are read here because
        // they belong to the open preview.
        closeNextModal([&shown](QWidget* modal) {
            auto* preview = qobject_cast<ReportPreview*>(modal);
            shown.preview = preview;
            if (!preview)
                return;
            shown.zoom = preview->pageView()->zoom();
            shown.outline = preview->outline()->isVisible();
        });
        (actions.get()->*action)();
        // The prepared pages stay with the runner after the preview has closed. front() needs at
        // least one page, so the action must have prepared a report.
        for (const PagePrimitive& item : runner->prepared().pages.front().items)
            shown.text += item.text + QLatin1Char('\n');
        return shown;
    }

    int medalTableRows() {
        // Sets and opens the data module's shared query anew on each call, replacing whatever it
        // held before.
        dm().qry.setSql(QStringLiteral("select count(*) from tmpMedallienspiegel"));
        dm().qry.open();
        return dm().qry.valueAt(0, 0).toInt();
    }

    std::unique_ptr<ReportRunner> runner;
    std::unique_ptr<PrintActions> actions;
};

TEST_F(PrintActionsTest, EachButtonPreviewsItsListWithTheOutlineHidden) {
    // Each case joins an action with its template and a text from the first page, so a template
    // that loads but shows the wrong content is noticed too.
    const struct {
        void (PrintActions::*action)();
        const char* file;
        const char* shows;
    } cases[] = {
        {&PrintActions::printGroupResult, "ErgebnisGruppe.fr3", "Buben 6–8 Jahre"},
        {&PrintActions::printOverallResult, "GesamtErgebnis.fr3", "Gesamtergebnis"},
        {&PrintActions::printStartList, "StartlisteGruppe.fr3", "1. Durchgang"},
        {&PrintActions::printSpecialList, "Sonderliste.fr3", "Medaillenspiegel"},
        {&PrintActions::printJudgesMarks, "RichterWertungenAlleGruppen.fr3", "Wertungen der Preisrichter"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const Shown shown = run(c.action);
        EXPECT_TRUE(shown.preview);
        // 150 % at 96 ppi, made smaller where the offscreen screen is too narrow for the page.
        EXPECT_EQ(runner->previewZoom(), 1.5);
        // The runner keeps the wanted zoom of 1.5, while the view may fit the page to a narrower
        // screen; that is why one is compared for equality and the other only for an upper limit.
        EXPECT_LE(shown.zoom, 1.5);
        EXPECT_FALSE(shown.outline);
        EXPECT_TRUE(runner->showPrintDialog());
        EXPECT_TRUE(runner->fileName().endsWith(QString::fromUtf8(c.file)));
        EXPECT_TRUE(shown.text.contains(QString::fromUtf8(c.shows))) << shown.text.toStdString();
    }
    EXPECT_GT(medalTableRows(), 0);  // rebuilt for the special list
}

TEST_F(PrintActionsTest, WithoutASpecialListOnlyTheMessageAppears) {
    QFile::remove(templatePath(QStringLiteral("Sonderliste.fr3")));
    QString message;
    closeNextModal([&message](QWidget* modal) {
        // Another kind of modal leaves the message empty, and the comparison below then fails.
        if (auto* box = qobject_cast<QMessageBox*>(modal))
            message = box->text();
    });
    actions->printSpecialList();
    EXPECT_EQ(message, QStringLiteral("Es ist keine Sonder-Liste hinterlegt."));
    // The check for the template comes before the medal table is rebuilt, so nothing has been
    // written.
    EXPECT_EQ(medalTableRows(), 0);
    EXPECT_FALSE(runner->isLoaded());
}

TEST_F(PrintActionsTest, AMissingListStopsWithTheFileError) {
    QFile::remove(templatePath(QStringLiteral("ErgebnisGruppe.fr3")));
    // Unlike the special list, which is optional and only brings a message, this list must exist,
    // and the error reaches the caller.
    EXPECT_THROW(actions->printGroupResult(), ReportError);
    EXPECT_FALSE(runner->isLoaded());
}

TEST_F(PrintActionsTest, NumberedSheetsFallBackToThePlainOne) {
    const QString folder = path();
    // Cuts the folder off the returned path, so that only the file name is compared.
    const auto sheet = [&folder](const char* stem, int rounds) {
        return PrintActions::numberedTemplate(folder, QString::fromUtf8(stem), rounds)
            .section(QLatin1Char('/'), -1);
    };
    EXPECT_EQ(sheet("PreisrichterWertung", 0), QStringLiteral("PreisrichterWertung.fr3"));
    // A single round takes the sheet without a number. With 3 rounds the number is added to the
    // stem, and with 4 the choice goes back to the plain sheet; the other stems follow the same
    // pattern.
    EXPECT_EQ(sheet("PreisrichterWertung", 1), QStringLiteral("PreisrichterWertung.fr3"));
    EXPECT_EQ(sheet("PreisrichterWertung", 3), QStringLiteral("PreisrichterWertung3.fr3"));
    EXPECT_EQ(sheet("PreisrichterWertung", 4), QStringLiteral("PreisrichterWertung.fr3"));
    EXPECT_EQ(sheet("PreisrichterWertung_einfach", 2), QStringLiteral("PreisrichterWertung_einfach2.fr3"));
    EXPECT_EQ(sheet("PreisrichterWertung_einfach", 4), QStringLiteral("PreisrichterWertung_einfach.fr3"));
    EXPECT_EQ(sheet("PreisrichterWertungRittern", 2), QStringLiteral("PreisrichterWertungRittern2.fr3"));
    EXPECT_EQ(sheet("PreisrichterWertungRittern", 4), QStringLiteral("PreisrichterWertungRittern.fr3"));
}

}  // namespace
