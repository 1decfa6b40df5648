#pragma once

#include <QString>
#include <QStringList>

class Tdm;

// Whether a group's results are final. They are when every active participant has an entered mark
// from every judge of the group in every round and no tie up to the places decided by dance-off is
// open; otherwise they are provisional, and the reasons say why in the user's words.
struct GroupStatus {
    enum class State { NotScored, Provisional, Final };
    State state = State::NotScored;
    // "Wertungen fehlen: Richter 2, Durchgang 2 (3 Teilnehmer)", "Rittern um Platz 3 ausstehend"
    QStringList reasons;

    bool provisional() const { return state == State::Provisional; }
    // One line for the main window: "noch nicht gewertet", "Vorläufiges Ergebnis – …" or "Ergebnis".
    QString text() const;
};

GroupStatus groupStatus(Tdm& dm, int groupId);
// What the result lists print under a group's name: "noch nicht gewertet", "Vorläufiges Ergebnis",
// "Berichtigte Fassung vom <Datum> <Uhrzeit>", or nothing for a final result never corrected.
QString resultNote(Tdm& dm, int groupId);
// Stores the result note of a group (table `GroupResultNote`), or of every group of an event, for the
// lists to print.
void storeResultNote(Tdm& dm, int groupId);
void storeResultNotes(Tdm& dm, int eventId);
// The missing marks of a group, one line per judge and round; empty when none is missing.
QStringList missingMarks(Tdm& dm, int groupId);
