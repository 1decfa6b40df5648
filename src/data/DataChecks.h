#pragma once

class Tdm;

// Questions about an event's or a group's stored data that decide what a window may do next.
class DataChecks {
  public:
    explicit DataChecks(Tdm& dm) : m_dm(dm) {}

    // True when no mark row exists yet for any participant of the group.
    bool groupHasNoMarkRows(int groupId);
    // True when the event charges fees (base fee plus group fees above 0.01).
    bool eventChargesFees(int eventId);
    // True when the club is registered for the event but has no participant in it.
    bool clubHasNoParticipant(int clubId, int eventId);
    // Refuses a mark of the group, or of its tie-breaks, that is no finite number (left by an
    // older program): throws SqlError whose German text names the participant and the judge.
    void checkMarksAreNumbers(int groupId);

  private:
    Tdm& m_dm;
};
