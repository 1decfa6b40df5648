#pragma once

#include <QList>

class Tdm;

// Which judges serve at an event and which of them judge a group, with their judge numbers.

// The judges of the event, in no particular order.
QList<int> judgesOfEvent(Tdm& dm, int eventId);
int judgeCountOfEvent(Tdm& dm, int eventId);
void removeJudgeFromEvent(Tdm& dm, int judgeId, int eventId);

// Gives the group every judge of the event with the judge number the judge has there.
void copyEventJudgesToGroup(Tdm& dm, int groupId, int eventId);
void removeJudgeFromGroup(Tdm& dm, int judgeId, int groupId);
// Numbers the group's judges 1, 2, 3 … in this order.
void numberGroupJudges(Tdm& dm, int groupId, const QList<int>& judgeIds);
