/*
 * Small lookups by key, each with a neutral answer (0, empty or false) when there is no row to
 * read.
 */
#include "CompetitionFacts.h"

#include "platform/sql/Statement.h"
#include "u_dm.h"

int roundsOfGroup(Tdm& dm, int groupId) {
    Statement rounds(dm.Db, QStringLiteral("select Durchgaenge from Gruppe where id=?"));
    rounds.bind(1, groupId);
    return rounds.step() ? rounds.value(0).toInt() : 0;
}

QString groupName(Tdm& dm, int groupId) {
    Statement name(dm.Db, QStringLiteral("select Bezeichnung from Gruppe where id=?"));
    name.bind(1, groupId);
    return name.step() ? name.value(0).toString().trimmed() : QString();
}

// The conditions are tested from left to right, so the field is read only from an open table with
// a current row.
bool isEventLocked(const Tdm& dm) {
    const Table& events = dm.tbl_Veranstaltung;
    return events.isOpen() && events.state() != Cursor::State::Insert && events.recNo() >= 0 &&
           events.value(QStringLiteral("Locked")).toBool();
}
