/*
 * Each check puts one question to the database and turns the result into a yes or no, or into an
 * exception. The yes-or-no checks borrow query objects of the data module, while
 * checkMarksAreNumbers builds a query of its own on the same database.
 */
#include "DataChecks.h"

#include "NullAsZero.h"
#include "platform/sql/SqlError.h"
#include "u_dm.h"

// Rows are counted, not values: a row whose mark is NULL counts as well. A group without
// participants gives 0 and therefore true.
bool DataChecks::groupHasNoMarkRows(int groupId) {
    return intOrZero(m_dm.qry_GrpWertungDa.firstValue(QStringLiteral("select Count(w.id)\n"
                                                                     "from Teilnehmer t, Wertung w\n"
                                                                     "where t.id=w.Teilnehmer_id and\n"
                                                                     "t.Gruppe_id=%1")
                                                          .arg(groupId))) == 0;
}

bool DataChecks::eventChargesFees(int eventId) {
    const QVariant fees =
        m_dm.qry.firstValue(QStringLiteral("select v.Grundbeitrag+\n"
                                           "(select Sum(Gebuehr) as Beitrag from Gruppe where "
                                           "Veranstaltung_id=v.id)\n"
                                           "as Beitrag from Veranstaltung v\n"
                                           "where v.id=%1")
                                .arg(eventId));
    // NULL counts as no fee. The limit itself is excluded: 0.01 gives false, 0.02 gives true.
    return (fees.isNull() ? 0.0 : fees.toDouble()) > 0.01;
}

// The statement yields a row only if the club is registered and none of the event's participants
// belongs to it. A club that is not registered gives no row and therefore false.
bool DataChecks::clubHasNoParticipant(int clubId, int eventId) {
    // Persons without a club are left out of the list of participating clubs: a NULL there would
    // make "not in" unknown for every club.
    m_dm.qry.setSql(QStringLiteral("select ve.id from Veranstaltung v, Verein ve, Veranstaltung_Verein vv\n"
                                   "where v.id=vv.Veranstaltung_id and vv.Verein_id=ve.id and v.Id=%1\n"
                                   "and not ve.id in\n"
                                   "(select p.Verein_id from Gruppe g,Person p,Teilnehmer t\n"
                                   "where g.id=t.Gruppe_id and p.id=t.Person_id and g.Veranstaltung_id=%1 "
                                   "and p.Verein_id is not null)\n"
                                   "and ve.id=%2")
                        .arg(eventId)
                        .arg(clubId));
    m_dm.qry.open();
    return !m_dm.qry.isEmpty();
}

void DataChecks::checkMarksAreNumbers(int groupId) {
    // A stored infinity is larger than the largest finite number; "not a number" the engine never stores.
    Query marks(m_dm.Db);
    // Both halves of the union must keep the same column order, since the message below reads by
    // position: 0 is the start number, 1 and 2 the participant's names, 3 and 4 the judge's. The
    // left joins keep a bad mark in the result even when its person or judge cannot be found; abs
    // catches minus infinity too.
    marks.setSql(
        QStringLiteral("select t.Nr, p.Nachname, p.Vorname, r.Nachname, r.Vorname from Wertung w\n"
                       "join Teilnehmer t on t.id=w.Teilnehmer_id left join Person p on p.id=t.Person_id\n"
                       "left join Richter r on r.id=w.Richter_id\n"
                       "where t.Gruppe_id=%1 and abs(w.Wertung)>1.7976931348623157e308\n"
                       "union all\n"
                       "select t.Nr, p.Nachname, p.Vorname, r.Nachname, r.Vorname from Rittern w\n"
                       "join Teilnehmer_Rittern tr on tr.id=w.Teilnehmer_Rittern_id\n"
                       "join Teilnehmer t on t.id=tr.Teilnehmer_id left join Person p on p.id=t.Person_id\n"
                       "left join Richter r on r.id=w.Richter_id\n"
                       "where t.Gruppe_id=%1 and abs(w.Wertung)>1.7976931348623157e308")
            .arg(groupId));
    marks.open();
    if (marks.isEmpty())
        return;
    // Puts the last name first; trimming removes the blank that remains when one of the two is
    // empty.
    const auto name = [&](int last, int first) {
        return (marks.valueAt(0, last).toString() + ' ' + marks.valueAt(0, first).toString()).trimmed();
    };
    // Only the first row found is named; a further bad mark shows up at the next call.
    throw SqlError(
        QStringLiteral("Die Wertung des Richters „%1“ für den Teilnehmer Nr. %2 „%3“ ist keine gültige "
                       "Zahl. Bitte die Wertung neu eingeben und dann noch einmal auswerten.")
            .arg(name(3, 4), marks.valueAt(0, 0).toString(), name(1, 2)));
}
