/*
 * Tests the window that prints the judges' lists: which groups and judges it offers, how ticks are
 * set and kept, and what comes out for one ticked group, for several, and for a choice that leaves
 * nothing to print. SetUp reads the event's group and judge ids in list order, so a row number in
 * a test is also an index into groups and, while all judges are listed, into judges. Tests shape
 * the outcome by changing the judges' assignments in the database and then ticking rows. Printing
 * ends in a preview, a PDF or a message, and each way is checked.
 */
#include "DesktopStandIn.h"
#include "ModalAnswer.h"
#include "ReportTestSupport.h"
#include "data/u_dm.h"
#include "platform/report/widgets/ReportPreview.h"
#include "platform/report/widgets/ReportRunner.h"
#include "reports/u_RichterListendruck.h"
#include "ui/Dialogs.h"

#include <QApplication>
#include <QCheckBox>
#include <QFileInfo>
#include <QListWidget>

namespace {

class JudgesListTest : public ReportTest {
  protected:
    void SetUp() override {
        ReportTest::SetUp();
        openFixtureEvent();
        for (int row = 0; row < dm().tbl_Gruppe.recordCount(); ++row)
            groups << dm().tbl_Gruppe.valueAt(row, QStringLiteral("id")).toInt();
        // The tests address rows 0 to 5 directly. A failed assertion in SetUp keeps the test body
        // from running with too few groups.
        ASSERT_EQ(groups.size(), 6);
        // The ids arrive as one comma-separated string. Sorting by Nr matches the order of the
        // judges in the window, so judges[0] is the one shown as number 1.
        for (const QString& id :
             column(QStringLiteral("select Richter_id as x from Veranstaltung_Richter where "
                                   "Veranstaltung_id=%1 order by Nr")
                        .arg(event.eventId))
                 .split(','))
            judges << id.toInt();
        runner = std::make_unique<ReportRunner>(dm().Db, path(), nullptr);
        Dialogs::startScript();
    }
    void TearDown() override { Dialogs::stopScript(); }

    // Opens the window on the main window's current group.
    std::unique_ptr<Tfrm_RichterListendruck> open(int currentGroup) {
        EXPECT_TRUE(dm().tbl_Gruppe.locate({QStringLiteral("id")}, {currentGroup}));
        auto frm = std::make_unique<Tfrm_RichterListendruck>(dm(), *runner);
        frm->show();
        return frm;
    }
    static void tick(QListWidget* list, std::initializer_list<int> rows) {
        // Clears every row first, because the window opens with the current group already ticked.
        for (int i = 0; i < list->count(); ++i) list->item(i)->setCheckState(Qt::Unchecked);
        for (int row : rows) list->item(row)->setCheckState(Qt::Checked);
    }
    static QList<int> ticked(const QListWidget* list) {
        QList<int> rows;
        for (int i = 0; i < list->count(); ++i)
            if (list->item(i)->checkState() == Qt::Checked)
                rows << i;
        return rows;
    }
    // Leaves the judge only on these groups.
    void assign(int judge, const QList<int>& onlyGroups) {
        // Removes the judge from all groups before adding the listed ones, so an empty list leaves
        // the judge on none. The number is copied from the judge's entry for the event.
        exec(QStringLiteral("delete from Gruppe_Richter where Richter_id=%1").arg(judge));
        for (int group : onlyGroups)
            exec(QStringLiteral(
                     "insert into Gruppe_Richter (Gruppe_id, Richter_id, Nr) select %1, Richter_id, Nr "
                     "from Veranstaltung_Richter where Richter_id=%2")
                     .arg(group)
                     .arg(judge));
    }

    QList<int> groups;
    QList<int> judges;
    std::unique_ptr<ReportRunner> runner;
    DesktopStandIn desktop;
};

TEST_F(JudgesListTest, OpensOnTheCurrentGroupWithAllTheEventsJudges) {
    assign(judges[4], {groups[1]});
    auto frm = open(groups[1]);
    // Taking the focus does not choose another group.
    frm->activateWindow();
    frm->cb_Gruppen->setFocus();
    QApplication::processEvents();
    ASSERT_EQ(frm->cb_Gruppen->count(), 6);
    EXPECT_EQ(ticked(frm->cb_Gruppen), QList<int>{1});
    // sli holds the group ids and slr the judge ids, both as text and in the order of the rows.
    EXPECT_EQ(frm->sli[1], QString::number(groups[1]));
    EXPECT_EQ(frm->cb_Gruppen->item(0)->text(), QStringLiteral("Buben 6–8 Jahre"));
    ASSERT_EQ(frm->cb_Richter->count(), 5);
    EXPECT_TRUE(ticked(frm->cb_Richter).isEmpty());
    EXPECT_EQ(frm->cb_Richter->item(0)->text(), QStringLiteral("1 Kofler Alois"));
    EXPECT_EQ(frm->slr.size(), 5);
    EXPECT_EQ(frm->slr[4], QString::number(judges[4]));
    EXPECT_EQ(dm().tbl_Gruppe.value(QStringLiteral("id")).toInt(), groups[1]);  // the main window stays

    // Choosing a group lists the judges that sit on it.
    assign(judges[0], {groups[0]});
    // The assignment above was changed while the window was open, so the count is right only if
    // choosing a group reads the judges afresh. The first judge now sits only on row 0 and the
    // fifth only on row 1, which leaves three of five for row 2, starting with number 2.
    frm->cb_Gruppen->setCurrentRow(2);
    EXPECT_EQ(frm->cb_Richter->count(), 3);
    EXPECT_EQ(frm->cb_Richter->item(0)->text(), QStringLiteral("2 Strobl Martin"));
    frm->cb_Gruppen->setCurrentRow(0);
    EXPECT_EQ(frm->slr, (QStringList{QString::number(judges[0]), QString::number(judges[1]),
                                     QString::number(judges[2]), QString::number(judges[3])}));
}

TEST_F(JudgesListTest, TicksStayWhenTheWindowIsMinimisedAndRestored) {
    auto frm = open(groups[0]);
    tick(frm->cb_Gruppen, {0, 3});
    tick(frm->cb_Richter, {2});
    frm->showMinimized();
    frm->showNormal();
    frm->hide();  // a window manager may unmap a minimised window
    frm->show();
    // Showing the window again must not repeat its opening steps, which would tick only the
    // current group and clear the judges.
    EXPECT_EQ(ticked(frm->cb_Gruppen), (QList<int>{0, 3}));
    EXPECT_EQ(ticked(frm->cb_Richter), QList<int>{2});
}

TEST_F(JudgesListTest, MenusTickAllOrNoneAndNoGroupPrintsNothing) {
    auto frm = open(groups[0]);
    // The menu entries are taken by position: 0 ticks every row and 1 clears them, so a new entry
    // placed before them would break this test.
    frm->cb_Gruppen->actions()[0]->trigger();
    EXPECT_EQ(ticked(frm->cb_Gruppen).size(), 6);
    frm->cb_Richter->actions()[0]->trigger();
    EXPECT_EQ(ticked(frm->cb_Richter).size(), 5);
    frm->cb_Richter->actions()[1]->trigger();
    EXPECT_TRUE(ticked(frm->cb_Richter).isEmpty());
    EXPECT_EQ(frm->cb_Gruppen->actions()[1]->text(), QStringLiteral("Keine Gruppe auswählen"));
    frm->cb_Gruppen->actions()[1]->trigger();
    EXPECT_TRUE(ticked(frm->cb_Gruppen).isEmpty());

    frm->procPrint();
    EXPECT_EQ(Dialogs::texts(), QStringList{QStringLiteral("Bitte eine Gruppe zum Drucken auswählen.")});
    // The message has to come before any template is loaded.
    EXPECT_FALSE(runner->isLoaded());
}

TEST_F(JudgesListTest, OneTickedGroupPrintsThatGroupsSheet) {
    exec(QStringLiteral("update Gruppe set Durchgaenge=3 where id=%1").arg(groups[2]));
    auto frm = open(groups[0]);
    tick(frm->cb_Gruppen, {2});
    bool previewed = false;
    closeNextModal([&previewed](QWidget* modal) { previewed = qobject_cast<ReportPreview*>(modal); });
    frm->procPrint();
    EXPECT_TRUE(previewed);
    // Row 0 is the current group but row 2 is ticked, so this shows that the tick decides what is
    // printed.
    EXPECT_EQ(runner->variable(QStringLiteral("Gruppe_id")).toInt(), groups[2]);
    EXPECT_EQ(runner->variable(QStringLiteral("Durchgang")).toInt(), 1);
    EXPECT_EQ(QFileInfo(runner->fileName()).fileName(), QStringLiteral("PreisrichterWertung3.fr3"));
    EXPECT_FALSE(runner->outlineVisible());

    exec(QStringLiteral("update Veranstaltung set ListenMitNamen=True where id=%1").arg(event.eventId));
    // The setting was written straight to the database; the open table has to read it again before
    // the window can act on it.
    dm().tbl_Veranstaltung.refresh();
    EXPECT_EQ(QFileInfo(frm->funcReportName(groups[1])).fileName(),
              QStringLiteral("PreisrichterWertung_einfach.fr3"));
}

TEST_F(JudgesListTest, SeveralGroupsGiveOneSheetPerJudgeAndGroupInOnePdf) {
    // Two judges and two groups make four pairs, but each judge sits on only one of the groups, so
    // two sheets remain. The assignment is crossed on purpose: sorted by judge, Kofler's sheet for
    // row 1 comes before Strobl's for row 0, while sorting by group would turn them round.
    assign(judges[0], {groups[1]});
    assign(judges[1], {groups[0]});
    auto frm = open(groups[0]);
    tick(frm->cb_Gruppen, {0, 1});
    tick(frm->cb_Richter, {0, 1});
    frm->cbx_Export->setChecked(true);
    frm->procPrint();

    const QString pdf = path(QStringLiteral("Wertungsliste.pdf"));
    ASSERT_TRUE(QFileInfo::exists(pdf)) << Dialogs::texts().join('\n').toStdString();
    EXPECT_TRUE(pdfInfo(pdf).contains(QStringLiteral("Pages:           2")));
    EXPECT_TRUE(pdfInfo(pdf).contains(QStringLiteral("Keywords:        Wertungsliste")));
    // By judge, then by group.
    const QString text = pdfText(pdf);
    const qsizetype first = text.indexOf(QStringLiteral("Kofler")),
                    second = text.indexOf(QStringLiteral("Strobl"));
    EXPECT_TRUE(first >= 0 && second > first) << text.toStdString();
    EXPECT_TRUE(text.indexOf(QStringLiteral("Madln 6–8 Jahre")) <
                text.indexOf(QStringLiteral("Buben 6–8 Jahre")));
    // What is opened on the desktop is the folder that holds the PDF, not the PDF itself.
    EXPECT_EQ(desktop.opened, QStringList{QFileInfo(pdf).absolutePath()});
}

TEST_F(JudgesListTest, NoJudgeOnATickedGroupIsToldNotPrinted) {
    assign(judges[2], {groups[4]});
    exec(QStringLiteral("delete from Teilnehmer where Gruppe_id=%1").arg(groups[5]));
    assign(judges[3], {groups[5]});
    auto frm = open(groups[0]);
    tick(frm->cb_Gruppen, {0, 1, 5});
    tick(frm->cb_Richter, {2, 3});  // one sits elsewhere, the other on a group without participants
    frm->procPrint();
    // Three groups and two judges make six pairs without a sheet, yet only one message may appear
    // for the whole run.
    ASSERT_EQ(Dialogs::texts().size(), 1);
    EXPECT_TRUE(Dialogs::texts().front().contains(QStringLiteral("nichts zu drucken")));
    EXPECT_FALSE(runner->isLoaded());
}

}  // namespace
