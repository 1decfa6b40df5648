/*
 * Writes a whole competition into the database with plain SQL and hands back the ids that tests
 * need. build works from parents to children, because later rows need the ids of earlier ones:
 * clubs, event, judges, groups, then dancers with their marks. Scores and places are worked out in
 * memory, one group at a time; shared places and the medal table follow in SQL once the groups are
 * stored. useLongestNames changes such an event afterwards, found through the ids kept in the
 * struct.
 */
#include "EventFixture.h"

#include "platform/sql/Database.h"
#include "platform/sql/Statement.h"

#include <QBuffer>
#include <QDate>
#include <QImage>
#include <QPainter>
#include <QRandomGenerator>
#include <algorithm>

namespace {

// Place and name of each club that can have dancers. The order counts: the first row becomes the
// organiser, and the rows at index 2 to 6 are the clubs of the five judges.
const char* const kClubs[][2] = {
    {"Oberau", "GTEV D'Loisachtaler Oberau"},
    {"Farchant", "Trachtenverein Edelweiß Farchant"},
    {"Eschenlohe", "GTEV Almrausch Eschenlohe"},
    {"Ohlstadt", "D'Heimgartler Ohlstadt"},
    {"Krün", "Trachtenverein Krün"},
    {"Wallgau", "GTEV Isartaler Wallgau"},
    {"Mittenwald", "D'Karwendler Mittenwald"},
    {"Garmisch", "GTEV Werdenfelser Garmisch"},
    {"Uffing", "Trachtenverein Staffelsee Uffing"},
    {"Murnau", "D'Murnauer Moosler"},
    {"Grainau", "GTEV Zugspitzler Grainau"},
};
// Kept out of kClubs so that the random choice of a dancer's club can't hit it.
const char* const kIdleClub[2] = {"Bad Kohlgrub", "Trachtenverein Hörnle Bad Kohlgrub"};
// build draws from these 28 names with a fixed bound, so a change in length needs the same change
// there.
const char* const kSurnames[] = {"Huber",     "Maier",    "Schmid",  "Gruber",  "Wagner", "Bauer",
                                 "Hofer",     "Reiter",   "Zwerger", "Kriner",  "Brandl", "Lechner",
                                 "Pfeffer",   "Kottmair", "Bader",   "Lindner", "Riesch", "Sedlmayr",
                                 "Heiß",      "Bichler",  "Dengg",   "Neuner",  "Zahler", "Würmseer",
                                 "Grasegger", "Loferer",  "Schöttl", "Ostler"};
// This list and kGirls both hold 14 names, the bound that build uses for either.
const char* const kBoys[] = {"Sepp",   "Hans",    "Korbinian", "Florian",  "Maximilian", "Quirin", "Vitus",
                             "Lorenz", "Michael", "Andreas",   "Benedikt", "Xaver",      "Georg",  "Simon"};
const char* const kGirls[] = {"Anna",     "Maria",   "Theresa", "Franziska", "Magdalena",
                              "Veronika", "Kathrin", "Lena",    "Johanna",   "Rosa",
                              "Burgi",    "Vroni",   "Leni",    "Christina"};
// Name, dance and ages of a group. Boys stand at even and girls at odd positions, because build
// takes the sex from the group's index. The ages are split at the en dash, so a plain hyphen would
// break the birth years.
const char* const kGroups[][3] = {
    {"Buben", "Schuhplattler", "6–8"},
    {"Madln", "Drahn", "6–8"},
    {"Buben", "Schuhplattler", "9–10"},
    {"Madln", "Drahn", "9–10"},
    {"Buben", "Schuhplattler", "11–12"},
    {"Madln", "Drahn", "11–12"},
    {"Jugend Burschen", "Schuhplattler", "13–15"},
    {"Jugend Dirndl", "Drahn", "13–15"},
    {"Aktive Burschen", "Schuhplattler", "16–25"},
    {"Aktive Dirndl", "Drahn", "16–25"},
};

// Draws the organiser's logo and returns it as the bytes of a PNG. Drawing text needs a running
// QGuiApplication.
QByteArray emblem() {
    QImage image(240, 240, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(20, 90, 40), 14));
    p.setBrush(QColor(250, 248, 235));
    // The pen is 14 wide and centred on the outline, so the ring reaches from 3 to 237 and stays
    // inside the 240 pixels.
    p.drawEllipse(QRectF(10, 10, 220, 220));
    p.setPen(QPen(QColor(20, 90, 40), 6));
    p.setBrush(QColor(60, 140, 70));
    QPolygonF mountain({{40, 170}, {95, 80}, {125, 125}, {150, 95}, {200, 170}});
    p.drawPolygon(mountain);
    QFont font(QStringLiteral("Liberation Serif"));
    font.setPixelSize(34);
    font.setBold(true);
    p.setFont(font);
    p.setPen(QColor(20, 90, 40));
    p.drawText(QRectF(0, 172, 240, 40), Qt::AlignCenter, QStringLiteral("GTEV"));
    // The painter lets go of the image before it is saved.
    p.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Runs one insert and returns the key of the new row, which the callers pass on as a foreign key.
// It keeps only a reference, so the database must outlive it.
class Inserter {
  public:
    explicit Inserter(Database& db) : m_db(db) {}
    int insert(const QString& sql, const QVariantList& values) {
        Statement statement(m_db, sql);
        // Parameters count from 1 and the list from 0: the first value goes to the first question
        // mark. The values must therefore stand in the order of the columns.
        for (int i = 0; i < values.size(); ++i) statement.bind(i + 1, values[i]);
        statement.exec();
        // The id is that of the latest insert on this connection, so it is read before another
        // statement can run.
        return int(m_db.lastInsertId());
    }

  private:
    Database& m_db;
};

// What build remembers of a participant until the group's places are known.
struct Entry {
    int id;
    int club;
    // score sums the marks that count, all sums every mark, and tie is the mark of the tie-break,
    // where 0 means there was none.
    double score = 0, all = 0, tie = 0;
};

}  // namespace

EventFixture EventFixture::build(Database& db, int groups, int participants) {
    EventFixture f;
    // A fixed seed gives the same event on each run. One more or one less draw anywhere shifts all
    // later names and marks.
    QRandomGenerator random(4711);
    // One transaction covers everything up to the commit at the end, which also spares a commit
    // for each of the many small inserts.
    Transaction transaction(db);
    Inserter in(db);

    // Ids in the order of kClubs; the organiser, the judges' clubs and the dancers' clubs are all
    // picked from this list.
    QList<int> clubs;
    for (const auto& club : kClubs)
        clubs << in.insert(
            QStringLiteral("insert into Verein (Ort, Bezeichnung, Ansprechpartner, EMail) values (?,?,?,?)"),
            {QString::fromUtf8(club[0]), QString::fromUtf8(club[1]), QStringLiteral("Vorstand"),
             QStringLiteral("vorstand@example.org")});
    f.clubId = clubs.front();
    // Only the organiser gets a logo, so the other clubs show how a club without one is handled.
    Statement logo(db, QStringLiteral("update Verein set Logo=? where id=?"));
    logo.bind(1, emblem());
    logo.bind(2, f.clubId);
    logo.exec();
    f.idleClubId = in.insert(QStringLiteral("insert into Verein (Ort, Bezeichnung) values (?,?)"),
                             {QString::fromUtf8(kIdleClub[0]), QString::fromUtf8(kIdleClub[1])});

    // The organiser must exist by now, as the event refers to it. The year of the date is also the
    // one that the birth years below are counted from.
    f.eventId = in.insert(
        QStringLiteral("insert into Veranstaltung (Bezeichnung, Untertitel, Datum, AnzRichter, AnzRitter, "
                       "Ort, Verein_id, "
                       "Auswertung, ListenMitNamen, Grundbeitrag, Grundbeitrag1, Locked, Bankverbindung, "
                       "Zahlungstermin) values (?,?,?,?,?,?,?,?,?,?,?,?,?,?)"),
        {QStringLiteral("61. Gaupreisplatteln"), QStringLiteral("Loisachgau – Jugend und Aktive"),
         QStringLiteral("2026-05-16"), f.judges, 3, QStringLiteral("Oberau"), f.clubId,
         QStringLiteral("Summe"), 0, 25.0, 10.0, 0,
         QStringLiteral("Raiffeisenbank Oberau · IBAN DE12 7036 2600 0001 2345 67"),
         QStringLiteral("2026-06-15")});
    for (int club : clubs)
        in.insert(
            QStringLiteral("insert into Veranstaltung_Verein (Veranstaltung_id, Verein_id) values (?,?)"),
            {f.eventId, club});
    // The idle club is not in the list above, so it needs its own registration.
    in.insert(QStringLiteral("insert into Veranstaltung_Verein (Veranstaltung_id, Verein_id) values (?,?)"),
              {f.eventId, f.idleClubId});

    // One row for each judge: f.judges may not exceed these five.
    const char* const judgeNames[][2] = {{"Kofler", "Alois"},
                                         {"Strobl", "Martin"},
                                         {"Wimmer", "Resi"},
                                         {"Gschwendtner", "Hubert"},
                                         {"Demmel", "Christl"}};
    QList<int> judges;
    for (int j = 0; j < f.judges; ++j) {
        judges << in.insert(
            QStringLiteral("insert into Richter (Nachname, Vorname, Verein_id) values (?,?,?)"),
            {QString::fromUtf8(judgeNames[j][0]), QString::fromUtf8(judgeNames[j][1]), clubs[j + 2]});
        // The judge's number at the event starts at 1 and is used again for each group below.
        in.insert(QStringLiteral(
                      "insert into Veranstaltung_Richter (Veranstaltung_id, Richter_id, Nr) values (?,?,?)"),
                  {f.eventId, judges[j], j + 1});
    }
    f.judgeId = judges.front();

    // Both bounds guard small sizes: zero groups would divide by zero, and fewer participants than
    // groups would give empty groups. 60 participants in 6 groups make 10 each; a remainder is
    // dropped, so 65 also make 10.
    const int perGroup = std::max(1, participants / std::max(1, groups));
    for (int g = 0; g < groups; ++g) {
        // After ten groups the kinds repeat. Ten is even, so the index still tells boys from
        // girls.
        const auto& kind = kGroups[g % 10];
        const bool girls = g % 2 == 1;
        // Groups 0, 3, 7, 11 and so on dance two rounds, the others one.
        const int rounds = g == 0 || g % 4 == 3 ? 2 : 1;
        // With more than ten groups the kinds repeat, so a running number keeps the names apart:
        // index 12 gives "Buben 9–10 Jahre (2)".
        const QString name =
            groups > 10
                ? QStringLiteral("%1 %2 Jahre (%3)")
                      .arg(QString::fromUtf8(kind[0]), QString::fromUtf8(kind[2]))
                      .arg(g / 10 + 1)
                : QStringLiteral("%1 %2 Jahre").arg(QString::fromUtf8(kind[0]), QString::fromUtf8(kind[2]));
        // The highest age gives the earliest year: "6–8" leads to 2026 - 8 = 2018, and the group's
        // Jahrgang below becomes "2018–2020".
        const int birth = 2026 - QString::fromUtf8(kind[2]).section(QChar(0x2013), 1).toInt();
        const int groupId = in.insert(
            QStringLiteral(
                "insert into Gruppe (Bezeichnung, Plattler, Jahrgang, Veranstaltung_id, Sort, Geschlecht, "
                "Durchgaenge, Gebuehr) values (?,?,?,?,?,?,?,?)"),
            {name, QString::fromUtf8(kind[1]),
             QStringLiteral("%1–%2").arg(birth).arg(
                 2026 - QString::fromUtf8(kind[2]).section(QChar(0x2013), 0, 0).toInt()),
             f.eventId, g, girls ? 2 : 1, rounds, g < 6 ? 3.0 : 5.0});
        if (g == 0)
            f.groupId = groupId;
        // Every group has the same judges under the same numbers as the event.
        for (int j = 0; j < f.judges; ++j)
            in.insert(QStringLiteral("insert into Gruppe_Richter (Gruppe_id, Richter_id, Nr) values (?,?,?)"),
                      {groupId, judges[j], j + 1});

        std::vector<Entry> entries;
        // The order of the draws is part of the result: club, first name, surname, birth year,
        // then the marks round by round.
        for (int p = 0; p < perGroup; ++p) {
            const int club = clubs[int(random.bounded(clubs.size()))];
            const QString first =
                QString::fromUtf8(girls ? kGirls[random.bounded(14)] : kBoys[random.bounded(14)]);
            const QString last = QString::fromUtf8(kSurnames[random.bounded(28)]);
            const int person = in.insert(QStringLiteral("insert into Person (Nachname, Vorname, Geschlecht, "
                                                        "Jahrgang, Verein_id) values (?,?,?,?,?)"),
                                         {last, first, girls ? 2 : 1, birth + int(random.bounded(3)), club});
            // Start numbers follow the order of creation, from 1 in each group.
            const int id = in.insert(
                QStringLiteral(
                    "insert into Teilnehmer (Person_id, Gruppe_id, Nr, Abgesagt) values (?,?,?,False)"),
                {person, groupId, p + 1});
            Entry entry{id, club};
            for (int r = 1; r <= rounds; ++r) {
                QList<double> marks;
                // Marks run from 7.0 to 9.0 in steps of 0.1.
                for (int j = 0; j < f.judges; ++j) marks << 7.0 + int(random.bounded(21)) / 10.0;
                // The lowest and the highest mark don't count. minmax_element takes the first of
                // equal lowest and the last of equal highest marks, so two different judges drop
                // out even when all marks are the same. From 7.5, 8.0, 8.2, 7.9 and 8.8 the first
                // and last drop out: score grows by 24.1, all by 40.4.
                const auto [low, high] = std::minmax_element(marks.begin(), marks.end());
                const int lowAt = int(low - marks.begin()), highAt = int(high - marks.begin());
                for (int j = 0; j < f.judges; ++j) {
                    const bool counts = j != lowAt && j != highAt;
                    in.insert(
                        QStringLiteral("insert into Wertung (Richter_id, Teilnehmer_id, Durchgang, Wertung, "
                                       "gewertet) values (?,?,?,?,?)"),
                        {judges[j], id, r, marks[j], counts ? 1 : 0});
                    entry.all += marks[j];
                    if (counts)
                        entry.score += marks[j];
                }
            }
            // Sums of tenths carry small binary errors. Rounding removes them, so that equal
            // results compare as equal here and in the SQL below.
            entry.score = std::round(entry.score * 10) / 10;
            entry.all = std::round(entry.all * 10) / 10;
            entries.push_back(entry);
        }
        // A decided tie for first place in the first group.
        if (g == 0 && entries.size() >= 2) {
            // The best score is taken before the first two entries are raised above it.
            double best = 0;
            for (const Entry& e : entries) best = std::max(best, e.score);
            // Both get the same score and the same sum of all marks, so only the tie-break can
            // part them. With a best score of 50.0 they get 50.4 and 82.5. Their single marks are
            // already stored and stay as drawn.
            entries[1].score = entries[0].score = best + 0.4;
            entries[1].all = entries[0].all = std::round(best * 16.5) / 10;
            entries[0].tie = 25.4;
            // The higher tie-break wins, so start number 2 comes first and start number 1 second.
            entries[1].tie = 25.9;
            for (int k = 0; k < 2; ++k)
                in.insert(
                    QStringLiteral("insert into Teilnehmer_Rittern (Teilnehmer_id, Platz, Wiederholung, "
                                   "Wertung, WertungAlle) values (?,1,1,?,?)"),
                    {entries[k].id, entries[k].tie, entries[k].tie});
        }
        // Highest first: by score, then by the sum of all marks, then by the tie-break. Entries
        // equal in all three keep the order of their start numbers.
        std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
            return std::tie(a.score, a.all, a.tie) > std::tie(b.score, b.all, b.tie);
        });
        for (size_t i = 0; i < entries.size(); ++i) {
            const Entry& e = entries[i];
            // Places skip after a shared one: when the second and third entry are equal, the
            // places are 1, 2, 2, 4.
            int place = int(i) + 1;
            // An equal entry shares the place of the one before it; filled in below.
            if (i > 0 && std::tie(e.score, e.all, e.tie) ==
                             std::tie(entries[i - 1].score, entries[i - 1].all, entries[i - 1].tie))
                place = 0;
            // True when a neighbour has the same score, so that the sum of all marks is needed to
            // explain the order. Looking at the neighbours is enough, since equal scores lie
            // together after sorting.
            const bool needsAll = (i > 0 && entries[i - 1].score == e.score) ||
                                  (i + 1 < entries.size() && entries[i + 1].score == e.score);
            Statement update(db, QStringLiteral("update Teilnehmer set Platz=?, Wertung=?, WertungAlle=?, "
                                                "AnzeigeAlle=?, Rittern=? where id=?"));
            // Null marks a shared place until the update after the loop fills it in.
            update.bind(1, place ? place : QVariant());
            update.bind(2, e.score);
            update.bind(3, e.all);
            update.bind(4, needsAll);
            // Without a tie-break the column stays null, which the update below treats as 0 when
            // it compares rows.
            update.bind(5, e.tie > 0 ? QVariant(e.tie) : QVariant());
            update.bind(6, e.id);
            update.exec();
        }
    }
    // Shared places: a row left without a place takes the place of the row before it.
    db.exec(
        QStringLiteral("update Teilnehmer set Platz=(select max(t2.Platz) from Teilnehmer t2 where "
                       "t2.Gruppe_id=Teilnehmer.Gruppe_id "
                       "and t2.Wertung=Teilnehmer.Wertung and t2.WertungAlle=Teilnehmer.WertungAlle and "
                       "t2.Platz is not null "
                       "and coalesce(t2.Rittern,0)=coalesce(Teilnehmer.Rittern,0)) where Platz is null"));
    // Must run after the shared places are filled, since a null place would not count as a medal.
    // Points are 3, 2 and 1: two first places and one third give a club 7 points from 3 medals.
    // Clubs without a medal get no row.
    db.exec(
        QStringLiteral("insert into tmpMedallienspiegel (Veranstaltung_id, Verein_id, Platz1, Platz2, "
                       "Platz3, Anzahl, Punkte) "
                       "select %1, p.Verein_id, sum(t.Platz=1), sum(t.Platz=2), sum(t.Platz=3), count(*), "
                       "sum(case t.Platz when 1 then 3 when 2 then 2 else 1 end) from Teilnehmer t join "
                       "Person p on p.id=t.Person_id "
                       "join Gruppe g on g.id=t.Gruppe_id where g.Veranstaltung_id=%1 and t.Platz between 1 "
                       "and 3 group by p.Verein_id")
            .arg(f.eventId));
    transaction.commit();
    return f;
}

// Expects an event made by build. It appends to the texts already there, so a second call would
// make Plattler and Jahrgang longer again.
void EventFixture::useLongestNames(Database& db) const {
    Transaction transaction(db);
    const QString event = QString::number(eventId);
    const QString groups = QStringLiteral("(select id from Gruppe where Veranstaltung_id=%1)").arg(event);
    // Dancers are reached through the groups of this event, so people who take part only elsewhere
    // keep their names.
    const QString people =
        QStringLiteral("(select Person_id from Teilnehmer where Gruppe_id in %1)").arg(groups);
    // substr cuts each name to the length of its column. The added text for clubs is 69 characters
    // long, so every club fills its 70; even the shortest surname, with 4 characters, reaches 32
    // before the cut to 30. The last statement takes the club from start numbers 1 and 2, the pair
    // with the tie-break.
    const QStringList statements = {
        QStringLiteral(
            "update Veranstaltung set Bezeichnung=substr('61. Gaupreisplatteln des Loisachgaues mit "
            "Jugend- und Aktivenwertung', 1, 50), Untertitel=substr('Ausgerichtet vom "
            "Gebirgstrachtenerhaltungsverein im Werdenfelser Land', 1, 50), "
            "Ort=substr('Oberau an der Loisach, Festzelt an der Ettaler Straße', 1, 50) where id=%1")
            .arg(event),
        QStringLiteral(
            "update Verein set Bezeichnung=substr('Gebirgstrachten-Erhaltungsverein ' || Bezeichnung "
            "|| ' im Werdenfelser Land und Loisachtal', 1, 70) where id in (select Verein_id from "
            "Veranstaltung_Verein where Veranstaltung_id=%1)")
            .arg(event),
        QStringLiteral("update Person set Vorname=substr(Vorname || '-Maria Theresia Johanna', 1, 30), "
                       "Nachname=substr(Nachname || '-Schwarzenberger-Hinterhuber', 1, 30) where id in %1")
            .arg(people),
        QStringLiteral("update Richter set Vorname=substr(Vorname || '-Johann Baptist Korbinian', 1, 30), "
                       "Nachname=substr(Nachname || '-Oberhollenzer-Lindermayr', 1, 30) where id in (select "
                       "Richter_id from Veranstaltung_Richter where Veranstaltung_id=%1)")
            .arg(event),
        QStringLiteral(
            "update Gruppe set Bezeichnung=substr(Bezeichnung || ' – Leistungsklasse Schuhplattler "
            "und Drahn', 1, 50), Plattler=Plattler || ' mit Figurenfolge nach der Gauvorschrift', "
            "Jahrgang=Jahrgang || ' (Stichtag 1. Januar, Nachweis durch Ausweis)' where id in %1")
            .arg(groups),
        QStringLiteral("update Person set Verein_id=NULL where id in (select Person_id from Teilnehmer where "
                       "Gruppe_id=%1 order by Nr limit 2)")
            .arg(groupId),
    };
    for (const QString& statement : statements) db.exec(statement);
    Inserter in(db);
    // With five judges this adds numbers 6 and 7, to the first group only. They get no club and no
    // marks.
    for (int nr = judges + 1; nr <= 7; ++nr) {
        const int judge = in.insert(QStringLiteral("insert into Richter (Nachname, Vorname) values (?,?)"),
                                    {QStringLiteral("Zwerger-Schwarzenberger-Hinter").left(30),
                                     QStringLiteral("Maximilian-Korbinian Johannes").left(30)});
        in.insert(QStringLiteral("insert into Gruppe_Richter (Gruppe_id, Richter_id, Nr) values (?,?,?)"),
                  {groupId, judge, nr});
    }
    transaction.commit();
}
