#pragma once

class Tdm;

// Evaluating a group: every participant's score and total, then the places in ranking order.
class GroupEvaluation {
  public:
    explicit GroupEvaluation(Tdm& dm) : m_dm(dm) {}

    // Scores, totals and places of the whole group, as one unit of work.
    void evaluate(int groupId);
    // Places from the stored scores; only places from `fromPlace` on are written.
    void enterPlaces(int fromPlace, int groupId);
    // Marks two participants to show the total of all marks beside their score.
    void showTotals(int participantId, int otherParticipantId);

  private:
    Tdm& m_dm;
};
