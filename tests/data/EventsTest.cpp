/*
 * Checks that Events deletes the current event together with its journal entries while the groups
 * stay behind. The fixture starts the data module; the test builds two events alike, puts the
 * event table on the first, deletes it and reads the remaining rows with plain SQL.
 */
#include "CompetitionBuilder.h"
#include "ProgramFolderFixture.h"
#include "data/Events.h"
#include "data/u_dm.h"

namespace {

class EventsTest : public ProgramFolderTest {
  protected:
    EventsTest() { startDataModule(); }
};

TEST_F(EventsTest, DeletedEventTakesItsJournalButLeavesItsGroups) {
    CompetitionBuilder build(dm().Db);
    const int club = build.club(QStringLiteral("Inzell"));
    QList<int> events;
    for (const char* title : {"Gaufest", "Herbstplatteln"}) {
        const int event =
            build.event(QLatin1String(title), QDate(2026, 6, 14), QStringLiteral("Inzell"), club);
        build.group(event, QStringLiteral("Buam"));
        exec(QStringLiteral("insert into MarkJournal (Veranstaltung_id, Kind) values (%1, 'entry')")
                 .arg(event));
        events << event;
    }
    Table& table = dm().tbl_Veranstaltung;
    table.refresh();
    ASSERT_TRUE(table.locate({"id"}, {events[0]}));

    Events(dm()).deleteEvent();
    EXPECT_EQ(column("select id as x from Veranstaltung"), QString::number(events[1]));
    EXPECT_EQ(column("select Veranstaltung_id as x from MarkJournal"), QString::number(events[1]));
    // Each event was given one group, so 2 shows that the deleted event's group is still stored.
    EXPECT_EQ(scalar("select count(*) from Gruppe").toInt(), 2);
}

}  // namespace
