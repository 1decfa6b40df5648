/*
 * Checks how GroupOrder moves and deletes the current group of the group table. The fixture stores
 * one event with four groups and makes that event current; the tests then choose a group by its
 * row, call GroupOrder and compare the stored order and the state of the table. They write some
 * rows past the table object, so they refresh it before moveTo.
 */
#include "CompetitionBuilder.h"
#include "ProgramFolderFixture.h"
#include "data/GroupOrder.h"
#include "data/u_dm.h"

namespace {

// An event with the groups A to D in this order, current in the group table.
class GroupOrderTest : public ProgramFolderTest {
  protected:
    GroupOrderTest() {
        startDataModule();
        CompetitionBuilder build(dm().Db);
        event = build.event(QStringLiteral("Gaupreisplatteln"), QDate(2026, 6, 14), QStringLiteral("Inzell"),
                            build.club(QStringLiteral("Inzell")));
        for (const char* name : {"A", "B", "C", "D"}) groups << build.group(event, QLatin1String(name));
        dm().tbl_Veranstaltung.refresh();
        EXPECT_TRUE(dm().tbl_Veranstaltung.locate({"id"}, {event}));
    }
    QString order() {
        return column(
            QStringLiteral("select Bezeichnung as x from Gruppe where Veranstaltung_id=%1 order by Sort, id")
                .arg(event));
    }
    QString current() { return dm().tbl_Gruppe.value("Bezeichnung").toString(); }

    GroupOrder groupOrder() { return GroupOrder(dm()); }
    int event = 0;
    QList<int> groups;
};

TEST_F(GroupOrderTest, MovedGroupSwapsWithItsNeighbourWhichBecomesCurrent) {
    using Direction = GroupOrder::Direction;
    struct Case {
        int row;
        Direction direction;
        bool moved;
        const char* order;
        const char* current;
    } const cases[] = {
        {0, Direction::Up, false, "A,B,C,D", "A"},
        {3, Direction::Down, false, "A,B,C,D", "D"},
        {2, Direction::Up, true, "A,C,B,D", "B"},
        {1, Direction::Down, true, "A,C,B,D", "C"},  // in the other direction
        {1, Direction::Up, true, "B,A,C,D", "A"},
    };
    for (const Case& c : cases) {
        // Puts the groups back to Sort 0 to 3, since the case before may have swapped two of them.
        exec(QStringLiteral(
                 "update Gruppe set Sort=case id when %1 then 0 when %2 then 1 when %3 then 2 else 3 end")
                 .arg(groups[0])
                 .arg(groups[1])
                 .arg(groups[2]));
        dm().tbl_Gruppe.refresh();
        dm().tbl_Gruppe.moveTo(c.row);
        // Row 2 moved up: C changes places with B, which gives A,C,B,D. The table stays on row 2,
        // where B now stands. At either end nothing moves and the result is false.
        EXPECT_EQ(groupOrder().moveGroup(c.direction), c.moved) << c.row;
        EXPECT_EQ(order(), QLatin1String(c.order)) << c.row;
        EXPECT_EQ(dm().tbl_Gruppe.recNo(), c.row) << "the highlighted place stays";
        EXPECT_EQ(current(), QLatin1String(c.current)) << c.row;
    }
}

TEST_F(GroupOrderTest, GroupWithParticipantsIsNotDeletedEvenIfAllWithdrew) {
    CompetitionBuilder build(dm().Db);
    const int judge = build.judge(QStringLiteral("Kofler"), QStringLiteral("Alois"));
    build.groupJudge(groups[1], judge, 1);
    build.groupJudge(groups[2], judge, 1);
    // The only participant of B is a withdrawn one, which is enough to keep the group.
    build.dancer(groups[1], 1, QStringLiteral("Huber"), QStringLiteral("Sepp"), 0, true);
    dm().tbl_Gruppe.refresh();

    dm().tbl_Gruppe.moveTo(1);
    EXPECT_FALSE(groupOrder().deleteGroup());
    EXPECT_EQ(order(), QStringLiteral("A,B,C,D"));
    EXPECT_EQ(scalar("select count(*) from Gruppe_Richter").toInt(), 2);

    dm().tbl_Gruppe.moveTo(2);
    EXPECT_TRUE(groupOrder().deleteGroup());
    EXPECT_EQ(order(), QStringLiteral("A,B,D"));
    // The same judge was assigned to B and C; just the assignment of C goes with its group.
    EXPECT_EQ(column("select Gruppe_id as x from Gruppe_Richter"), QString::number(groups[1]));
    EXPECT_EQ(scalar("select count(*) from Richter").toInt(), 1);  // the judge stays
    EXPECT_EQ(dm().tbl_Gruppe.recordCount(), 3);
}

}  // namespace
