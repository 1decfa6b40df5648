#pragma once

#include <QString>

class Tdm;

// An event copied with its groups.
struct CopiedEvent {
    qint64 id = 0;              // the new event
    QString failedGroupScript;  // the group inserts with their values, when they failed
};

// Copies an event for the next competition.
class EventCopy {
  public:
    explicit EventCopy(Tdm& dm) : m_dm(dm) {}

    // Copies the event row with a new title, unlocked, and its groups, committed once: a kill
    // leaves no copy or a whole one. When the groups cannot be copied, the event copy stays
    // without groups and failedGroupScript says what was tried.
    CopiedEvent copy(int sourceId, const QString& title);

  private:
    Tdm& m_dm;
};
