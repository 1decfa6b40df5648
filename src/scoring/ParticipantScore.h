#pragma once

class Tdm;

// The scoring rules of one participant or tie-break entry: seven judges, six judges, and the count
// of a group's judges that chooses between them and the evaluation method.
class ParticipantScore {
  public:
    explicit ParticipantScore(Tdm& dm) : m_dm(dm) {}

    // Number of judges assigned to the group.
    int judgesOfGroup(int groupId);
    // Score of a participant (tieBreak false) or of a tie-break entry (true) by the seven-judge or
    // the six-judge rule; both set `gewertet` of the marks.
    double sevenJudgeScore(int id, bool tieBreak);
    double sixJudgeScore(int id, bool tieBreak);
    // Total of all marks of a tie-break entry.
    double tieBreakTotal(int entryId);

  private:
    Tdm& m_dm;
};
