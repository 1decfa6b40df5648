#include "ModalWatcher.h"
#include "ReportTestSupport.h"
#include "data/u_dm.h"
#include "platform/report/widgets/PageView.h"
#include "platform/report/widgets/ReportPreview.h"
#include "platform/report/widgets/ReportRunner.h"

#include <QAbstractPrintDialog>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QSplitter>
#include <QToolBar>
#include <QTreeWidget>

namespace {

class ReportPreviewTest : public ReportTest {
  protected:
    void SetUp() override {
        ReportTest::SetUp();
        runner = std::make_unique<ReportRunner>(dm().Db, path(), nullptr);
        runner->loadFromFile(templatePath(QStringLiteral("GesamtErgebnisVereine.fr3")));
        runner->setVariable(QStringLiteral("Veranstaltung_id"), event.eventId);
        ASSERT_TRUE(runner->prepareReport());
    }
    std::unique_ptr<ReportRunner> runner;
};

TEST_F(ReportPreviewTest, OpensAtTheZoomOfTheScreenWithTheOutlineAsSet) {
    runner->setOutlineVisible(true);
    runner->setOutlineWidth(250);
    ReportPreview preview(*runner);
    preview.resize(1100, 800);
    preview.show();
    EXPECT_EQ(preview.pageView()->zoom(), 1.5) << "96 ppi";
    ASSERT_TRUE(preview.outline()->isVisible());
    EXPECT_EQ(preview.outline()->width(), 250);
    EXPECT_EQ(preview.outline()->topLevelItemCount(), 11);
    EXPECT_EQ(preview.outline()->topLevelItem(0)->text(0), QStringLiteral("D'Heimgartler Ohlstadt"));
    // KW_REPORT_OUTPUT keeps a picture of the window, to look at it.
    if (const QString keep = qEnvironmentVariable("KW_REPORT_OUTPUT"); !keep.isEmpty())
        preview.grab().save(QDir(keep).filePath(QStringLiteral("preview.png")));

    runner->setOutlineVisible(false);
    ReportPreview hidden(*runner);
    hidden.show();
    EXPECT_FALSE(hidden.outline()->isVisible());
}

TEST_F(ReportPreviewTest, OutlineAndFindLeadToThePage) {
    ReportPreview preview(*runner);
    preview.resize(900, 700);
    preview.show();
    QTreeWidgetItem* last = preview.outline()->topLevelItem(preview.outline()->topLevelItemCount() - 1);
    emit preview.outline()->itemClicked(last, 0);
    EXPECT_EQ(preview.pageView()->currentPage(), last->data(0, Qt::UserRole).toInt());

    ASSERT_TRUE(preview.findNext(QStringLiteral("trachtenverein krün")));
    const int first = preview.pageView()->currentPage();
    EXPECT_FALSE(preview.findNext(QStringLiteral("Niemand Sonst")));
    EXPECT_GE(first, 0);
}

TEST_F(ReportPreviewTest, WritesAPictureOfEveryPage) {
    ReportPreview preview(*runner);
    const QStringList files = preview.writeImages(path(QStringLiteral("Liste.jpg")), "JPG", 100);
    ASSERT_EQ(files.size(), int(runner->prepared().pages.size()));
    EXPECT_EQ(files.last(), path(QStringLiteral("Liste_%1.jpg").arg(files.size())));
    const QImage page(files.first());
    EXPECT_EQ(page.size(), QSize(827, 1169)) << "A4 at 100 dpi";
}

TEST_F(ReportPreviewTest, PrintingAsksThroughThePrinterDialog) {
    runner->setShowPrintDialog(true);
    ReportPreview preview(*runner);
    bool asked = false;
    onNextModal([&asked](QWidget* modal) { asked = qobject_cast<QAbstractPrintDialog*>(modal) != nullptr; });
    preview.print();
    EXPECT_TRUE(asked);
}

}  // namespace
