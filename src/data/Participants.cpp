/*
 * Maintains the participants of a group and the persons behind them. Person data goes through the
 * shared table m_dm.tbl_Person, whose current row is moved by locate, and most participant changes
 * run as SQL on the shared query m_dm.qry. Entering a dancer joins both sides: find or create the
 * person, then add the participant row.
 */
#include "Participants.h"

#include "platform/sql/Statement.h"
#include "u_dm.h"

namespace {

// Matches by group and person, not by row id, so a person who joined the group twice is withdrawn
// or reactivated in both rows.
QString participantWhere(int groupId, int personId) {
    return QStringLiteral("where Gruppe_id=%1\nand Person_id=%2").arg(groupId).arg(personId);
}

// The caller puts the row into insert or edit state before and posts it after. A year of 1900 or
// less leaves the column untouched, so a correction without a year keeps the stored one.
void writeDancer(Table& persons, const Dancer& dancer) {
    persons.setValue(QStringLiteral("Vorname"), dancer.firstName);
    persons.setValue(QStringLiteral("Nachname"), dancer.surname);
    persons.setValue(QStringLiteral("Verein_id"), dancer.clubId);
    persons.setValue(QStringLiteral("Geschlecht"), dancer.sex);
    if (dancer.yearOfBirth > 1900)
        persons.setValue(QStringLiteral("Jahrgang"), dancer.yearOfBirth);
}

}  // namespace

int Participants::participantCount(int groupId) {
    return m_dm.qry
        .firstValue(QStringLiteral("select Count(*) from Teilnehmer where Gruppe_id=%1").arg(groupId))
        .toInt();
}

int Participants::highestStartNumber(int groupId) {
    Query& qry = m_dm.qry;
    // Sorted ascending with empty numbers first, the last row holds the highest: empty, empty, 3,
    // 7 gives 7. If the empty ones came last, they would hide it.
    qry.setSql(
        QStringLiteral("select Nr from Teilnehmer where Gruppe_id=%1 order by 1 nulls first").arg(groupId));
    qry.open();
    const int highest = qry.valueAt(qry.recordCount() - 1, 0).toInt();
    qry.close();
    return highest;
}

void Participants::addParticipant(int groupId, int personId) {
    Statement insert(
        m_dm.Db,
        QStringLiteral("insert into Teilnehmer (Person_id, Gruppe_id, Abgesagt) values (?, ?, FALSE)"));
    insert.bind(1, personId);
    insert.bind(2, groupId);
    insert.exec();
}

int Participants::enterDancer(int groupId, const Dancer& dancer) {
    Table& persons = m_dm.tbl_Person;
    // One transaction spans both inserts, so a failure to add the participant does not leave a new
    // person behind.
    Transaction transaction(m_dm.Db);
    int person = 0;
    if (persons.locate({QStringLiteral("Vorname"), QStringLiteral("Nachname"), QStringLiteral("Verein_id"),
                        QStringLiteral("Geschlecht")},
                       {dancer.firstName, dancer.surname, dancer.clubId, dancer.sex}, true)) {
        // A person found this way is used as stored; the year of birth in dancer is not compared
        // or written.
        person = persons.value(QStringLiteral("id")).toInt();
    } else {
        persons.insert();
        writeDancer(persons, dancer);
        persons.post();
        person = int(persons.lastAutoInc());
    }
    addParticipant(groupId, person);
    transaction.commit();
    return person;
}

bool Participants::correctPerson(const QVariant& personId, const Dancer& dancer) {
    Table& persons = m_dm.tbl_Person;
    // Besides checking that the person exists, locate makes it the current row, the one that edit
    // changes.
    if (!persons.locate({QStringLiteral("id")}, {personId}))
        return false;
    persons.edit();
    writeDancer(persons, dancer);
    persons.post();
    return true;
}

void Participants::withdrawParticipant(int groupId, int personId) {
    m_dm.qry.execSql(QStringLiteral("Update Teilnehmer set Abgesagt=True\n") +
                     participantWhere(groupId, personId));
}

void Participants::reactivateParticipant(int groupId, int personId) {
    m_dm.qry.execSql(QStringLiteral("Update Teilnehmer set Abgesagt=False\n") +
                     participantWhere(groupId, personId));
}

void Participants::removeParticipant(int groupId, int personId) {
    const QVariant id = m_dm.qry.firstValue(QStringLiteral("select id from Teilnehmer ") +
                                            participantWhere(groupId, personId));
    if (id.isNull())
        return;
    // The id was read beforehand because the first statement deletes the row it comes from.
    // Rittern has to be cleared before Teilnehmer_Rittern, since its rows are found through the
    // entries there.
    m_dm.qry.execSql(QStringLiteral("delete from Teilnehmer where id=%1;\n"
                                    "delete from Wertung where Teilnehmer_id=%1;\n"
                                    "delete from Rittern where Teilnehmer_Rittern_id in\n"
                                    "(select id from Teilnehmer_Rittern where Teilnehmer_id=%1);\n"
                                    "delete from Teilnehmer_Rittern where Teilnehmer_id=%1;")
                         .arg(id.toInt()));
}
