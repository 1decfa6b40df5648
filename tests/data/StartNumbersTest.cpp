/*
 * Runs StartNumbers against a database holding one event with two groups, and checks both its
 * questions about the numbers and the calls that rewrite them. The fixture fills the second group
 * once. The tests enter rows into the first group, build a StartNumbers for it and read the table
 * back with SQL, so a statement that reaches past its group shows up in the second group's rows.
 */
#include "CompetitionBuilder.h"
#include "ProgramFolderFixture.h"
#include "data/StartNumbers.h"
#include "data/u_dm.h"

#include <algorithm>

namespace {

using Gaps = QList<std::pair<int, int>>;

// Two groups of one event; the other group's numbers must never count or change.
class StartNumbersTest : public ProgramFolderTest {
  protected:
    StartNumbersTest() {
        startDataModule();
        CompetitionBuilder build(dm().Db);
        const int club = build.club(QStringLiteral("Ruhpolding"));
        const int event =
            build.event(QStringLiteral("Gaupreisplatteln"), {}, QStringLiteral("Ruhpolding"), club);
        group = build.group(event, QStringLiteral("Buam"));
        other = build.group(event, QStringLiteral("Dirndl"));
        // These numbers hold a repeated 1 and a gap from 1 to 5, so a check that lost its group
        // filter would report them for the first group.
        for (int nr : {1, 1, 5})
            build.dancer(other, nr, QStringLiteral("Anderer"), QStringLiteral("Gruppe"), club);
        m_club = club;
    }
    // Returns the new ids in the order of the numbers, so that a test can name a row by its
    // position in the list.
    QList<int> enter(const QList<int>& numbers) {
        QList<int> ids;
        CompetitionBuilder build(dm().Db);
        for (int nr : numbers)
            ids << build.dancer(group, nr, QStringLiteral("Huber"), QStringLiteral("Sepp"), m_club);
        return ids;
    }
    // Lists by id, which is the order of entry, not by number; a row without a number shows as
    // '-'.
    QString numbersOf(int groupId) {
        return column(
            QStringLiteral(
                "select COALESCE(Nr || '', '-') as x from Teilnehmer where Gruppe_id=%1 order by id")
                .arg(groupId));
    }

    int group = 0;
    int other = 0;

  private:
    int m_club = 0;
};

TEST_F(StartNumbersTest, ChecksLookOnlyAtTheGroupsPositiveNumbers) {
    struct Case {
        QList<int> numbers;
        bool none;
        bool oneMissing;
        QList<int> repeated;
        Gaps gaps;
    };
    // A gap is the pair of numbers on either side of it: 1,2,4,5,7 gives 2-4 and 5-7. A missing 1
    // is reported apart from the gaps, so 2,3,4 has none.
    const Case cases[] = {
        {{}, true, true, {}, {}},
        {{0, -2}, true, true, {}, {}},
        {{2, 3, 4}, false, true, {}, {}},
        // A repeat breaks the run too; the window reports repeats before gaps.
        {{1, 3, 3, 2, 2}, false, false, {2, 3}, {{2, 2}, {3, 3}}},
        {{1, 2, 4, 5, 7}, false, false, {}, {{2, 4}, {5, 7}}},
        {{1, 0, 3, 2, -1}, false, false, {}, {}},
    };
    for (const Case& c : cases) {
        // The cases share one database, so the rows of the case before have to go first.
        exec(QStringLiteral("delete from Teilnehmer where Gruppe_id=%1").arg(group));
        enter(c.numbers);
        StartNumbers numbers(dm(), group);
        SCOPED_TRACE(numbersOf(group).toStdString());
        EXPECT_EQ(numbers.hasNoNumbers(), c.none);
        EXPECT_EQ(numbers.numberOneMissing(), c.oneMissing);
        EXPECT_EQ(numbers.repeatedNumbers(), c.repeated);
        EXPECT_EQ(numbers.numberGaps(), c.gaps);
    }
}

TEST_F(StartNumbersTest, ChangesStayInTheGroup) {
    const QList<int> ids = enter({7, 0, 3});
    StartNumbers numbers(dm(), group);

    numbers.drawNumbers(3);
    QStringList drawn = numbersOf(group).split(',');
    // The draw may hand out 1 to 3 in any order; just the sorted list is certain.
    std::sort(drawn.begin(), drawn.end());
    EXPECT_EQ(drawn, QStringList({"1", "2", "3"}));

    // The list gives ids[2] the 1, ids[0] the 2 and ids[1] the 3, which reads 2,3,1 by id.
    numbers.numberInOrder({ids[2], ids[0], ids[1]});
    EXPECT_EQ(numbersOf(group), QStringLiteral("2,3,1"));

    numbers.clearNumbers();
    EXPECT_EQ(numbersOf(group), QStringLiteral("-,-,-"));
    EXPECT_EQ(numbersOf(other), QStringLiteral("1,1,5"));
}

TEST_F(StartNumbersTest, RowsWithoutAPersonGoFromEveryGroup) {
    enter({1});
    exec(QStringLiteral("insert into Teilnehmer (Gruppe_id, Person_id) values (%1, NULL), (%2, -1)")
             .arg(group)
             .arg(other));
    StartNumbers(dm(), group).removeParticipantsWithoutPerson();
    EXPECT_EQ(scalar("select count(*) from Teilnehmer where Person_id is null or Person_id=-1").toInt(), 0);
    // Left are the three rows of the fixture and the one entered here.
    EXPECT_EQ(scalar("select count(*) from Teilnehmer").toInt(), 4);
}

}  // namespace
