#pragma once

#include <QString>

class Tdm;

// Questions that many windows and services ask; each is answered here and nowhere else.

// The number of rounds the group dances; 0 for a group that does not exist.
int roundsOfGroup(Tdm& dm, int groupId);
// The group's name without surrounding blanks; empty for a group that does not exist.
QString groupName(Tdm& dm, int groupId);
// Whether the event at the event list's current row is locked for changes. A row being inserted is
// never locked.
bool isEventLocked(const Tdm& dm);
