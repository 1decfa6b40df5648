/*
 * Checks the medal table that procMedallienspiegel() builds for the event chosen by selectEvent(),
 * which therefore has to be called first. Places are stored directly instead of being worked out
 * from marks, then the procedure runs and table() reads the result back as text. That query does
 * not filter by event, so rows left over from an earlier run would make a comparison fail.
 */
#include "ScoringFixture.h"
#include "data/u_dm.h"

#include "platform/sql/Statement.h"

#include <QStringList>

class MedalTableTest : public ScoringTest {
  protected:
    // The club is passed as text so that a test can also give "NULL" or "-1" for a participant
    // without a club.
    int placed(int group, int place, const QString& club, bool withdrawn = false) {
        const int participant = addParticipant(group, 0, club, withdrawn);
        exec(QStringLiteral("update Teilnehmer set Platz=%1 where id=%2").arg(place).arg(participant));
        return participant;
    }
    // "club: Platz1 Platz2 Platz3 Anzahl Punkte" per row of the event, by club.
    QStringList table() {
        QStringList rows;
        // The expected lists compare by position, so the rows need a fixed order.
        Statement rowsOf(dm().Db,
                         QStringLiteral("select Verein_id, Platz1, Platz2, Platz3, Anzahl, Punkte, "
                                        "Veranstaltung_id from tmpMedallienspiegel order by Verein_id"));
        while (rowsOf.step())
            rows << QStringLiteral("%1@%7: %2 %3 %4 %5 %6")
                        .arg(rowsOf.value(0).toInt())
                        .arg(rowsOf.value(1).toInt())
                        .arg(rowsOf.value(2).toInt())
                        .arg(rowsOf.value(3).toInt())
                        .arg(rowsOf.value(4).toInt())
                        .arg(rowsOf.value(5).toInt())
                        .arg(rowsOf.value(6).toInt());
        return rows;
    }
};

TEST_F(MedalTableTest, CountsFirstToThirdPlacesPerClubOverAllGroups) {
    const int x = addClub("X"), y = addClub("Y"), z = addClub("Z");
    const QString X = QString::number(x), Y = QString::number(y), Z = QString::number(z);
    // The expected rows are the same whether club X, nobody or id 999 organises the event.
    for (const QString& organiser : {X, QStringLiteral("NULL"), QStringLiteral("999")}) {
        SCOPED_TRACE(organiser.toStdString());
        const int event = addEvent(QStringLiteral("Summe"), 3, organiser);
        const int buam = addGroup(event, 3);
        const int dirndl = addGroup(event, 3);
        placed(buam, 1, X);
        placed(buam, 1, X);        // a shared first place counts for each
        placed(buam, 3, X, true);  // withdrawn, but holding the place
        placed(dirndl, 2, Y);
        placed(dirndl, 4, Z);
        placed(dirndl, 7, Z);
        placed(dirndl, 1, QStringLiteral("-1"));  // no club: not counted
        placed(dirndl, 1, QStringLiteral("NULL"));
        selectEvent(event);
        dm().procMedallienspiegel();
        const QString e = QString::number(event);
        // Points are 3, 2 and 1 for places one to three: X gets 2*3 + 1*1 = 7. Z, placed fourth
        // and seventh, still has a row of zeros.
        EXPECT_EQ(table(), QStringList({X + "@" + e + ": 2 0 1 3 7", Y + "@" + e + ": 0 1 0 1 2",
                                        Z + "@" + e + ": 0 0 0 0 0"}));
    }
}

TEST_F(MedalTableTest, IsRebuiltForTheCurrentEventOnly) {
    // The same club starts in both events, so counts carried over from the first would show up in
    // its row.
    const int club = addClub("X");
    const int first = addEvent();
    placed(addGroup(first, 3), 1, QString::number(club));
    const int second = addEvent();
    placed(addGroup(second, 3), 2, QString::number(club));
    selectEvent(first);
    dm().procMedallienspiegel();
    selectEvent(second);
    dm().procMedallienspiegel();
    EXPECT_EQ(table(), QStringList({QStringLiteral("%1@%2: 0 1 0 1 2").arg(club).arg(second)}));

    // Without any groups the rebuild must still remove the second event's row.
    const int empty = addEvent();
    selectEvent(empty);
    dm().procMedallienspiegel();
    EXPECT_TRUE(table().isEmpty());
}
