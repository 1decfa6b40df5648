#pragma once

class Tdm;

// The judges' numbers within an event and in its groups' assignments.
class JudgeNumbers {
  public:
    explicit JudgeNumbers(Tdm& dm) : m_dm(dm) {}

    // True when the number is used more than once in the event.
    bool usedTwice(int eventId, int number);
    // The highest judge number of the event, 0 when none.
    int highest(int eventId);
    // Sets the number in all group assignments of the judge in the event.
    void setInGroups(int eventId, int judgeId, int number);

  private:
    Tdm& m_dm;
};
