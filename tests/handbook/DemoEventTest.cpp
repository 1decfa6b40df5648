/*
 * Creates the demonstration event in a fresh program folder and checks it through SQL counts and
 * comma-joined columns. The first test pins down the content: clubs, judges, two final groups and
 * a tie settled by a dance-off. The second creates the event twice to show that master data is
 * shared while the event itself is new. The last goes through the main window's menu and expects
 * the new event to be the current row afterwards.
 */
#include "ProgramFolderFixture.h"
#include "app/u_Main.h"
#include "data/u_dm.h"
#include "scoring/DemoEvent.h"
#include "scoring/GroupStatus.h"
#include "ui/Dialogs.h"

#include <QMenu>
#include <QStandardPaths>
#include <QToolButton>

namespace {

class DemoEventTest : public ProgramFolderTest {
  protected:
    // GoogleTest builds a new fixture object for each test, so the data module is started anew and
    // no event carries over from one test to the next.
    DemoEventTest() { startDataModule(); }
};

TEST_F(DemoEventTest, IsACompleteScoredEventWithOneDecidedDanceOff) {
    const int event = DemoEvent(dm()).create();
    EXPECT_EQ(
        scalar(
            QStringLiteral("select count(*) from Veranstaltung_Verein where Veranstaltung_id=%1").arg(event)),
        3);
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from Veranstaltung_Richter where Veranstaltung_id=%1")
                         .arg(event)),
              5);
    const QString groups = column(
        QStringLiteral("select id as x from Gruppe where Veranstaltung_id=%1 order by Sort").arg(event));
    // The ids arrive as one string such as "7,8". The size check must stop the test here, since
    // section() would give an empty string for a missing group and toInt() would turn that into 0.
    ASSERT_EQ(groups.split(',').size(), 2);
    const int young = groups.section(',', 0, 0).toInt();
    const int active = groups.section(',', 1, 1).toInt();

    // Every mark is keyed and inside the event's range; the groups are final.
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from Wertung w, Teilnehmer t, Gruppe g where "
                                    "w.Teilnehmer_id=t.id and t.Gruppe_id=g.id and g.Veranstaltung_id=%1 "
                                    "and w.Wertung between 0.1 and 10")
                         .arg(event)),
              5 * 5 + 5 * 5 * 2);
    // The count above is 25 + 50 = 75 marks. A mark that is missing or outside 0.1 to 10 is not
    // counted, so a wrong total covers both cases.
    for (int group : {young, active}) {
        SCOPED_TRACE(group);
        EXPECT_EQ(groupStatus(dm(), group).state, GroupStatus::State::Final);
        // Five different places without a gap also mean that no tie is left; a shared first place
        // would read "1,1,3,4,5".
        EXPECT_EQ(column(QStringLiteral("select Platz as x from Teilnehmer where Gruppe_id=%1 order by Platz")
                             .arg(group)),
                  QStringLiteral("1,2,3,4,5"));
    }
    // The two equal dancers of the younger group danced off; the higher start number won.
    EXPECT_EQ(column(QStringLiteral("select distinct tr.Platz as x from Teilnehmer_Rittern tr, Teilnehmer t "
                                    "where tr.Teilnehmer_id=t.id and t.Gruppe_id=%1")
                         .arg(young)),
              QStringLiteral("1"));
    // Sorted by place, "4,2" means number 4 came first and number 2 second.
    EXPECT_EQ(
        column(QStringLiteral("select Nr as x from Teilnehmer where Gruppe_id=%1 and Platz<=2 order by Platz")
                   .arg(young)),
        QStringLiteral("4,2"));
}

TEST_F(DemoEventTest, ASecondOneReusesTheClubsDancersAndJudges) {
    DemoEvent(dm()).create();
    // The number of persons is remembered instead of written down, so the demonstration data may
    // grow without breaking this test. What counts is that the second run adds none.
    const QVariant persons = scalar(QStringLiteral("select count(*) from Person"));
    DemoEvent(dm()).create();
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from Verein")), 3);
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from Richter")), 5);
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from Person")), persons);
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from Veranstaltung")), 2);
}

TEST_F(DemoEventTest, TheBackupMenuCreatesItAndTheEventListShowsItSelected) {
    QStandardPaths::setTestModeEnabled(true);
    // From here on message boxes are recorded instead of waiting for a click, which would hang the
    // test. It has to be on before the menu item is triggered.
    Dialogs::startScript();
    Tfrm_Main frm(dm());
    frm.show();
    QAction* item = frm.findChild<QToolButton*>(QStringLiteral("sbtn_Backup"))
                        ->menu()
                        ->findChild<QAction*>(QStringLiteral("act_DemoEvent"));
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->text(), QStringLiteral("Beispielveranstaltung anlegen"));
    item->trigger();
    // An empty list means that creating the event raised no message; if there were one, its text
    // is printed with the failure.
    EXPECT_TRUE(Dialogs::texts().isEmpty()) << Dialogs::texts().join('|').toStdString();
    EXPECT_EQ(dm().tbl_Veranstaltung.value(QStringLiteral("Bezeichnung")).toString().trimmed(),
              QStringLiteral("Beispielveranstaltung"));
    frm.hide();
    Dialogs::stopScript();
}

}  // namespace
