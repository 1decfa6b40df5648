/*
 * Fills the competition tables with one insert per call, all of them through the private insert().
 * The ids it returns are passed on to later calls, so rows are built from the outside in: clubs
 * and events, then groups and people, then participants, and last their marks. Optional values
 * that are left empty are stored as NULL. The only state kept between calls is the counter that
 * orders the groups.
 */
#include "CompetitionBuilder.h"

#include "platform/sql/Database.h"
#include "platform/sql/Statement.h"

// The values must be in the order of the placeholders, one for each. The id is the connection's
// last inserted one, so it is read directly after exec().
int CompetitionBuilder::insert(const QString& sql, const QVariantList& values) {
    Statement statement(m_db, sql);
    // SQL parameters count from 1, the list from 0.
    for (int i = 0; i < values.size(); ++i) statement.bind(i + 1, values[i]);
    statement.exec();
    return int(m_db.lastInsertId());
}

// A missing name or logo becomes NULL rather than an empty text or blob.
int CompetitionBuilder::club(const QString& place, const QString& name, const QByteArray& logo) {
    return insert(QStringLiteral("insert into Verein (Ort, Bezeichnung, Logo) values (?, ?, ?)"),
                  {place, name.isEmpty() ? QVariant() : name, logo.isEmpty() ? QVariant() : logo});
}

// Every event has the same 5 and 3 for AnzRichter and AnzRitter, the mode 'Summe', and is not
// locked. The organiser's id is bound as given; 0 is not turned into NULL here.
int CompetitionBuilder::event(const QString& title, const QDate& date, const QString& place, int organiserId,
                              const QString& subtitle) {
    return insert(QStringLiteral("insert into Veranstaltung (Bezeichnung, Untertitel, Datum, Ort, Verein_id, "
                                 "AnzRichter, AnzRitter, Auswertung, Locked) values (?, ?, ?, ?, ?, 5, 3, "
                                 "'Summe', False)"),
                  {title, subtitle.isEmpty() ? QVariant() : subtitle, date, place, organiserId});
}

// The counter runs on across events: two groups in one event get 0 and 1, and the next event's
// first group gets 2. Only the relative order counts.
int CompetitionBuilder::group(int eventId, const QString& name, const QString& jahrgang, int rounds) {
    return insert(QStringLiteral("insert into Gruppe (Bezeichnung, Jahrgang, Veranstaltung_id, Sort, "
                                 "Durchgaenge) values (?, ?, ?, ?, ?)"),
                  {name, jahrgang.isEmpty() ? QVariant() : jahrgang, eventId, m_sort++, rounds});
}

// Geschlecht is always 1; a test that needs another value has to change the row itself.
int CompetitionBuilder::person(const QString& surname, const QString& firstName, int clubId) {
    return insert(
        QStringLiteral("insert into Person (Nachname, Vorname, Geschlecht, Verein_id) values (?, ?, 1, ?)"),
        {surname, firstName, clubId > 0 ? QVariant(clubId) : QVariant()});
}

int CompetitionBuilder::participant(int groupId, int personId, int nr, bool withdrawn) {
    return insert(
        QStringLiteral("insert into Teilnehmer (Person_id, Gruppe_id, Nr, Abgesagt) values (?, ?, ?, ?)"),
        {personId, groupId, nr, withdrawn});
}

// Creates the person first, because the entry needs its id. The result is the participant's id,
// the one mark() expects, not the person's.
int CompetitionBuilder::dancer(int groupId, int nr, const QString& surname, const QString& firstName,
                               int clubId, bool withdrawn) {
    return participant(groupId, person(surname, firstName, clubId), nr, withdrawn);
}

int CompetitionBuilder::judge(const QString& surname, const QString& firstName, int clubId) {
    return insert(QStringLiteral("insert into Richter (Nachname, Vorname, Verein_id) values (?, ?, ?)"),
                  {surname, firstName, clubId > 0 ? QVariant(clubId) : QVariant()});
}

void CompetitionBuilder::eventClub(int eventId, int clubId) {
    insert(QStringLiteral("insert into Veranstaltung_Verein (Veranstaltung_id, Verein_id) values (?, ?)"),
           {eventId, clubId});
}

void CompetitionBuilder::eventJudge(int eventId, int judgeId, int nr) {
    insert(QStringLiteral(
               "insert into Veranstaltung_Richter (Veranstaltung_id, Richter_id, Nr) values (?, ?, ?)"),
           {eventId, judgeId, nr});
}

// This number is stored separately from the one given to eventJudge(), so the same judge can be 4
// at the event and 1 in a group.
void CompetitionBuilder::groupJudge(int groupId, int judgeId, int nr) {
    insert(QStringLiteral("insert into Gruppe_Richter (Gruppe_id, Richter_id, Nr) values (?, ?, ?)"),
           {groupId, judgeId, nr});
}

// Marks start with gewertet as False.
int CompetitionBuilder::mark(int judgeId, int participantId, int round, double value) {
    return insert(QStringLiteral("insert into Wertung (Richter_id, Teilnehmer_id, Durchgang, Wertung, "
                                 "gewertet) values (?, ?, ?, ?, False)"),
                  {judgeId, participantId, round, value});
}

// The returned id is the `entryId` that tieBreakMark() takes.
int CompetitionBuilder::tieBreakEntry(int participantId, int place, int repetition) {
    return insert(QStringLiteral(
                      "insert into Teilnehmer_Rittern (Teilnehmer_id, Platz, Wiederholung) values (?, ?, ?)"),
                  {participantId, place, repetition});
}

// The entry's id is bound before the judge's, the reverse of the parameter order.
int CompetitionBuilder::tieBreakMark(int judgeId, int entryId, int round, const QVariant& value) {
    return insert(
        QStringLiteral("insert into Rittern (Teilnehmer_Rittern_id, Richter_id, Durchgang, Wertung, "
                       "gewertet) values (?, ?, ?, ?, False)"),
        {entryId, judgeId, round, value});
}
