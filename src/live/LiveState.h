#pragma once

#include <QMutex>

// What the live pages show of the running competition beyond the database: the event the main window
// has open and the scoreboard's group with the dancer on stage and the next one. The window thread
// publishes it, the server thread reads it; neither waits on the other for longer than a copy.
struct LiveSnapshot {
    int eventId = 0;
    int groupId = 0;    // the scoreboard's group; 0 while no scoreboard runs
    int currentNr = 0;  // start numbers; 0 for none
    int nextNr = 0;
    quint64 version = 0;  // counts the changes

    bool sameShow(const LiveSnapshot& other) const {
        return eventId == other.eventId && groupId == other.groupId && currentNr == other.currentNr &&
               nextNr == other.nextNr;
    }
};

class LiveState {
  public:
    // Takes the new state; the version moves on only when something changed.
    void publish(const LiveSnapshot& snapshot);
    LiveSnapshot snapshot() const;

  private:
    mutable QMutex m_mutex;
    LiveSnapshot m_snapshot;
};
