/*
 * Builds a complete demonstration event out of the fixed tables below, inside one transaction.
 * Clubs, judges and persons are looked up before they are inserted, while the event, its groups
 * and its participants are new on each call. For each group the start list and its judges come
 * first, then the marks, then the evaluation. The dance-off comes last, because it works on an
 * evaluated group and evaluates it again. Judge and start numbers run from 1 and, less one, index
 * the tables, so table order and numbering belong together.
 */
#include "DemoEvent.h"

#include "data/MarkRows.h"
#include "data/u_dm.h"
#include "platform/sql/Database.h"
#include "platform/sql/Statement.h"
#include "scoring/TieBreak.h"

#include <QDate>
#include <QSet>

namespace {

struct Dancer {
    const char* surname;
    const char* firstName;
    int club;  // index into kClubs
    int born;
    double level;  // the dancer's mark before each judge's own leaning
};

const char* const kClubs[][2] = {
    {"Oberau", "D'Edelweißer Oberau"},
    {"Unterberg", "Almrausch Unterberg"},
    {"Brannenburg", "Die Wendelsteiner"},
};

// A judge's position here gives the number stored as Nr, which picks the entry of kLeaning; both
// tables need the same length. The event insert in create() also carries this count, as a literal
// 5.
const char* const kJudges[][2] = {
    {"Huber", "Josef"}, {"Maier", "Anna"}, {"Gruber", "Sepp"}, {"Wimmer", "Resi"}, {"Brandl", "Hans"},
};
// How much each judge gives above or below a dancer's level.
const double kLeaning[] = {0.0, 0.2, -0.1, 0.1, -0.2};

// Two dancers of the first group share the best level: they dance off for the first place.
const Dancer kYoung[] = {
    {"Lechner", "Florian", 0, 2014, 7.8}, {"Bichler", "Korbinian", 1, 2015, 8.6},
    {"Stadler", "Michael", 2, 2014, 7.2}, {"Hofer", "Quirin", 0, 2015, 8.6},
    {"Kern", "Benedikt", 2, 2014, 8.0},
};
// Five different levels, so the totals of this group differ: the leanings add up to zero, and over
// two rounds 8.8 gives 44.0 + 44.5 = 88.5, 8.4 gives 84.5.
const Dancer kActive[] = {
    {"Steiner", "Martin", 1, 1998, 8.1},   {"Mayr", "Thomas", 0, 2001, 7.5},
    {"Lindner", "Georg", 2, 1995, 8.8},    {"Schmid", "Andreas", 1, 2000, 7.9},
    {"Obermaier", "Stefan", 0, 1997, 8.4},
};

struct GroupSpec {
    const char* name;
    const char* born;
    int rounds;
    double fee;
    const Dancer* dancers;
};
// The order matters: the position becomes Sort and selects the dancers in keyMarks(), and the
// first group is the one that create() sends to the dance-off.
const GroupSpec kGroups[] = {
    {"Buben bis 12 Jahre", "2014 und jünger", 1, 5.0, kYoung},
    {"Aktive Männer", "bis 2004", 2, 8.0, kActive},
};
// Holds for both dancer tables: GroupSpec keeps a bare pointer, so the length can't be taken from
// it. A shorter table would be read past its end.
constexpr int kDancers = 5;
// Stored with the event as AnzRitter and also passed to the tie-break steps, so that both work
// with the same number.
constexpr int kPlacesDancedOff = 3;

double oneDecimal(double value) {
    // Adding decimal fractions in binary can leave a tiny residue, as in 8.6 + 0.2; rounding
    // brings the mark back to the tenth.
    return qRound(value * 10.0) / 10.0;
}

}  // namespace

int DemoEvent::insert(const char* sql, const QVariantList& values) {
    Statement statement(m_dm.Db, QString::fromUtf8(sql));
    for (int i = 0; i < values.size(); ++i) statement.bind(i + 1, values[i]);
    statement.exec();
    return int(m_dm.Db.lastInsertId());
}

// Gives the first column of the first row, or 0 when nothing matches; the callers take 0 as "not
// there yet".
int DemoEvent::existing(const char* sql, const QVariantList& values) {
    Statement statement(m_dm.Db, QString::fromUtf8(sql));
    for (int i = 0; i < values.size(); ++i) statement.bind(i + 1, values[i]);
    return statement.step() ? statement.value(0).toInt() : 0;
}

int DemoEvent::club(const QString& place, const QString& name) {
    if (const int id = existing("select id from Verein where Ort=? and Bezeichnung=?", {place, name}))
        return id;
    return insert("insert into Verein (Ort, Bezeichnung) values (?, ?)", {place, name});
}

int DemoEvent::person(const QString& surname, const QString& firstName, int clubId, int born) {
    // The year of birth is not compared: a person found by name and club keeps the stored year.
    if (const int id = existing("select id from Person where Nachname=? and Vorname=? and Verein_id=?",
                                {surname, firstName, clubId}))
        return id;
    return insert(
        "insert into Person (Nachname, Vorname, Geschlecht, Jahrgang, Verein_id) values (?, ?, 1, ?, ?)",
        {surname, firstName, born, clubId});
}

int DemoEvent::judge(const QString& surname, const QString& firstName) {
    if (const int id =
            existing("select id from Richter where Nachname=? and Vorname=?", {surname, firstName}))
        return id;
    return insert("insert into Richter (Nachname, Vorname) values (?, ?)", {surname, firstName});
}

int DemoEvent::create() {
    Transaction transaction(m_dm.Db);
    QList<int> clubs;
    for (const auto& c : kClubs) clubs << club(QString::fromUtf8(c[0]), QString::fromUtf8(c[1]));
    const int eventId = insert(
        "insert into Veranstaltung (Bezeichnung, Untertitel, Datum, Ort, Verein_id, AnzRichter, AnzRitter, "
        "Auswertung, ListenMitNamen, Grundbeitrag, Locked, MarkMin, MarkMax) "
        "values (?, ?, ?, ?, ?, 5, ?, 'Summe', 0, 20, 0, 0, 10)",
        {QStringLiteral("Beispielveranstaltung"), QStringLiteral("Zum Ausprobieren"), QDate::currentDate(),
         QStringLiteral("Oberau"), clubs.first(), kPlacesDancedOff});
    for (int c : clubs)
        insert("insert into Veranstaltung_Verein (Veranstaltung_id, Verein_id) values (?, ?)", {eventId, c});
    QList<int> judges;
    for (const auto& j : kJudges) {
        // Appending first makes judges.size() the number of this judge, starting at 1.
        judges << judge(QString::fromUtf8(j[0]), QString::fromUtf8(j[1]));
        insert("insert into Veranstaltung_Richter (Veranstaltung_id, Richter_id, Nr) values (?, ?, ?)",
               {eventId, judges.last(), judges.size()});
    }

    QList<int> groups;
    for (int g = 0; g < int(std::size(kGroups)); ++g) {
        const GroupSpec& spec = kGroups[g];
        const int groupId = insert(
            "insert into Gruppe (Bezeichnung, Jahrgang, Veranstaltung_id, Sort, Geschlecht, Durchgaenge, "
            "Gebuehr) values (?, ?, ?, ?, 1, ?, ?)",
            {QString::fromUtf8(spec.name), QString::fromUtf8(spec.born), eventId, g, spec.rounds, spec.fee});
        for (int j = 0; j < judges.size(); ++j)
            insert("insert into Gruppe_Richter (Gruppe_id, Richter_id, Nr) values (?, ?, ?)",
                   {groupId, judges[j], j + 1});
        for (int d = 0; d < kDancers; ++d) {
            const Dancer& dancer = spec.dancers[d];
            const int personId = person(QString::fromUtf8(dancer.surname),
                                        QString::fromUtf8(dancer.firstName), clubs[dancer.club], dancer.born);
            insert("insert into Teilnehmer (Person_id, Gruppe_id, Nr, Abgesagt) values (?, ?, ?, False)",
                   {personId, groupId, d + 1});
        }
        // Needs the group's judges and participants in place, since the marks query joins both.
        keyMarks(groupId, g);
        m_dm.procAuswertung(groupId);
        groups << groupId;
    }
    danceOff(groups.first());
    // Reached only after both evaluations and the dance-off.
    transaction.commit();
    return eventId;
}

void DemoEvent::keyMarks(int groupId, int group) {
    MarkRows rows(m_dm);
    rows.createGroupRows(groupId);
    Statement marks(m_dm.Db, QStringLiteral("select w.id, gr.Nr, t.Nr, w.Durchgang\n"
                                            "from Wertung w, Teilnehmer t, Gruppe_Richter gr\n"
                                            "where w.Teilnehmer_id=t.id and gr.Gruppe_id=t.Gruppe_id\n"
                                            "and gr.Richter_id=w.Richter_id and t.Gruppe_id=%1")
                                 .arg(groupId));
    // The marks are collected first and stored after the last row is read, so the query isn't
    // stepping through Wertung while its rows change.
    QList<std::pair<int, double>> values;
    while (marks.step()) {
        const Dancer& dancer = kGroups[group].dancers[marks.value(2).toInt() - 1];
        const int round = marks.value(3).toInt();
        // Level plus leaning, plus a tenth for each round after the first: level 8.8 with the
        // second judge in round two gives 8.8 + 0.2 + 0.1 = 9.1.
        values.append({marks.value(0).toInt(),
                       oneDecimal(dancer.level + kLeaning[marks.value(1).toInt() - 1] + 0.1 * (round - 1))});
    }
    for (const auto& [id, value] : values) rows.storeMark(id, value);
}

void DemoEvent::danceOff(int groupId) {
    TieBreak tieBreak(m_dm);
    const TieBreakAnalysis analysis = tieBreak.analyse(groupId, kPlacesDancedOff);
    MarkRows rows(m_dm);
    // Without a tied place the loop does nothing and the first evaluation stands.
    for (int place : analysis.places) {
        rows.createTieBreakRows(groupId, place, 1);
        Statement marks(m_dm.Db,
                        QStringLiteral("select r.id, gr.Nr, t.Nr, tr.id\n"
                                       "from Rittern r, Teilnehmer_Rittern tr, Teilnehmer t, "
                                       "Gruppe_Richter gr\n"
                                       "where r.Teilnehmer_Rittern_id=tr.id and tr.Teilnehmer_id=t.id\n"
                                       "and gr.Gruppe_id=t.Gruppe_id and gr.Richter_id=r.Richter_id\n"
                                       "and t.Gruppe_id=%1 and tr.Platz=%2")
                            .arg(groupId)
                            .arg(place));
        QList<std::pair<int, double>> values;
        QSet<int> entries;
        // The higher start number dances the better dance-off, so the tie is decided.
        while (marks.step()) {
            // Start numbers 2 and 4 are tied at 43.0; here their five marks add up to 41.0 and
            // 42.0, so number 4 wins.
            values.append({marks.value(0).toInt(), oneDecimal(8.0 + 0.1 * marks.value(2).toInt() +
                                                              kLeaning[marks.value(1).toInt() - 1])});
            // The query gives one row per judge, so an entry id comes up repeatedly; the set has
            // each entry evaluated once.
            entries.insert(marks.value(3).toInt());
        }
        for (const auto& [id, value] : values) rows.storeTieBreakMark(id, value);
        // The order counts from here: entries are evaluated once their marks are stored, the
        // tie-break values follow, and the final group evaluation enters the places anew.
        for (int entry : entries) m_dm.procAuswertenRittern(entry);
        tieBreak.decideRepetition(groupId, place, 1, kPlacesDancedOff);
        tieBreak.storeTieBreakValues(groupId, place);
        m_dm.procAuswertung(groupId);
    }
}
