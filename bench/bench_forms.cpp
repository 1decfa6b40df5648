// A club's returned form of 2,000 rows against a database with 200,000 persons of history: the
// preview (reading the persons, matching every row, finding its group) and applying the settled
// rows in one transaction. Half the rows are known persons, some spelt differently, a quarter new,
// a quarter one letter off or with the names swapped. The goals printed at the end: the preview
// under 2 s, applying under 1 s.

#include "BenchSupport.h"
#include "data/EntryImport.h"
#include "platform/sql/Database.h"
#include "platform/sql/ScriptRunner.h"
#include "platform/sql/Statement.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <random>

namespace {

constexpr int kPersons = 200000;
constexpr int kRows = 2000;
constexpr int kGroups = 20;

// The count must be at least 1, as the first letter is capitalized without a check: "hu" and "ber"
// give "Huber". The remainder of the raw random number is used, so the same seed gives the same
// names with any standard library.
QString syllables(std::mt19937& random, int count) {
    static const char* parts[] = {"hu",  "ber", "mai",  "er", "gru",  "sepp", "to", "ni",   "res", "la",
                                  "wim", "mer", "stra", "ss", "kath", "rin",  "lo", "renz", "bau", "zel"};
    QString name;
    for (int i = 0; i < count; ++i) name += QString::fromLatin1(parts[random() % 20]);
    name[0] = name[0].toUpper();
    return name;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    Database db;
    db.create(dir.filePath(QStringLiteral("bench.add")));
    QFile script(QStringLiteral(KW_SOURCE_DIR "/src/data/GenerateDb.sql"));
    script.open(QIODevice::ReadOnly);
    ScriptRunner::run(db, QString::fromUtf8(script.readAll()));

    std::mt19937 random(29);
    db.begin();
    db.exec(QStringLiteral("insert into Verein (Ort) values ('Ruhpolding')"));
    const int club = int(db.lastInsertId());
    db.exec(QStringLiteral("insert into Veranstaltung (Bezeichnung) values ('Gaufest')"));
    const int event = int(db.lastInsertId());
    QStringList groups;
    for (int g = 0; g < kGroups; ++g) {
        groups.append(QStringLiteral("Gruppe %1").arg(g));
        Statement group(
            db, QStringLiteral("insert into Gruppe (Bezeichnung, Veranstaltung_id, Sort) values (?, ?, ?)"));
        group.bind(1, groups.last());
        group.bind(2, event);
        group.bind(3, g);
        group.exec();
    }
    struct Stored {
        QString surname, firstName;
        int year;
    };
    std::vector<Stored> ofClub;
    Statement person(
        db,
        QStringLiteral("insert into Person (Nachname, Vorname, Jahrgang, Verein_id) values (?, ?, ?, ?)"));
    for (int i = 0; i < kPersons; ++i) {
        // Values in braces are evaluated from left to right, so surname, first name and year
        // always draw their random numbers in the same order.
        const Stored p{syllables(random, 3), syllables(random, 2), 1950 + int(random() % 70)};
        // The first 2,000 persons belong to the club of the form; the others are spread over club
        // ids 1000 to 1399.
        const int personClub = i < 2000 ? club : 1000 + int(random() % 400);
        if (personClub == club)
            ofClub.push_back(p);
        person.bind(1, p.surname);
        person.bind(2, p.firstName);
        person.bind(3, p.year);
        person.bind(4, personClub);
        person.exec();
        // The statement is used again for the next person, so it is reset after each run.
        person.reset();
    }
    db.commit();

    QList<EntryRow> form;
    for (int i = 0; i < kRows; ++i) {
        const Stored& known = ofClub[i % ofClub.size()];
        EntryRow row;
        row.line = i + 7;
        row.group = groups[i % kGroups];
        row.year = known.year;
        // Of every eight rows, 0, 1, 4 and 5 are known, 2 and 6 new, 3 is one letter off and 7
        // swapped. In 2,000 rows that makes 1,000, 500, 250 and 250.
        if (i % 4 < 2) {  // known, in capitals
            row.surname = known.surname.toUpper();
            row.firstName = known.firstName;
        } else if (i % 4 == 2) {  // new
            // Four syllables, against three in the stored surnames, set a new person apart from
            // the known ones.
            row.surname = syllables(random, 4);
            row.firstName = syllables(random, 2);
        } else if (i % 8 == 3) {  // one letter off
            row.surname = known.surname.chopped(1);
            row.firstName = known.firstName;
        } else {  // swapped
            row.surname = known.firstName;
            row.firstName = known.surname;
        }
        form.append(row);
    }

    EntryImport import(db, event, club);
    std::vector<double> previews;
    QList<EntryPreviewRow> rows;
    // The previews all run before anything is applied, so each meets the same database. The rows
    // of the last one are carried on, and the median is the middle of the three times.
    for (int run = 0; run < 3; ++run) {
        QElapsedTimer timer;
        timer.start();
        rows = import.preview(form);
        previews.push_back(timer.nsecsElapsed() / 1e6);
    }
    // This stands in for the user's decisions: an open row takes its first candidate, or a default
    // id if it has none, while refused rows stay as they are.
    for (EntryPreviewRow& row : rows)
        if (!row.settled && !row.refused()) {
            row.personId = row.match.candidates.value(0);
            row.settled = true;
        }
    // Applying writes to the database, and a second run would meet the participants already
    // entered, so it is timed once. The clock starts after the settling.
    QElapsedTimer timer;
    timer.start();
    const EntryImport::Outcome outcome = import.apply(rows);
    const double applied = timer.nsecsElapsed() / 1e6;

    const double preview = median(previews);
    // The verdict compares the unrounded time: 1999.6 ms prints as 2000 and still counts as ok.
    std::printf("preview of %d rows against %d persons: %.0f ms (goal < 2000 ms) %s\n", kRows, kPersons,
                preview, preview < 2000 ? "ok" : "MISSED");
    std::printf("applied %d participants, %d new persons: %.0f ms (goal < 1000 ms) %s\n",
                outcome.newParticipants, outcome.newPersons, applied, applied < 1000 ? "ok" : "MISSED");
    // The peak covers the whole process, the building of the test data included. The division
    // drops the remainder, so 153,599 KiB show as 149 MiB.
    std::printf("peak resident memory: %ld MiB\n", residentKiB("VmHWM:") / 1024);
    // The exit code is 0 only when both goals are met, so a script can tell a miss without reading
    // the text.
    return preview < 2000 && applied < 1000 ? 0 : 1;
}
