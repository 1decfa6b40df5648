#pragma once

class Tdm;

// The groups of the open event, as the group table holds them in their order; moving and deleting
// act on the table's current group.
class GroupOrder {
  public:
    enum class Direction { Up, Down };

    explicit GroupOrder(Tdm& dm) : m_dm(dm) {}

    // Inserts a row for a new group of the current event, danced in one round; the group editor
    // fills in the rest, and the group takes the last place when it is posted.
    void insertGroup();
    // Swaps the places of the current group and its neighbour. The neighbour becomes the current
    // group, so the highlighted place in the list stays where it was. False, changing nothing, for
    // the first group up or the last one down.
    bool moveGroup(Direction direction);
    // Deletes the current group with its judge assignments (the judges stay). False, deleting
    // nothing, while the group holds participants, withdrawn ones included.
    bool deleteGroup();

  private:
    Tdm& m_dm;
};
