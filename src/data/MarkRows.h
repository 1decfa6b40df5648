#pragma once

class Tdm;

// The rows that take the judges' marks: of a group (one per judge, participant and round) and of a
// place's tie-break (one entry per participant, one mark row per judge, entry and round). Each call
// is one unit of work, applied whole or not at all.
class MarkRows {
  public:
    explicit MarkRows(Tdm& dm) : m_dm(dm) {}

    // Creates the group's mark rows, once: judges × participants (withdrawn ones included) × rounds,
    // each with mark 0 and not counting. Nothing when the group has rows already. Returns the number
    // of rows created.
    int createGroupRows(int groupId);
    // Stores a group mark and records it in the journal of marks; false when the row no longer exists.
    bool storeMark(int markId, double value);

    // Gives every participant now holding `place` in the group an entry for the repetition, unless it
    // has one, and every entry of that place and repetition without marks its mark rows (for each
    // judge of the group and each round). Participants are taken only while the group has judges.
    void createTieBreakRows(int groupId, int place, int repetition);
    bool storeTieBreakMark(int markId, double value);

  private:
    Tdm& m_dm;
};
