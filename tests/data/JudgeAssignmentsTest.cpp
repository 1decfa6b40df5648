/*
 * Checks the functions that list the judges of an event, copy them to its groups, renumber them
 * and take them away. Two events share one judge and two groups get the same judges, so a change
 * that reached too far would show in the other event or the other group. The builder fills the
 * tables first, then the functions work on them through the data module.
 */
#include "CompetitionBuilder.h"
#include "ProgramFolderFixture.h"
#include "data/JudgeAssignments.h"
#include "data/u_dm.h"

#include <algorithm>

namespace {

class JudgeAssignmentsTest : public ProgramFolderTest {
  protected:
    JudgeAssignmentsTest() { startDataModule(); }
    // The group's judges as "judge:number", by judge id.
    QString judgesOfGroup(int groupId) {
        return column(QStringLiteral("select Richter_id||':'||Nr as x from Gruppe_Richter where Gruppe_id=%1 "
                                     "order by Richter_id")
                          .arg(groupId));
    }
};

TEST_F(JudgeAssignmentsTest, GroupJudgesComeFromTheirEventAndChangeOnlyInTheirGroup) {
    CompetitionBuilder build(dm().Db);
    const int club = build.club(QStringLiteral("Ruhpolding"));
    const int event = build.event(QStringLiteral("Gaupreisplatteln"), {}, QStringLiteral("Ruhpolding"), club);
    const int otherEvent =
        build.event(QStringLiteral("Herbstplatteln"), {}, QStringLiteral("Ruhpolding"), club);
    const int a = build.judge(QStringLiteral("Auer"), QStringLiteral("Anton"));
    const int b = build.judge(QStringLiteral("Bauer"), QStringLiteral("Berta"));
    const int c = build.judge(QStringLiteral("Christl"), QStringLiteral("Carl"));
    build.eventJudge(event, a, 2);
    build.eventJudge(event, b, 1);
    build.eventJudge(event, c, 3);
    build.eventJudge(otherEvent, a, 1);
    const int group = build.group(event, QStringLiteral("Buam"));
    const int second = build.group(event, QStringLiteral("Dirndl"));

    // No order is expected of the result, so it is sorted before the comparison.
    QList<int> judges = judgesOfEvent(dm(), event);
    std::sort(judges.begin(), judges.end());
    EXPECT_EQ(judges, QList<int>({a, b, c}));
    EXPECT_EQ(judgeCountOfEvent(dm(), event), 3);
    EXPECT_EQ(judgeCountOfEvent(dm(), otherEvent), 1);

    copyEventJudgesToGroup(dm(), group, event);
    copyEventJudgesToGroup(dm(), second, event);
    const QString asInTheEvent = QStringLiteral("%1:2,%2:1,%3:3").arg(a).arg(b).arg(c);
    EXPECT_EQ(judgesOfGroup(group), asInTheEvent);

    // The place in the list becomes the number: c gets 1, a gets 2 and b gets 3.
    numberGroupJudges(dm(), group, {c, a, b});
    EXPECT_EQ(judgesOfGroup(group), QStringLiteral("%1:2,%2:3,%3:1").arg(a).arg(b).arg(c));
    removeJudgeFromGroup(dm(), a, group);
    // The others keep their numbers: after a with 2 is gone, b still has 3 and c still has 1.
    EXPECT_EQ(judgesOfGroup(group), QStringLiteral("%1:3,%2:1").arg(b).arg(c));
    EXPECT_EQ(judgesOfGroup(second), asInTheEvent);

    removeJudgeFromEvent(dm(), a, event);
    EXPECT_EQ(judgeCountOfEvent(dm(), event), 2);
    EXPECT_EQ(judgeCountOfEvent(dm(), otherEvent), 1);
}

}  // namespace
