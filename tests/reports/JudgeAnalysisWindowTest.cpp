/*
 * Tests the judge analysis window on a fixture event: what it tables and charts for the whole
 * event and for one group, what it prints and exports, and which group it starts on when opened
 * from the judges' lists. Expected values come mainly from JudgeAnalysis and from the fixture's
 * ids and counts, so the window is compared with the service that words and computes its figures.
 * Dialogs are scripted from SetUp to TearDown, so an unexpected message shows up in the records.
 */
#include "ModalAnswer.h"
#include "ReportTestSupport.h"
#include "data/u_dm.h"
#include "platform/report/widgets/ReportRunner.h"
#include "reports/JudgeAnalysisWindow.h"
#include "reports/u_RichterListendruck.h"
#include "ui/Dialogs.h"

#include <QBoxPlotSeries>
#include <QChart>
#include <QComboBox>
#include <QListWidget>
#include <QTableWidget>

namespace {

class JudgeAnalysisWindowTest : public ReportTest {
  protected:
    void SetUp() override {
        ReportTest::SetUp();
        openFixtureEvent();
        runner = std::make_unique<ReportRunner>(dm().Db, path(), nullptr);
        Dialogs::startScript();
    }
    void TearDown() override { Dialogs::stopScript(); }

    // Gives the number of boxes in the chart's first series. A chart without a series, or with one
    // of another type, gives -1, which cannot be mistaken for the 0 of an empty box plot.
    int boxes(const JudgeAnalysisWindow& window) {
        const auto* series = qobject_cast<QBoxPlotSeries*>(window.chart()->series().value(0));
        return series ? series->count() : -1;
    }

    std::unique_ptr<ReportRunner> runner;
};

TEST_F(JudgeAnalysisWindowTest, ShowsTheEventOrAGroupWithABoxPerJudge) {
    JudgeAnalysisWindow window(dm(), *runner, event.eventId);
    window.show();
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Richteranalyse"));
    ASSERT_EQ(window.tbl_Richter->rowCount(), event.judges);
    EXPECT_EQ(boxes(window), event.judges);
    // The first judge's line as the service words it.
    const QStringList texts = JudgeAnalysis::rowTexts(window.analysis().judges.front());
    for (int column = 0; column < texts.size(); ++column)
        EXPECT_EQ(window.tbl_Richter->item(0, column)->text(), texts[column]);

    window.cbx_Umfang->setCurrentIndex(window.cbx_Umfang->findData(event.groupId));
    const JudgeAnalysis group = JudgeAnalysis::forGroup(dm().Db, event.groupId);
    EXPECT_EQ(window.analysis().marks, group.marks);
    // The group must hold fewer marks than the event; if both were equal, a window that ignored
    // the choice would pass the check above.
    EXPECT_LT(window.analysis().marks, JudgeAnalysis::forEvent(dm().Db, event.eventId).marks);
    EXPECT_TRUE(Dialogs::records().isEmpty());
}

TEST_F(JudgeAnalysisWindowTest, PrintsTheTableAndTheChartOnA4) {
    JudgeAnalysisWindow window(dm(), *runner, event.eventId);
    ASSERT_TRUE(window.preparePrint());
    const PreparedReport& prepared = runner->prepared();
    ASSERT_EQ(prepared.pages.size(), 1u);
    // 297 mm is the long side of A4, so the page is expected in landscape.
    EXPECT_NEAR(prepared.pages.front().size.width(), 297, 0.5);
    QString text;
    int pictures = 0;
    for (const PagePrimitive& item : prepared.pages.front().items) {
        text += item.text + QLatin1Char('\n');
        // An image item without a loaded picture is not counted, so an empty frame cannot stand in
        // for the chart.
        pictures += item.kind == PagePrimitive::Image && !item.image.isNull() ? 1 : 0;
    }
    EXPECT_TRUE(text.contains(QStringLiteral("Richteranalyse")));
    EXPECT_TRUE(text.contains(QStringLiteral("Alle Gruppen der Veranstaltung · ") +
                              JudgeAnalysis::basisText(window.analysis())));
    for (const JudgeFigures& j : window.analysis().judges)
        EXPECT_TRUE(text.contains(j.name)) << j.name.toStdString();
    EXPECT_EQ(pictures, 2);  // the organiser's emblem and the chart

    runner->pdfExport().showDialog = false;
    runner->pdfExport().fileName = path(QStringLiteral("Richteranalyse.pdf"));
    runner->exportPdf();
    EXPECT_TRUE(
        pdfText(path(QStringLiteral("Richteranalyse.pdf"))).contains(QStringLiteral("Rangübereinst.")));
}

TEST_F(JudgeAnalysisWindowTest, OpensFromTheJudgesListsOnTheChosenGroup) {
    ASSERT_TRUE(dm().tbl_Gruppe.locate({QStringLiteral("id")}, {event.groupId}));
    Tfrm_RichterListendruck lists(dm(), *runner);
    lists.show();
    int shownGroup = -1;
    // Set up before the call below, because the window opens modally. shownGroup stays -1 unless
    // the modal really is the analysis window.
    closeNextModal([&](QWidget* modal) {
        if (auto* window = qobject_cast<JudgeAnalysisWindow*>(modal))
            shownGroup = window->cbx_Umfang->currentData().toInt();
    });
    lists.procRichteranalyse();
    EXPECT_EQ(shownGroup, event.groupId);
}

}  // namespace
