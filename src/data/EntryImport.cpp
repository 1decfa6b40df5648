/*
 * Turns the rows of club entry forms into participants of one event in two steps, a dry run and a
 * write. preview loads groups, clubs and persons, gives each row a club, a group and a person
 * match, or a refusal text. The caller then settles the doubtful rows by setting personId, settled
 * and overwrite, and hands the same rows to apply. apply trusts the ids found in preview and
 * writes persons, participants and the EntryLog record in one transaction. The helpers at the top
 * read the tables and word what a match would change.
 */
#include "EntryImport.h"

#include "platform/sql/Database.h"
#include "platform/sql/Statement.h"

#include <QDateTime>
#include <QHash>
#include <QSet>
#include <stdexcept>

namespace {

// Read afresh for each preview, since the closed flag depends on the scores present at that
// moment.
struct EventGroup {
    int id = 0;
    QString name;
    bool closed = false;  // score entry has begun: no more entries
};

QList<EventGroup> eventGroups(Database& db, int eventId) {
    // One Wertung for one participant is enough to close the whole group. The id as second sort
    // key keeps groups with equal Sort in a stable order.
    Statement query(
        db, QStringLiteral("select g.id, g.Bezeichnung, exists (select 1 from Teilnehmer t join Wertung w "
                           "on w.Teilnehmer_id = t.id where t.Gruppe_id = g.id) "
                           "from Gruppe g where g.Veranstaltung_id = ? order by g.Sort, g.id"));
    query.bind(1, eventId);
    QList<EventGroup> groups;
    while (query.step())
        groups.append({query.value(0).toInt(), query.value(1).toString(), query.value(2).toBool()});
    return groups;
}

// Loads the whole Person table, not just the event's clubs, so that a dancer recorded under
// another club can still be found. NULL in year, club or sex becomes 0 through toInt, which the
// code below reads as not given.
QList<KnownPerson> knownPersons(Database& db) {
    Statement query(
        db, QStringLiteral("select id, Nachname, Vorname, Jahrgang, Verein_id, Geschlecht from Person"));
    QList<KnownPerson> persons;
    while (query.step())
        persons.append({query.value(0).toInt(), query.value(1).toString(), query.value(2).toString(),
                        query.value(3).toInt(), query.value(4).toInt(), query.value(5).toInt()});
    return persons;
}

// An event's club with its display name and the spellings it is recognised by.
struct EventClub {
    int id = 0;
    QString name;
    QStringList keys;  // the keys of the names a form may give the club by
};

// Club names are written loosely: "D'Falkenstoana", "D Falkenstoana", "GTEV-Ruhpolding".
QString clubKey(const QString& name) {
    // Dropping everything but letters and digits after nameKey makes both "D'Falkenstoana" and "D
    // Falkenstoana" into "dfalkenstoana". A name of punctuation alone gives an empty key, which
    // preview must not compare.
    QString key = EntryForm::nameKey(name);
    key.removeIf([](QChar c) { return !c.isLetterOrNumber(); });
    return key;
}

QList<EventClub> eventClubs(Database& db, int eventId) {
    Statement query(
        db, QStringLiteral(
                "select v.id, COALESCE(v.Bezeichnung, v.Ort), v.Bezeichnung, v.Ort "
                "from Verein v join Veranstaltung_Verein vv on vv.Verein_id = v.id "
                "where vv.Veranstaltung_id = ? order by COALESCE(v.Bezeichnung, v.Ort) collate german"));
    query.bind(1, eventId);
    QList<EventClub> clubs;
    while (query.step()) {
        const QString name = query.value(1).toString().trimmed();
        const QString label = query.value(2).toString().trimmed(),
                      place = query.value(3).toString().trimmed();
        // Three spellings are accepted: the display name, the place alone, and label plus place.
        // With label "GTEV" and place "Ruhpolding" the third key is "gtevruhpolding", which
        // "GTEV-Ruhpolding" on a form also yields. A missing label or place leaves an empty key in
        // the list.
        clubs.append({query.value(0).toInt(), name, {clubKey(name), clubKey(place), clubKey(label + place)}});
    }
    return clubs;
}

// Covers clubs outside the event too, because a matched person may belong to one of them and the
// preview shows that club's name.
QHash<int, QString> allClubNames(Database& db) {
    Statement query(db, QStringLiteral("select id, coalesce(Bezeichnung, Ort) from Verein"));
    QHash<int, QString> names;
    while (query.step()) names.insert(query.value(0).toInt(), query.value(1).toString().trimmed());
    return names;
}

// Any value but 1 reads as "weiblich", so callers must rule out 0 first; candidateFor does so for
// both the form and the record.
QString sexName(int sex) {
    return sex == 1 ? QStringLiteral("männlich") : QStringLiteral("weiblich");
}

// The person as the preview offers them, with what the row would add to their record and what it
// would change.
EntryCandidate candidateFor(const KnownPerson& person, const EntryPreviewRow& row,
                            const QHash<int, QString>& clubs) {
    // Needs clubId and clubName of the row to be filled already, as they are compared with the
    // person's club.
    EntryCandidate candidate;
    candidate.id = person.id;
    QStringList parts{person.surname.trimmed() + ' ' + person.firstName.trimmed()};
    if (person.year)
        parts.append(QString::number(person.year));
    parts.append(clubs.value(person.clubId));
    candidate.name = parts.join(QStringLiteral(", "));

    const EntryRow& entry = row.entry;
    // Each of year, sex and club lands in at most one list: added when the record has 0, changed
    // when both sides have a value and they differ. A 0 from the form says nothing and lands in
    // neither. Record 1 and form 2 for the sex give "Geschlecht: männlich → weiblich" in changed.
    QStringList added, changed;
    if (entry.year && person.year == 0)
        added.append(QStringLiteral("Jahrgang: %1").arg(entry.year));
    else if (entry.year && person.year != entry.year)
        changed.append(QStringLiteral("Jahrgang: %1 → %2").arg(person.year).arg(entry.year));
    if (entry.sex && person.sex == 0)
        added.append(QStringLiteral("Geschlecht: ") + sexName(entry.sex));
    else if (entry.sex && person.sex != entry.sex)
        changed.append(QStringLiteral("Geschlecht: %1 → %2").arg(sexName(person.sex), sexName(entry.sex)));
    if (row.clubId && person.clubId == 0)
        added.append(QStringLiteral("Verein: ") + row.clubName);
    else if (row.clubId && person.clubId != row.clubId)
        changed.append(QStringLiteral("Verein: %1 → %2").arg(clubs.value(person.clubId), row.clubName));
    // These texts are more than display: apply tests whether they are empty to decide if the
    // person's record is updated at all, and copies them into the log note.
    candidate.completion = added.join(QStringLiteral(", "));
    candidate.change = changed.join(QStringLiteral(", "));
    return candidate;
}

}  // namespace

QStringList EntryImport::clubNames() {
    QStringList names;
    for (const EventClub& club : eventClubs(m_db, m_eventId)) names.append(club.name);
    return names;
}

// Returns a pointer into the row's own candidates, valid only while the row lives and that list is
// not altered. Null also results when personId is not among the candidates; apply then enters the
// person without touching the record.
const EntryCandidate* EntryPreviewRow::chosen() const {
    for (const EntryCandidate& candidate : candidates)
        if (candidate.id == personId && personId != 0)
            return &candidate;
    return nullptr;
}

// Closed groups are listed as well; preview is what turns their entries away.
QStringList EntryImport::groupNames() {
    QStringList names;
    for (const EventGroup& group : eventGroups(m_db, m_eventId)) names.append(group.name.trimmed());
    return names;
}

QList<EntryPreviewRow> EntryImport::preview(const QList<EntryRow>& entries) {
    const QList<EventGroup> groups = eventGroups(m_db, m_eventId);
    const QList<KnownPerson> persons = knownPersons(m_db);
    const PersonMatcher matcher(persons);
    // The pointers refer to elements of persons, which is const and outlives the map, so they stay
    // valid for the whole loop.
    QHash<int, const KnownPerson*> byId;
    for (const KnownPerson& person : persons) byId.insert(person.id, &person);
    const QHash<int, QString> clubs = allClubNames(m_db);
    const QList<EventClub> eventClubList = eventClubs(m_db, m_eventId);
    QList<EntryPreviewRow> rows;
    for (const EntryRow& entry : entries) {
        EntryPreviewRow row;
        row.entry = entry;
        row.refusal = entry.refusal;
        // Without a club on the form the chosen club applies, even when it is 0; that case is
        // caught by the refusal below.
        if (entry.club.isEmpty()) {
            row.clubId = m_clubId;
            row.clubName = clubs.value(m_clubId);
        }
        const QString namedClub = clubKey(entry.club);
        for (const EventClub& club : eventClubList)
            if (!namedClub.isEmpty() && club.keys.contains(namedClub)) {
                // A named club must be one of the event's, so the chosen club never stands in for
                // a name that is not found: clubId stays 0 and the row is refused.
                row.clubId = club.id;
                row.clubName = club.name;
                break;
            }
        // A refusal brought along from reading the form is kept, since it names the earlier cause.
        if (row.clubId == 0 && row.refusal.isEmpty())
            row.refusal = entry.club.isEmpty()
                              ? QStringLiteral("Kein Verein angegeben.")
                              : QStringLiteral("Der Verein „%1“ nimmt an der Veranstaltung nicht teil.")
                                    .arg(entry.club);
        for (const EventGroup& group : groups)
            if (EntryForm::nameKey(group.name) == EntryForm::nameKey(entry.group)) {
                row.groupId = group.id;
                // A closed group's text replaces an earlier refusal, unlike the missing-group text
                // below, which is set only when there is none yet.
                if (group.closed)
                    row.refusal = QStringLiteral(
                                      "In der Gruppe „%1“ wurden schon Wertungen erfasst; sie nimmt "
                                      "keine Teilnehmer mehr auf.")
                                      .arg(group.name);
            }
        if (row.groupId == 0 && row.refusal.isEmpty())
            row.refusal =
                entry.group.isEmpty()
                    ? QStringLiteral("Keine Gruppe angegeben.")
                    : QStringLiteral("Die Gruppe „%1“ gibt es bei der Veranstaltung nicht.").arg(entry.group);
        // Refused rows get no match and stay unsettled; apply tests refused() before settled, so
        // they do not block the import.
        if (!row.refused()) {
            row.match = matcher.match(entry, row.clubId);
            // A new person and an exact match need no decision. Near and ambiguous matches keep
            // settled false and personId 0 until the user picks.
            row.settled = row.match.decision == PersonMatch::NewPerson ||
                          row.match.decision == PersonMatch::KnownPerson;
            if (row.match.decision == PersonMatch::KnownPerson)
                row.personId = row.match.candidates.first();
            // Every candidate id must be found in byId, because the looked-up pointer is
            // dereferenced unchecked. Matcher and map are therefore built from the same persons
            // list.
            for (const int id : row.match.candidates)
                row.candidates.append(candidateFor(*byId.value(id), row, clubs));
        }
        rows.append(row);
    }
    return rows;
}

EntryImport::Outcome EntryImport::apply(const QList<EntryPreviewRow>& rows) {
    // All rows are checked before the transaction opens, so one undecided row stops the import
    // with nothing written.
    for (const EntryPreviewRow& row : rows)
        if (!row.refused() && !row.settled)
            throw std::runtime_error(QStringLiteral("Zeile %1 (%2 %3) ist noch nicht entschieden.")
                                         .arg(row.entry.line)
                                         .arg(row.entry.firstName, row.entry.surname)
                                         .toStdString());
    Outcome outcome;
    Transaction transaction(m_db);
    // Taken once, so all log rows of one import carry the same time and can be recognised as
    // belonging together.
    const QDateTime readAt = QDateTime::currentDateTime();
    const auto log = [&](const EntryPreviewRow& row, int person, const QString& result, const QString& note) {
        Statement insert(
            m_db, QStringLiteral("insert into EntryLog (Veranstaltung_id, Verein_id, Gruppe_id, "
                                 "Person_id, Nachname, Vorname, Jahrgang, Gruppe, Result, Note, "
                                 "FileName, Line, ReadAt) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
        // The values are bound by position and must keep the order of the column list above.
        // Group, person and year are stored as NULL instead of 0. The club is bound as it is, so
        // rows without one must not be logged.
        const QVariantList values{m_eventId,
                                  row.clubId,
                                  row.groupId ? QVariant(row.groupId) : QVariant(),
                                  person ? QVariant(person) : QVariant(),
                                  row.entry.surname,
                                  row.entry.firstName,
                                  row.entry.year ? QVariant(row.entry.year) : QVariant(),
                                  row.entry.group,
                                  result,
                                  note,
                                  row.entry.file,
                                  row.entry.line,
                                  readAt};
        for (int i = 0; i < values.size(); ++i) insert.bind(i + 1, values[i]);
        insert.exec();
    };
    // The rows a club's earlier form had refused are answered by this one.
    QSet<int> clubs;
    for (const EntryPreviewRow& row : rows)
        if (row.clubId)
            clubs.insert(row.clubId);
    // Only this event's refusals of the clubs in this import are dropped; entries logged as
    // accepted remain and are counted further down. This has to run before the main loop, which
    // writes the new refusals under the same Result.
    for (const int club : clubs) {
        Statement forget(m_db,
                         QStringLiteral("delete from EntryLog where Veranstaltung_id = ? and Verein_id = ? "
                                        "and Result = 'abgelehnt'"));
        forget.bind(1, m_eventId);
        forget.bind(2, club);
        forget.exec();
    }

    // A dancer named twice in the forms, for two groups, becomes one person.
    QHash<QString, int> created;
    // Rows are handled in order, and later ones rely on what earlier ones stored, both in created
    // and in the database.
    for (const EntryPreviewRow& row : rows) {
        if (row.refused()) {
            if (row.clubId)
                log(row, 0, QStringLiteral("abgelehnt"), row.refusal);
            continue;
        }
        QString note;
        int person = row.personId;
        // Year and club are part of the key, so namesakes with different years remain two persons.
        // Huber Sepp, 2011, of club 3 gives "huber|sepp|2011|3".
        const QString key = EntryForm::nameKey(row.entry.surname) + '|' +
                            EntryForm::nameKey(row.entry.firstName) + '|' + QString::number(row.entry.year) +
                            '|' + QString::number(row.clubId);
        // A person created by an earlier row is reused here. Its personId is still 0, so chosen()
        // returns null below and no update is attempted.
        if (person == 0)
            person = created.value(key);
        if (person == 0) {
            Statement insert(m_db,
                             QStringLiteral("insert into Person (Nachname, Vorname, Jahrgang, Geschlecht, "
                                            "Verein_id) values (?, ?, ?, ?, ?)"));
            insert.bind(1, row.entry.surname);
            insert.bind(2, row.entry.firstName);
            insert.bind(3, row.entry.year ? QVariant(row.entry.year) : QVariant());
            insert.bind(4, row.entry.sex ? QVariant(row.entry.sex) : QVariant());
            insert.bind(5, row.clubId);
            insert.exec();
            // Must be read before the next insert, as the Teilnehmer and EntryLog inserts would
            // move it on.
            person = int(m_db.lastInsertId());
            created.insert(key, person);
            ++outcome.newPersons;
            note = QStringLiteral("neue Person");
        } else if (const EntryCandidate* known = row.chosen()) {
            // Overwriting needs both the user's consent and an actual difference. Otherwise only
            // gaps are filled, and a record with neither is left alone.
            const bool change = row.overwrite && !known->change.isEmpty();
            if (change || !known->completion.isEmpty()) {
                // Completing fills only what is not on record; a change the user chose overwrites.
                Statement update(
                    m_db,
                    change
                        ? QStringLiteral("update Person set Jahrgang = coalesce(?, Jahrgang), "
                                         "Geschlecht = coalesce(?, Geschlecht), Verein_id = ? where id = ?")
                        : QStringLiteral("update Person set Jahrgang = coalesce(nullif(Jahrgang, 0), ?), "
                                         "Geschlecht = coalesce(nullif(Geschlecht, 0), ?), Verein_id = "
                                         "coalesce(Verein_id, ?) where id = ?"));
                update.bind(1, row.entry.year ? QVariant(row.entry.year) : QVariant());
                update.bind(2, row.entry.sex ? QVariant(row.entry.sex) : QVariant());
                update.bind(3, row.clubId);
                update.bind(4, person);
                update.exec();
                ++(change ? outcome.changedPersons : outcome.completedPersons);
                note = change ? QStringLiteral("geändert: ") + known->change
                              : QStringLiteral("ergänzt: ") + known->completion;
            }
        }
        // Guards against entering a person twice in a group, whether the form is imported again or
        // names the dancer twice.
        Statement entered(
            m_db, QStringLiteral("select count(*) from Teilnehmer where Person_id = ? and Gruppe_id = ?"));
        entered.bind(1, person);
        entered.bind(2, row.groupId);
        entered.step();
        if (entered.value(0).toInt() > 0) {
            ++outcome.unchanged;
            Statement logged(m_db,
                             QStringLiteral("select count(*) from EntryLog where Veranstaltung_id = ? and "
                                            "Person_id = ? and Gruppe_id = ?"));
            logged.bind(1, m_eventId);
            logged.bind(2, person);
            logged.bind(3, row.groupId);
            logged.step();
            // Importing the same form again adds no further log rows. One is written when the
            // participant has no log entry yet for this event and group, or when the record was
            // changed just now.
            if (logged.value(0).toInt() == 0 || !note.isEmpty())
                log(row, person, QStringLiteral("schon gemeldet"), note);
            continue;
        }
        Statement insert(
            m_db,
            QStringLiteral("insert into Teilnehmer (Person_id, Gruppe_id, Abgesagt) values (?, ?, FALSE)"));
        insert.bind(1, person);
        insert.bind(2, row.groupId);
        insert.exec();
        ++outcome.newParticipants;
        log(row, person, QStringLiteral("gemeldet"), note);
    }
    // Reached only when every row went through; an exception earlier leaves the transaction
    // uncommitted.
    transaction.commit();
    return outcome;
}
