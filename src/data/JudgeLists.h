#pragma once

#include <QList>
#include <QString>

class Tdm;

// What the printing of the judges' lists asks: which judges to offer and which sheets to print.
namespace JudgeLists {

struct Judge {
    int id = 0;
    // The judge number, the last and the first name.
    QString label;
};

// The judges of the event, by their judge numbers.
QList<Judge> judgesOfEvent(Tdm& dm, int eventId);
// The judges of the group, by their judge numbers.
QList<Judge> judgesOfGroup(Tdm& dm, int groupId);

bool groupHasParticipants(Tdm& dm, int groupId);
bool isJudgeOfGroup(Tdm& dm, int judgeId, int groupId);

}  // namespace JudgeLists
