/*
 * Tests the window that draws the judges' marks as a chart, and the export of all groups to one
 * PDF. A test shapes the marks or names by SQL, opens the window through chartOf and then reads
 * the chart data, the axes, the drawn picture or the printed PDF. Dialogs are answered from a
 * script, so an answer has to be set before the call that asks for it. DesktopStandIn records what
 * would have been opened on the desktop.
 */
#include "DesktopStandIn.h"
#include "ReportTestSupport.h"
#include "data/u_dm.h"
#include "reports/u_Diagramm.h"
#include "ui/Dialogs.h"

#include <QBarCategoryAxis>
#include <QChart>
#include <QCheckBox>
#include <QFileInfo>
#include <QLabel>
#include <QLineSeries>
#include <QPrinter>
#include <QRadioButton>
#include <QSet>
#include <QTest>
#include <QValueAxis>

namespace {

class ChartTest : public ReportTest {
  protected:
    // The base class prepares the database first, then the event is opened, and from then on
    // dialogs take scripted answers.
    void SetUp() override {
        ReportTest::SetUp();
        openFixtureEvent();
        Dialogs::startScript();
    }
    void TearDown() override { Dialogs::stopScript(); }

    // The window on a group, loaded as its timer loads it.
    std::unique_ptr<Tfrm_Diagramm> chartOf(int group) {
        // The group has to be set before the window is shown, because showing it starts the
        // loading.
        auto frm = std::make_unique<Tfrm_Diagramm>(dm());
        frm->iGruppe_id = group;
        frm->sGruppe = QStringLiteral("Buben 6–8 Jahre");
        frm->show();
        // Keeps the event loop running so that the window's timer can fire, and waits at most
        // three seconds for the first line. On a timeout the test fails here but still gets the
        // window.
        EXPECT_TRUE(QTest::qWaitFor([&frm] { return !frm->chartData().lines.isEmpty(); }, 3000));
        return frm;
    }
    // The cast is not checked at run time: it relies on the chart having a value axis as its first
    // vertical axis, as the function below relies on a category axis.
    static QValueAxis* marksAxis(const Tfrm_Diagramm& frm) {
        return static_cast<QValueAxis*>(frm.chart()->axes(Qt::Vertical).constFirst());
    }
    static QBarCategoryAxis* participantsAxis(const Tfrm_Diagramm& frm) {
        return static_cast<QBarCategoryAxis*>(frm.chart()->axes(Qt::Horizontal).constFirst());
    }
    // How many pixels of the picture are near the colour.
    static int pixelsNear(const QImage& image, const QColor& colour) {
        // Looks at every second pixel in both directions, so the count is about a quarter of the
        // matching pixels. Near means that the differences in red, green and blue add up to less
        // than 40: 10 + 10 + 15 = 35 counts, 20 + 10 + 10 = 40 does not.
        int count = 0;
        for (int y = 0; y < image.height(); y += 2)
            for (int x = 0; x < image.width(); x += 2) {
                const QColor c = image.pixelColor(x, y);
                if (std::abs(c.red() - colour.red()) + std::abs(c.green() - colour.green()) +
                        std::abs(c.blue() - colour.blue()) <
                    40)
                    ++count;
            }
        return count;
    }

    DesktopStandIn desktop;
};

TEST_F(ChartTest, OneLinePerJudgeOverTheParticipantsWithTheirMarksAddedUp) {
    auto frm = chartOf(event.groupId);  // two rounds
    // A reference to the window's own data, not a copy. The checks after each click on the names
    // box below see the newly loaded values through it.
    const JudgesChartData& data = frm->chartData();
    // The scale grows with the number of rounds: 2 x 6 = 12 at the bottom and 2 x 12 = 24 at the
    // top.
    EXPECT_EQ(data.minimum, 12);
    EXPECT_EQ(data.maximum, 24);
    EXPECT_EQ(marksAxis(*frm)->min(), 12);
    EXPECT_EQ(marksAxis(*frm)->max(), 24);
    EXPECT_EQ(marksAxis(*frm)->titleText(), QStringLiteral("Punkte"));
    EXPECT_EQ(frm->findChild<QLabel*>(QStringLiteral("lbl_Gruppe"))->text(),
              QStringLiteral("Buben 6–8 Jahre"));
    EXPECT_TRUE(frm->chart()->title().isEmpty());

    QStringList judges;
    for (const auto& line : data.lines) judges << line.judge;
    // ASSERT, because the checks below pick Kofler by position 2 and start number 4 by position 3.
    ASSERT_EQ(judges, (QStringList{"Demmel", "Gschwendtner", "Kofler", "Strobl", "Wimmer"}));
    ASSERT_EQ(data.participants, (QStringList{"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"}));
    EXPECT_EQ(participantsAxis(*frm)->categories(), data.participants);
    EXPECT_EQ(participantsAxis(*frm)->labelsAngle(), 0);
    EXPECT_TRUE(participantsAxis(*frm)->labelsFont().bold());

    // Kofler's value for start number 4 is his two marks for that dancer.
    const double marks =
        scalar(QStringLiteral("select sum(w.Wertung) from Wertung w join Teilnehmer t on "
                              "t.id=w.Teilnehmer_id where t.Gruppe_id=%1 and t.Nr=4 and w.Richter_id=%2")
                   .arg(event.groupId)
                   .arg(event.judgeId))
            .toDouble();
    EXPECT_DOUBLE_EQ(data.lines[2].values[3], marks);
    // The chart's series stand in the same order as the lines of the data, so index 2 is Kofler
    // here too.
    const auto* series = static_cast<QLineSeries*>(frm->chart()->series().at(2));
    EXPECT_EQ(series->name(), QStringLiteral("Kofler"));
    ASSERT_EQ(series->count(), 10);
    EXPECT_DOUBLE_EQ(series->at(3).y(), marks);

    // A withdrawn dancer leaves the chart; names stand upright along the bottom.
    exec(
        QStringLiteral("update Teilnehmer set Abgesagt=True where Gruppe_id=%1 and Nr=3").arg(event.groupId));
    // Read from the database in the form the chart uses, surname first.
    const QString second =
        scalar(QStringLiteral("select p.Nachname||' '||p.Vorname from Teilnehmer t join Person p on "
                              "p.id=t.Person_id where t.Gruppe_id=%1 and t.Nr=2")
                   .arg(event.groupId))
            .toString();
    // Switching the box loads the data again, which is also when the withdrawal made by SQL takes
    // effect.
    frm->cbx_Namen->setChecked(true);
    EXPECT_EQ(data.participants.size(), 9);
    // Compares only the beginning, as a start number can follow the name.
    EXPECT_TRUE(data.participants[1].startsWith(second)) << data.participants[1].toStdString();
    // Either direction of upright text will do, so the sign is ignored.
    EXPECT_EQ(std::abs(participantsAxis(*frm)->labelsAngle()), 90);
    EXPECT_EQ(data.maximum, 24);
    frm->cbx_Namen->setChecked(false);
    // The remaining dancers keep their own start numbers; the gap at 3 is not closed.
    EXPECT_EQ(data.participants, (QStringList{"1", "2", "4", "5", "6", "7", "8", "9", "10"}));
    EXPECT_EQ(participantsAxis(*frm)->labelsAngle(), 0);
}

TEST_F(ChartTest, AGroupWithoutRoundsRunsFromSixToTwelve) {
    // With no rounds the scale is that of a single round instead of shrinking to nothing.
    exec(QStringLiteral("update Gruppe set Durchgaenge=0 where id=%1").arg(event.groupId));
    auto frm = chartOf(event.groupId);
    EXPECT_EQ(marksAxis(*frm)->min(), 6);
    EXPECT_EQ(marksAxis(*frm)->max(), 12);
}

// The lines follow each other as the judges' names sort for a German reader.
TEST_F(ChartTest, JudgesFollowEachOtherInGermanOrder) {
    // Renames the group's judges by their position, 1 to 5, in an order that is not alphabetical.
    int nr = 0;
    for (const char* surname : {"Zeller", "öttl", "Adler", "Ähm", "Neu"})
        exec(QStringLiteral(
                 "update Richter set Nachname='%1', Vorname='Sepp' where id=(select Richter_id from "
                 "Gruppe_Richter where Gruppe_id=%2 and Nr=%3)")
                 .arg(QString::fromUtf8(surname))
                 .arg(event.groupId)
                 .arg(++nr));
    auto frm = chartOf(event.groupId);
    QStringList judges;
    for (const auto& line : frm->chartData().lines) judges << line.judge;
    EXPECT_EQ(judges.join(QStringLiteral(", ")), QStringLiteral("Adler, Ähm, Neu, öttl, Zeller"));
}

TEST_F(ChartTest, JudgesAndDancersWhoShareANameStayApart) {
    // Kofler becomes a second Strobl, next to Strobl Martin. Lines joined by surname would merge
    // the two judges, and dancers joined by name would merge numbers 1 and 2.
    const int judge = event.judgeId;
    exec(QStringLiteral("update Richter set Nachname='Strobl', Vorname='Alois' where id=%1").arg(judge));
    exec(QStringLiteral(
             "update Person set Nachname='Huber', Vorname='Sepp' where id in (select Person_id from "
             "Teilnehmer where Gruppe_id=%1 and Nr in (1, 2))")
             .arg(event.groupId));
    auto frm = chartOf(event.groupId);
    frm->cbx_Namen->setChecked(true);
    const JudgesChartData& data = frm->chartData();
    ASSERT_EQ(data.lines.size(), 5);
    // Compared as a set, so the order of the two namesakes is left open. First names appear only
    // because the surname alone is no longer unique; elsewhere the surname is enough.
    EXPECT_EQ((QSet<QString>{data.lines[2].judge, data.lines[3].judge}),
              (QSet<QString>{QStringLiteral("Strobl Alois"), QStringLiteral("Strobl Martin")}));
    // For dancers with the same full name the start number tells them apart.
    EXPECT_EQ(data.participants.mid(0, 2), (QStringList{"Huber Sepp (1)", "Huber Sepp (2)"}));
    EXPECT_LT(data.lines[2].values[0], 25);  // one dancer's two marks, not two dancers' four
}

TEST_F(ChartTest, BothLooksDrawTheLinesAndThePictureIsSavedAsBitmap) {
    auto frm = chartOf(event.groupId);
    const QColor first = JudgesChartStyle::lineColour(0);
    // The window starts in the 3D look, so the first picture is taken without a click.
    ASSERT_TRUE(frm->cbx_3D->isChecked());
    const QImage deep = frm->picture();
    frm->cbx_3D->setChecked(false);
    const QImage flat = frm->picture();
    // Both looks must show the first and the fifth line in their colours. The comparison after the
    // loop makes sure the box really changed the drawing.
    for (const QImage& image : {deep, flat}) {
        EXPECT_GT(image.width(), 600);
        EXPECT_GT(pixelsNear(image, first), 100);
        EXPECT_GT(pixelsNear(image, JudgesChartStyle::lineColour(4)), 50);
    }
    EXPECT_NE(deep, flat);

    const QString file = path(QStringLiteral("Diagramm.png"));
    // The file name that the save dialog will return.
    Dialogs::setNextAnswer(file);
    frm->procSavePicture();
    QFile saved(file);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(saved.read(2), QByteArray("BM"));  // a bitmap whatever the name says
    // Saving must not leave a title behind on the chart in the window.
    EXPECT_TRUE(frm->chart()->title().isEmpty());
}

TEST_F(ChartTest, PreviewInBothOrientationsAndPrintInLandscape) {
    auto frm = chartOf(event.groupId);
    auto* portrait = frm->findChild<QRadioButton*>();
    // The preview swaps the controls: the choice of orientation appears, the 3D box goes, and the
    // chart gets a title, since the page has no window around it to name the group.
    frm->procPrintPreview();
    EXPECT_TRUE(frm->previewShown());
    EXPECT_TRUE(portrait->isVisible());
    EXPECT_FALSE(frm->cbx_3D->isVisible());
    EXPECT_FALSE(frm->chart()->title().isEmpty());
    portrait->setChecked(true);
    EXPECT_EQ(frm->printer().pageLayout().orientation(), QPageLayout::Portrait);
    // Going back has to undo all of that and keep the window open.
    frm->procBack();
    EXPECT_FALSE(frm->previewShown());
    EXPECT_TRUE(frm->cbx_3D->isVisible());
    EXPECT_TRUE(frm->chart()->title().isEmpty());
    EXPECT_TRUE(frm->isVisible());

    const QString pdf = path(QStringLiteral("Diagramm.pdf"));
    // Sends the print to a file. The orientation was last set to portrait in the preview, so the
    // size checked below shows that printing sets landscape itself.
    frm->printer().setOutputFileName(pdf);
    Dialogs::setNextAnswer(true);
    frm->procPrint();
    const QString info = pdfInfo(pdf);
    EXPECT_TRUE(info.contains(QStringLiteral("Pages:           1"))) << info.toStdString();
    EXPECT_TRUE(info.contains(QStringLiteral("842 x 595"))) << info.toStdString();  // A4 landscape
    EXPECT_TRUE(pdfText(pdf).contains(QStringLiteral("61. Gaupreisplatteln am 16.05.2026 in Oberau")));
}

TEST_F(ChartTest, AllGroupsGoToOnePdfPageEach) {
    // Answers the question the export asks before it starts.
    Dialogs::setNextAnswer(QMessageBox::Yes);
    procRichterGrafiken(dm(), nullptr);

    const QString pdf = path(QStringLiteral("PreisrichterGrafiken.pdf"));
    EXPECT_EQ(Dialogs::texts().last(),
              QStringLiteral("Export-Datei \"PreisrichterGrafiken.pdf\" wurde erstellt."));
    // With a page range pdfinfo lists the size of every page and not only of the first.
    const QString info = runTool(QStringLiteral("pdfinfo"), {QStringLiteral("-f"), QStringLiteral("1"),
                                                             QStringLiteral("-l"), QStringLiteral("6"), pdf});
    EXPECT_TRUE(info.contains(QStringLiteral("Pages:           6"))) << info.toStdString();
    // Pages follow the rows of the group table, so row 0 is page 1. Each page is as many points
    // wide and high as its picture has pixels.
    for (int row = 0; row < dm().tbl_Gruppe.recordCount(); ++row) {
        const int group = dm().tbl_Gruppe.valueAt(row, QStringLiteral("id")).toInt();
        const QImage picture(Tfrm_Diagramm::exportPicture(path(), group));
        ASSERT_FALSE(picture.isNull());
        EXPECT_TRUE(info.contains(QStringLiteral("Page    %1 size:  %2 x %3 pts")
                                      .arg(row + 1)
                                      .arg(picture.width())
                                      .arg(picture.height())))
            << info.toStdString();
    }
    // The folder is opened, not the PDF itself, and only once.
    EXPECT_EQ(desktop.opened, QStringList{QFileInfo(pdf).absolutePath()});

    // Removed first, so that a file found after the cancelled run could only come from that run.
    QFile::remove(pdf);
    Dialogs::setNextAnswer(QMessageBox::Cancel);
    procRichterGrafiken(dm(), nullptr);
    EXPECT_FALSE(QFileInfo::exists(pdf));
}

}  // namespace
