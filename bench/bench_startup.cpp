// Start-up of the data module on a large database, and the script runner on many inserts.
// Prints time per run and the resident memory after start-up.
#include "BenchSupport.h"
#include "data/u_dm.h"
#include "platform/sql/ScriptRunner.h"
#include "platform/sql/Statement.h"

#include <benchmark/benchmark.h>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

// 200 events, 20,000 participants in 2,000 groups, 2,000,000 marks (10 judges, 10 rounds).
struct LargeProgramFolder {
    // The folder is deleted when this member is destroyed, so the database exists as long as the
    // struct does. The data module that fills it is local to the constructor and is gone before a
    // benchmark opens the same folder.
    QTemporaryDir dir;
    LargeProgramFolder() {
        QFile::copy(QStringLiteral(KW_SOURCE_DIR "/src/data/GenerateDb.sql"),
                    dir.filePath(QStringLiteral("GenerateDb.sql")));
        Tdm dm(dir.path());
        dm.DataModuleCreate();
        Database& db = dm.Db;
        // One transaction spans all the inserts. Without it each of the two million mark rows
        // would be a commit of its own, and the fill would take far longer.
        Transaction t(db);
        // The date is counted in days from 2020-01-01, three per event: event 1 falls on
        // 2020-01-04, event 200 on 2021-08-23.
        Statement event(db, QStringLiteral("insert into Veranstaltung (Bezeichnung, Datum) values (?1, "
                                           "date('2020-01-01', ?2 || ' days'))"));
        Statement group(db, QStringLiteral("insert into Gruppe (Bezeichnung, Veranstaltung_id, Sort, "
                                           "Durchgaenge) values (?1, ?2, ?3, 4)"));
        Statement person(
            db,
            QStringLiteral("insert into Person (Nachname, Vorname, Verein_id) values (?1, 'Vorname', ?2)"));
        Statement participant(
            db, QStringLiteral("insert into Teilnehmer (Person_id, Gruppe_id, Nr) values (?1, ?2, ?3)"));
        Statement mark(db, QStringLiteral("insert into Wertung (Richter_id, Teilnehmer_id, Durchgang, "
                                          "Wertung, gewertet) values (?1, ?2, ?3, ?4, 1)"));
        for (int e = 1; e <= 200; ++e) {
            event.reset();
            event.bind(1, QStringLiteral("Veranstaltung %1").arg(e));
            event.bind(2, e * 3);
            event.exec();
        }
        int participantId = 0;
        for (int g = 1; g <= 2000; ++g) {
            group.reset();
            group.bind(1, QStringLiteral("Gruppe %1").arg(g));
            // Ten groups share an event: groups 1 to 10 go to event 1, group 2000 to event 200.
            // The sort number below runs from 0 to 9 within each event.
            group.bind(2, (g - 1) / 10 + 1);
            group.bind(3, (g - 1) % 10);
            group.exec();
            for (int n = 1; n <= 10; ++n) {
                // This counter serves as both the person's and the participant's id in the rows
                // below, so it relies on the database numbering both tables 1, 2, 3 in insert
                // order.
                ++participantId;
                person.reset();
                person.bind(1, QStringLiteral("Name %1").arg(participantId));
                person.bind(2, participantId % 80);
                person.exec();
                participant.reset();
                participant.bind(1, participantId);
                participant.bind(2, g);
                participant.bind(3, n);
                participant.exec();
                for (int judge = 1; judge <= 10; ++judge)
                    for (int round = 1; round <= 10; ++round) {
                        mark.reset();
                        mark.bind(1, judge);
                        mark.bind(2, participantId);
                        mark.bind(3, round);
                        // The remainder is taken before the division, so marks run from 7.0 to 9.9
                        // in tenths. Participant 1, judge 1, round 1 gives 7 + 3 + 1 = 11, hence
                        // 8.1.
                        mark.bind(4, 7.0 + (participantId * 7 + judge * 3 + round) % 30 / 10.0);
                        mark.exec();
                    }
            }
        }
        t.commit();
    }
};

void BM_DataModuleStartup(benchmark::State& state) {
    // Static, so the costly fill happens once, on the first call and ahead of the timed loop.
    static LargeProgramFolder folder;
    for (auto _ : state) {
        Tdm dm(folder.dir.path());
        dm.DataModuleCreate();
        benchmark::DoNotOptimize(dm.tbl_Wertung.recordCount());
        // Read while the module is still open; each pass overwrites the counter, so the last one
        // is reported.
        state.counters["rss_MiB"] = residentKiB("VmRSS:") / 1024.0;
    }
    // The high-water mark belongs to the whole process, so it also covers the filling of the
    // folder.
    state.counters["peak_rss_MiB"] = residentKiB("VmHWM:") / 1024.0;
}
BENCHMARK(BM_DataModuleStartup)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_ScriptOf10000Inserts(benchmark::State& state) {
    QString script;
    // The judge id cycles from 0 to 6 while the participant id is the loop counter: i = 9 gives
    // judge 2, participant 9.
    for (int i = 0; i < 10000; ++i)
        script += QStringLiteral("insert into Wertung values (NULL,%1,%2,1,8.5,False);\n").arg(i % 7).arg(i);
    for (auto _ : state) {
        // Each pass gets a new database, made off the clock, so that rows of an earlier pass do
        // not slow the inserts.
        state.PauseTiming();
        QTemporaryDir dir;
        QFile::copy(QStringLiteral(KW_SOURCE_DIR "/src/data/GenerateDb.sql"),
                    dir.filePath(QStringLiteral("GenerateDb.sql")));
        Tdm dm(dir.path());
        dm.DataModuleCreate();
        state.ResumeTiming();
        ScriptRunner::run(dm.Db, script);
    }
}
BENCHMARK(BM_ScriptOf10000Inserts)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
