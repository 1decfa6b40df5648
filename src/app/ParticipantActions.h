#pragma once

class QVariant;
class Tdm;
class Tfrm_Main;

// The main window's operations on the participants of the current group: entering a new one or
// one from the person list, withdrawing, reactivating or removing one, correcting a person's data
// and giving start numbers. Each asks and confirms, lets the data services change the rows and
// reloads the window's participant list.
class ParticipantActions {
  public:
    ParticipantActions(Tdm& dm, Tfrm_Main& window);

    void procNewParticipant();
    void procParticipantFromList();
    // Withdraws or removes the selected participant, as the user answers.
    void procRemoveParticipant();
    // Double-click on a participant: reactivates a withdrawn one, or corrects the person.
    void procParticipantDoubleClick();
    void procStartNumbers();

  private:
    // True, after telling the user, once score entry has begun for the group: then no participant
    // may join it.
    bool marksRefuseNewParticipants();
    // True, after telling the user, when the open event has no group to take participants.
    bool groupMissing();
    void selectParticipant(const QVariant& personId);
    // Opens the person dialog on the participant's person and stores what was changed.
    void procCorrectPerson(const QVariant& personId);

    Tdm& m_dm;
    Tfrm_Main& m_window;
};
