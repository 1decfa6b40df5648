#pragma once

class Tdm;

// The medal table: first, second and third places per club over all groups of the current event.
class MedalTable {
  public:
    explicit MedalTable(Tdm& dm) : m_dm(dm) {}

    // Rebuilds tmpMedallienspiegel for the data module's current event.
    void build();

  private:
    Tdm& m_dm;
};
