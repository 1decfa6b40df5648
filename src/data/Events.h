#pragma once

class Tdm;

// The events of the event list; each change acts on the event table's current row.
class Events {
  public:
    explicit Events(Tdm& dm) : m_dm(dm) {}

    // Inserts a row for a new event with the values every event starts with; the event editor
    // fills in the rest and posts it.
    void insertEvent();
    // Locks the current event against changes, or unlocks a locked one.
    void toggleLock();
    // Deletes the current event with the journal of its marks. Its groups, participants and marks
    // stay in the database, out of reach.
    void deleteEvent();

  private:
    Tdm& m_dm;
};
