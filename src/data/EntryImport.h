#pragma once

#include "data/EntryForm.h"

#include <QList>
#include <QString>
#include <QStringList>

class Database;

// A person of the database a row of a form may be.
struct EntryCandidate {
    int id = 0;
    QString name;        // "Huber Sepp, 2011, GTEV"
    QString completion;  // what the form adds to the record where it has nothing: "Jahrgang: 2011"
    QString change;      // where the record differs from the form: "Jahrgang: 2011 → 2012"
};

// A row of a returned form with what importing it would do. The user settles the rows in doubt
// (near matches and ambiguous ones) by choosing a person or a new one before they are applied.
struct EntryPreviewRow {
    EntryRow entry;
    int clubId = 0;  // the club the row is entered for
    QString clubName;
    PersonMatch match;
    QList<EntryCandidate> candidates;  // those of the match, in its order
    int groupId = 0;
    QString refusal;  // why the row is not taken; empty when it is
    // The person the row is entered as: set for a known person, chosen by the user for a row in
    // doubt; 0 makes a new person.
    int personId = 0;
    bool settled = false;
    // The user takes the form's year, sex and club into the chosen person's record where they
    // differ. Without it only what the record lacks is added; a stored value is never overwritten.
    bool overwrite = false;

    bool refused() const { return !refusal.isEmpty(); }
    // The known person the row is entered as; none for a new person.
    const EntryCandidate* chosen() const;
};

// Reads the entries of the clubs for an event against the database and enters them. A row is the
// club's its form names; a row whose form names none is the club given here.
class EntryImport {
  public:
    EntryImport(Database& db, int eventId, int clubId = 0) : m_db(db), m_eventId(eventId), m_clubId(clubId) {}

    // The names of the event's groups, in their order, for the form's drop-down.
    QStringList groupNames();
    // The names of the event's clubs, in name order, for the club column of a form for all clubs.
    QStringList clubNames();
    // Matches every entry and finds its group; nothing changes.
    QList<EntryPreviewRow> preview(const QList<EntryRow>& entries);

    struct Outcome {
        int newPersons = 0;
        int completedPersons = 0;  // known persons whose missing year or sex the form gave
        int changedPersons = 0;    // known persons whose differing values the user took over
        int newParticipants = 0;
        int unchanged = 0;
    };
    // Enters the rows that are not refused, all or none. Throws std::runtime_error with a German
    // message when a row is still in doubt, and SqlError when the database refuses.
    Outcome apply(const QList<EntryPreviewRow>& rows);

  private:
    Database& m_db;
    int m_eventId;
    int m_clubId;
};
