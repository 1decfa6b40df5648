// The judge analysis of a large event: 60 groups of 25 dancers (1,500), the same 7 judges on every
// group, one round, dancers and judges spread over 40 clubs, every twentieth dancer withdrawn.
// Goal printed at the end: the analysis of the whole event under 1 s.

#include "BenchSupport.h"
#include "data/u_dm.h"
#include "platform/sql/Statement.h"
#include "scoring/JudgeAnalysis.h"

#include <benchmark/benchmark.h>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <memory>
#include <random>

namespace {

// The sizes multiply to 60 × 25 = 1,500 dancers and, with 7 judges and one round, 10,500 marks.
constexpr int kGroups = 60;
constexpr int kDancersPerGroup = 25;
constexpr int kJudges = 7;
constexpr int kClubs = 40;

// The order of the members matters: they are destroyed in reverse, so the Tdm is gone before the
// temporary folder it works in is removed.
struct LargeEvent {
    QTemporaryDir dir;
    std::unique_ptr<Tdm> dm;
    int event = 0;
};

// The id has to be read right after the insert, because the next insert on the same connection
// replaces it.
int insert(Tdm& dm, const QString& sql) {
    dm.Db.exec(sql);
    return int(dm.Db.lastInsertId());
}

// The caller owns the returned event; main deletes it at the end.
LargeEvent* generate() {
    auto* e = new LargeEvent;
    QFile::copy(QStringLiteral(KW_SOURCE_DIR "/src/data/GenerateDb.sql"),
                QDir(e->dir.path()).filePath(QStringLiteral("GenerateDb.sql")));
    e->dm = std::make_unique<Tdm>(e->dir.path());
    e->dm->DataModuleCreate();
    Tdm& dm = *e->dm;
    // The seed is fixed, so with the same standard library every run gets the same marks and its
    // figure can be compared with earlier ones.
    std::mt19937 random(30);
    // Each judge has a lean of his own, from -0.3 to +0.3, on top of the dancer's level.
    std::uniform_int_distribution<int> level(70, 95), noise(-3, 3), lean(-3, 3);
    // One transaction spans all the inserts; without it each of the many thousand rows would be a
    // commit of its own.
    dm.Db.begin();
    for (int c = 1; c <= kClubs; ++c)
        insert(dm, QStringLiteral("insert into Verein (Bezeichnung) values ('Verein %1')").arg(c));
    e->event = insert(dm, QStringLiteral("insert into Veranstaltung (Bezeichnung, AnzRitter, Auswertung) "
                                         "values ('Gaufest', 3, 'Summe')"));
    std::vector<int> judges, leans;
    for (int j = 1; j <= kJudges; ++j) {
        // The judge's number doubles as the id of his club, which relies on Verein numbering its
        // rows from 1.
        judges.push_back(insert(
            dm,
            QStringLiteral("insert into Richter (Nachname, Verein_id) values ('R%1', %2)").arg(j).arg(j)));
        insert(dm, QStringLiteral("insert into Veranstaltung_Richter (Veranstaltung_id, Richter_id, Nr) "
                                  "values (%1, %2, %3)")
                       .arg(e->event)
                       .arg(judges.back())
                       .arg(j));
        leans.push_back(lean(random));
    }
    // The insert names no columns, so it depends on the number and order of the columns of
    // Wertung: judge, participant and mark are bound, the rest is constant.
    Statement mark(dm.Db, QStringLiteral("insert into Wertung values (NULL, ?1, ?2, 1, ?3, 0)"));
    int dancer = 0;
    for (int g = 0; g < kGroups; ++g) {
        // %1 stands twice in the text and a single arg(g) fills both places, the name and Sort.
        const int group =
            insert(dm, QStringLiteral("insert into Gruppe (Bezeichnung, Veranstaltung_id, Sort, "
                                      "Durchgaenge) values ('Gruppe %1', %2, %1, 1)")
                           .arg(g)
                           .arg(e->event));
        for (int j = 0; j < kJudges; ++j)
            insert(dm, QStringLiteral(
                           "insert into Gruppe_Richter (Gruppe_id, Richter_id, Nr) values (%1, %2, %3)")
                           .arg(group)
                           .arg(judges[size_t(j)])
                           .arg(j + 1));
        for (int p = 1; p <= kDancersPerGroup; ++p) {
            ++dancer;
            // The remainder runs from 0 to 39, so the club ids run from 1 to 40: dancer 39 gets
            // club 40, dancer 40 gets club 1.
            const int person =
                insert(dm, QStringLiteral("insert into Person (Nachname, Verein_id) values ('P', %1)")
                               .arg(1 + dancer % kClubs));
            // Dancers 20, 40 and so on are withdrawn, 75 of the 1,500; the loop below writes marks
            // for them as well.
            const int participant =
                insert(dm, QStringLiteral("insert into Teilnehmer (Person_id, Gruppe_id, Nr, "
                                          "Abgesagt) values (%1, %2, %3, %4)")
                               .arg(person)
                               .arg(group)
                               .arg(p)
                               .arg(dancer % 20 == 0 ? 1 : 0));
            const int base = level(random);
            for (int j = 0; j < kJudges; ++j) {
                mark.bind(1, judges[size_t(j)]);
                mark.bind(2, participant);
                // The sum stays a whole number until the division, which leaves one decimal: level
                // 80, lean 2 and noise -1 give 8.1.
                mark.bind(3, (base + leans[size_t(j)] + noise(random)) / 10.0);
                mark.exec();
                mark.reset();
            }
        }
    }
    dm.Db.commit();
    // This comes after the filling because analyze collects its statistics for the query planner
    // from the rows it finds.
    dm.Db.exec(QStringLiteral("analyze"));
    return e;
}

LargeEvent* g_event = nullptr;
// Each pass adds its own time in milliseconds, since the goal is judged by the median, which the
// benchmark's mean does not give.
std::vector<double> g_runs;

void BM_JudgeAnalysisOfEvent(benchmark::State& state) {
    JudgeAnalysis analysis;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        analysis = JudgeAnalysis::forEvent(g_event->dm->Db, g_event->event);
        g_runs.push_back(timer.nsecsElapsed() / 1e6);
        benchmark::DoNotOptimize(analysis);
    }
    state.counters["marks"] = analysis.marks;
    state.counters["dancers"] = analysis.dancers;
}
// Ten passes put ten times into g_runs, and median then picks index 5, the sixth smallest.
BENCHMARK(BM_JudgeAnalysisOfEvent)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    g_event = generate();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // A filter on the command line can leave the benchmark out; median would then read from an
    // empty vector.
    if (!g_runs.empty()) {
        const double ms = median(g_runs);
        std::printf(
            "\nGoal: analysis of %d groups, %d dancers, %d judges under 1000 ms: %.1f ms (median) – %s\n",
            kGroups, kGroups * kDancersPerGroup, kJudges, ms, ms < 1000 ? "met" : "NOT met");
    }
    // The event goes while the application object still exists, since app is destroyed only when
    // main returns.
    delete g_event;
    return 0;
}
