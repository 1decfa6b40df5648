#pragma once

#include <QList>
#include <utility>

class Tdm;

// The start numbers of one group's participants. A number of 0 or below, or none, counts as no
// number in every question.
class StartNumbers {
  public:
    StartNumbers(Tdm& dm, int groupId) : m_dm(dm), m_groupId(groupId) {}

    // The participants in the order of their records take the numbers of a fresh random
    // permutation of 1 … count; all others of the group get 0.
    void drawNumbers(int count);
    // Gives the participants the numbers 1, 2, 3 … in this order.
    void numberInOrder(const QList<int>& participantIds);
    void clearNumbers();

    bool hasNoNumbers();
    bool numberOneMissing();
    // The numbers that occur more than once, each named once.
    QList<int> repeatedNumbers();
    // Each pair of neighbouring numbers, in ascending order, between which numbers are missing.
    QList<std::pair<int, int>> numberGaps();

    // Removes participant rows without a person, in every group of every event.
    void removeParticipantsWithoutPerson();

  private:
    QList<int> firstColumn(const QString& sql);
    void run(const QStringList& statements);

    Tdm& m_dm;
    int m_groupId;
};
