#pragma once

#include <QString>
#include <QVariant>

class Tdm;

// What a person entered as a dancer: names, club (-1 for none), sex (1 male, 2 female) and year of
// birth (kept only above 1900).
struct Dancer {
    QString firstName;
    QString surname;
    int clubId = -1;
    int sex = 1;
    int yearOfBirth = 0;
};

// The participants of a group: who joins it, who withdraws, who comes back and who leaves. A
// participant is addressed by its group and its person.
class Participants {
  public:
    explicit Participants(Tdm& dm) : m_dm(dm) {}

    // The participants of the group, withdrawn ones included.
    int participantCount(int groupId);
    // The group's highest start number; 0 when none is set.
    int highestStartNumber(int groupId);

    // A participant row for the person in the group, not withdrawn. A person may join a group twice.
    void addParticipant(int groupId, int personId);
    // Enters the dancer into the group: the person with the same names in any case, the same club
    // and sex, or else a new person. Gives the person's id.
    int enterDancer(int groupId, const Dancer& dancer);
    // Stores the corrected data of a person; the year of birth only when it is above 1900. False when
    // the person no longer exists.
    bool correctPerson(const QVariant& personId, const Dancer& dancer);

    // A withdrawn participant keeps its row, its start number and its marks.
    void withdrawParticipant(int groupId, int personId);
    void reactivateParticipant(int groupId, int personId);
    // Deletes the participant with its marks and tie-break entries; the person stays.
    void removeParticipant(int groupId, int personId);

  private:
    Tdm& m_dm;
};
