// Scoring on generated data, on a fresh database and on one that holds a club's history (100,000
// earlier participants with 2,000,000 marks): a group of 200 participants with 7 judges and 3 rounds,
// a group of 30 with 7 judges, and an event of 60 groups of 30 evaluated, analysed for tie-breaks and
// counted into the medal table.
//
// Beside the evaluation of a group stands its floor: bare SQLite doing the same reads and writes (one
// read of each participant's marks, the rule in C++, one update per participant, the places written in
// ranking order, one transaction), run after every evaluation; before each, one of the group's marks
// changes. The goals printed at the end: the
// 200-participant evaluation within 5 times its floor and under 30 ms; the 30-participant evaluation
// on the history within 20 % of its time on the fresh database.

#include "BenchSupport.h"
#include "data/u_dm.h"
#include "platform/sql/Statement.h"
#include "scoring/SevenJudgeRule.h"
#include "scoring/TieBreak.h"

#include <sqlite3.h>

#include <benchmark/benchmark.h>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <random>

namespace {

// Times the scoring on two generated databases, one with history and one without, each built by
// generate() when data() is first asked for it and then kept for the whole process. evaluate()
// alternates a changed mark, procAuswertung() and evaluateBare() on the same group, and files the
// medians in g_figures under a name. printGoals() looks the figures up by those same names after
// the benchmarks have run. Benchmarks on the same database share its state, so marks changed and
// places written by one are what the next one finds.
struct GeneratedData {
    QTemporaryDir dir;
    std::unique_ptr<Tdm> dm;
    int largeGroup = 0;
    int smallGroup = 0;
    std::vector<int> eventGroups;
    int event = 0;
};

// The id is read straight after the insert because the connection remembers only its latest one.
// The statement should therefore add a single row if the caller wants that row's id.
int insert(Tdm& dm, const QString& sql) {
    dm.Db.exec(sql);
    return int(dm.Db.lastInsertId());
}

// Creates a group with judges and persons of its own, so no two groups made here share any. Club
// ids are taken to run from 1 to clubs: with 40 clubs, participant 39 goes to club 40 and
// participant 40 to club 1. The caller opens the transaction.
int addGroup(Tdm& dm, std::mt19937& random, int event, int participants, int judges, int rounds, int clubs) {
    const int group =
        insert(dm, QStringLiteral("insert into Gruppe (Bezeichnung, Veranstaltung_id, Durchgaenge) "
                                  "values ('Gruppe', %1, %2)")
                       .arg(event)
                       .arg(rounds));
    std::vector<int> judgeIds;
    for (int j = 1; j <= judges; ++j) {
        judgeIds.push_back(insert(dm, QStringLiteral("insert into Richter (Nachname) values ('R')")));
        insert(dm,
               QStringLiteral("insert into Gruppe_Richter (Gruppe_id, Richter_id, Nr) values (%1, %2, %3)")
                   .arg(group)
                   .arg(judgeIds.back())
                   .arg(j));
    }
    // Marks from 7.0 to 10.0 in halves, so that some participants tie.
    std::uniform_int_distribution<int> halves(14, 20);
    // Prepared once for the whole group, since 200 participants with 7 judges and 3 rounds need
    // 4,200 inserts. There is no column list, so the values must follow the table's own column
    // order; the NULL leaves the id to SQLite.
    Statement mark(dm.Db, QStringLiteral("insert into Wertung values (NULL, ?1, ?2, ?3, ?4, 0)"));
    for (int p = 1; p <= participants; ++p) {
        const int person = insert(
            dm,
            QStringLiteral("insert into Person (Nachname, Verein_id) values ('P', %1)").arg(1 + p % clubs));
        const int participant =
            insert(dm, QStringLiteral("insert into Teilnehmer (Person_id, Gruppe_id, Nr, Abgesagt) "
                                      "values (%1, %2, %3, 0)")
                           .arg(person)
                           .arg(group)
                           .arg(p));
        for (int round = 1; round <= rounds; ++round)
            for (int judge : judgeIds) {
                mark.bind(1, judge);
                mark.bind(2, participant);
                mark.bind(3, round);
                // Halves are exact in binary (17 becomes 8.5), so equal sums of marks compare
                // equal and the ties are real.
                mark.bind(4, halves(random) / 2.0);
                mark.exec();
                // A statement that has run must be reset before it can take new values.
                mark.reset();
            }
    }
    return group;
}

// Earlier events: 100,000 participants in 4,000 groups of 25, each with 5 judges and 4 rounds (2,000,000
// marks), and a tie-break entry with its marks for every fortieth participant.
void addHistory(Tdm& dm) {
    // Runs on a database with clubs but no events yet, because the rows below refer to events by
    // the ids 1 to 100. Each insert creates a whole block of rows at once, far faster than one
    // statement per row.
    Database& db = dm.Db;
    const QString numbers =
        QStringLiteral("with recursive n(i) as (select 1 union all select i+1 from n where i<%1) ");
    db.exec(numbers.arg(100) +
            QStringLiteral("insert into Veranstaltung (Bezeichnung, AnzRitter, Auswertung) "
                           "select 'Früher', 3, 'Summe' from n"));
    db.exec(numbers.arg(5) + QStringLiteral("insert into Richter (Nachname) select 'Früher' from n"));
    // Only the last id of a block is known, so the first is counted back from it: five judges
    // ending at id 5 start at 5 - 4 = 1. This needs the block's ids to be consecutive, as they are
    // when nothing else writes in between. The groups and persons below use the same arithmetic.
    const int firstJudge = int(db.lastInsertId()) - 4;
    // Integer division gives each event 40 groups: groups 1 to 40 go to event 1, group 41 to event
    // 2, and group 4000 to 1 + 3999 / 40 = 100.
    db.exec(numbers.arg(4000) +
            QStringLiteral("insert into Gruppe (Bezeichnung, Veranstaltung_id, Durchgaenge) "
                           "select 'Früher', 1 + (i - 1) / 40, 4 from n"));
    const int firstGroup = int(db.lastInsertId()) - 3999;
    // All 4,000 groups share the same five judges, numbered 1 to 5 by their distance from the
    // first one.
    db.exec(QStringLiteral("insert into Gruppe_Richter (Gruppe_id, Richter_id, Nr) "
                           "select g.id, r.id, r.id - %1 + 1 from Gruppe g, Richter r "
                           "where g.id >= %2 and r.id >= %1 and r.id < %1 + 5")
                .arg(firstJudge)
                .arg(firstGroup));
    db.exec(numbers.arg(100000) +
            QStringLiteral("insert into Person (Nachname, Verein_id) select 'Früher', 1 + i % 40 from n"));
    const int firstPerson = int(db.lastInsertId()) - 99999;
    // Participant 25 gets group offset 24 / 25 = 0 and number 25; participant 26 gets offset 1 and
    // number 1. Scores and places are filled in directly and are not derived from the marks
    // inserted next, since these rows serve only as bulk.
    db.exec(numbers.arg(100000) +
            QStringLiteral(
                "insert into Teilnehmer (Person_id, Gruppe_id, Nr, Abgesagt, Wertung, WertungAlle, Platz) "
                "select %1 + i - 1, %2 + (i - 1) / 25, 1 + (i - 1) % 25, 0, 30 + i % 9, 60 + i % 17, "
                "1 + (i - 1) % 25 from n")
                .arg(firstPerson)
                .arg(firstGroup));
    // The join without a condition between participants, judges and rounds yields 100,000 × 5 × 4
    // rows. The remainder runs from 0 to 30, giving marks from 7.0 to 10.0 in tenths. SQLite's
    // random() is not seeded here, so these marks differ from run to run.
    db.exec(QStringLiteral("insert into Wertung (Richter_id, Teilnehmer_id, Durchgang, Wertung, gewertet) "
                           "select r.id, t.id, d.i, 7 + (abs(random()) % 31) / 10.0, 1 "
                           "from Teilnehmer t, Richter r, (select 1 as i union all select 2 union all "
                           "select 3 union all select 4) d "
                           "where t.Gruppe_id >= %1 and r.id >= %2 and r.id < %2 + 5")
                .arg(firstGroup)
                .arg(firstJudge));
    // With consecutive ids, every fortieth of 100,000 participants makes 2,500 entries, and the
    // next insert gives each of them five marks. That insert takes every row of
    // Teilnehmer_Rittern, so the table must hold nothing but these entries.
    db.exec(QStringLiteral(
                "insert into Teilnehmer_Rittern (Teilnehmer_id, Platz, Wiederholung, Wertung, WertungAlle) "
                "select id, 1, 1, 36, 63 from Teilnehmer where Gruppe_id >= %1 and id % 40 = 0")
                .arg(firstGroup));
    db.exec(QStringLiteral(
                "insert into Rittern (Teilnehmer_Rittern_id, Richter_id, Durchgang, Wertung, gewertet) "
                "select tr.id, r.id, 1, 9, 1 from Teilnehmer_Rittern tr, Richter r "
                "where r.id >= %1 and r.id < %1 + 5")
                .arg(firstJudge));
}

// The caller gets a raw pointer, which data() keeps for the life of the process.
GeneratedData* generate(bool withHistory) {
    auto* d = new GeneratedData;
    QFile::copy(QStringLiteral(KW_SOURCE_DIR "/src/data/GenerateDb.sql"),
                QDir(d->dir.path()).filePath(QStringLiteral("GenerateDb.sql")));
    d->dm = std::make_unique<Tdm>(d->dir.path());
    d->dm->DataModuleCreate();
    Tdm& dm = *d->dm;
    // The seed is fixed and addHistory() draws nothing from this generator, so the groups added
    // below get the same marks with and without history. That makes the two databases comparable.
    std::mt19937 random(6);
    QElapsedTimer timer;
    timer.start();
    // One transaction around all inserts; otherwise every single row would be committed on its
    // own.
    dm.Db.begin();
    for (int c = 1; c <= 40; ++c)
        insert(dm, QStringLiteral("insert into Verein (Bezeichnung) values ('Verein %1')").arg(c));
    // Has to come before the first event below, since the history counts on the event ids starting
    // at 1.
    if (withHistory)
        addHistory(dm);
    // The large group gets an event of its own, so that the other event consists of exactly the 60
    // small groups.
    const int large =
        insert(dm, QStringLiteral("insert into Veranstaltung (Bezeichnung, AnzRitter, Auswertung) "
                                  "values ('Groß', 3, 'Summe')"));
    d->largeGroup = addGroup(dm, random, large, 200, 7, 3, 40);
    d->event = insert(dm, QStringLiteral("insert into Veranstaltung (Bezeichnung, AnzRitter, Auswertung) "
                                         "values ('Gaufest', 3, 'Summe')"));
    for (int g = 0; g < 60; ++g) d->eventGroups.push_back(addGroup(dm, random, d->event, 30, 7, 1, 40));
    // The small group is also one of the 60, so marks changed while timing it are changed for the
    // event benchmarks too.
    d->smallGroup = d->eventGroups.front();
    dm.Db.commit();
    // Gives SQLite's query planner statistics on the filled tables, so that its choice of indexes
    // fits their size.
    dm.Db.exec(QStringLiteral("analyze"));
    // The rows were inserted by plain SQL, past this table object, so it is refreshed before it is
    // placed on the event of 60 groups.
    dm.tbl_Veranstaltung.refresh();
    dm.tbl_Veranstaltung.locate({QStringLiteral("id")}, {d->event});
    if (withHistory)
        std::fprintf(stderr, "history generated in %.1f s\n", timer.elapsed() / 1000.0);
    return d;
}

// The reference to the static pointer lets one branch serve both databases. Callers ask before
// their timed loop, so generation is not measured, and the costly history is built only if a
// benchmark that needs it runs.
GeneratedData& data(bool withHistory) {
    static GeneratedData* fresh = nullptr;
    static GeneratedData* history = nullptr;
    GeneratedData*& d = withHistory ? history : fresh;
    if (!d)
        d = generate(withHistory);
    return *d;
}

// Bare SQLite: the same reads and writes as the evaluation of a seven-judge group, nothing more.
void evaluateBare(sqlite3* db, int group) {
    const auto prepare = [db](const char* sql) {
        sqlite3_stmt* statement = nullptr;
        sqlite3_prepare_v2(db, sql, -1, &statement, nullptr);
        return statement;
    };
    // Takes the write lock at the start rather than at the first update. As this connection is
    // shared with the evaluation, no transaction may be open on it here.
    sqlite3_exec(db, "begin immediate", nullptr, nullptr, nullptr);
    sqlite3_stmt* participants = prepare("select id from Teilnehmer where Gruppe_id=?1");
    sqlite3_stmt* marks = prepare("select Richter_id,Wertung from Wertung where Teilnehmer_id=?1");
    sqlite3_stmt* store = prepare("update Teilnehmer set Wertung=?1,WertungAlle=?2 where id=?3");
    sqlite3_stmt* storePlace = prepare("update Teilnehmer set Platz=?1 where id=?2");
    struct Scored {
        sqlite3_int64 id;
        double score, total;
    };
    std::vector<Scored> scored;
    sqlite3_bind_int(participants, 1, group);
    while (sqlite3_step(participants) == SQLITE_ROW) {
        const sqlite3_int64 id = sqlite3_column_int64(participants, 0);
        std::map<sqlite3_int64, double> byJudge;
        double total = 0.0;
        sqlite3_bind_int64(marks, 1, id);
        while (sqlite3_step(marks) == SQLITE_ROW) {
            const double mark = sqlite3_column_double(marks, 1);
            // Adds up a judge's marks over all rounds: 8.0, 8.5 and 9.0 become 25.5. The map also
            // puts the judges in id order, whatever order the rows arrive in.
            byJudge[sqlite3_column_int64(marks, 0)] += mark;
            total += mark;
        }
        sqlite3_reset(marks);
        // Judges beyond the seventh are left out and missing ones count as 0. The sums are rounded
        // before sorting, so that tiny binary differences do not decide the order.
        std::array<double, 7> slotMarks{};
        size_t s = 0;
        for (const auto& [judge, sum] : byJudge)
            if (s < slotMarks.size())
                slotMarks[s++] = roundTo10Decimals(sum);
        std::sort(slotMarks.begin(), slotMarks.end());
        const double score = applySevenJudgeRule(slotMarks).score;
        sqlite3_bind_double(store, 1, score);
        sqlite3_bind_double(store, 2, total);
        sqlite3_bind_int64(store, 3, id);
        sqlite3_step(store);
        sqlite3_reset(store);
        scored.push_back({id, score, total});
    }
    // Higher score first, and on equal scores the higher total of all marks. Participants equal in
    // both still get consecutive places below, which keeps it at one write each.
    std::sort(scored.begin(), scored.end(), [](const Scored& a, const Scored& b) {
        return a.score != b.score ? a.score > b.score : a.total > b.total;
    });
    for (size_t i = 0; i < scored.size(); ++i) {
        sqlite3_bind_int64(storePlace, 1, sqlite3_int64(i + 1));
        sqlite3_bind_int64(storePlace, 2, scored[i].id);
        sqlite3_step(storePlace);
        sqlite3_reset(storePlace);
    }
    for (sqlite3_stmt* statement : {participants, marks, store, storePlace}) sqlite3_finalize(statement);
    sqlite3_exec(db, "commit", nullptr, nullptr, nullptr);
}

double millisecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// Medians of one benchmark in milliseconds, for the evaluation and for its floor.
struct Figure {
    double ms = 0.0;
    double floorMs = 0.0;
};
std::map<std::string, Figure> g_figures;

// Evaluates the group over and over, each run followed by a run of its floor outside the timing; the
// figures are the medians of both, so that a busy machine slows both alike.
void evaluate(benchmark::State& state, const std::string& name, bool withHistory, bool large) {
    GeneratedData& d = data(withHistory);
    const int group = large ? d.largeGroup : d.smallGroup;
    // One run outside the timing, so that the first measured one does not bear the cost of a cold
    // cache.
    d.dm->procAuswertung(group);
    // As on the day, every evaluation follows a changed mark: one mark after the other goes up by half
    // a point and on its next turn down again.
    std::vector<qint64> markIds;
    Statement marks(d.dm->Db, QStringLiteral("select w.id from Wertung w join Teilnehmer t on "
                                             "t.id=w.Teilnehmer_id where t.Gruppe_id=?1 order by w.id"));
    marks.bind(1, group);
    while (marks.step()) markIds.push_back(marks.int64(0));
    Statement changeMark(d.dm->Db, QStringLiteral("update Wertung set Wertung=Wertung+?1 where id=?2"));
    size_t turn = 0;
    std::vector<double> runs;
    std::vector<double> floorRuns;
    for (auto _ : state) {
        state.PauseTiming();
        // With the 210 marks of the small group, turns 0 to 209 add half a point to each mark in
        // turn, and turns 210 to 419 take it off again.
        changeMark.bind(1, (turn / markIds.size()) % 2 == 0 ? 0.5 : -0.5);
        changeMark.bind(2, markIds[turn % markIds.size()]);
        changeMark.exec();
        changeMark.reset();
        ++turn;
        state.ResumeTiming();
        // Measured with a clock of its own because the library reports a mean over all iterations,
        // while the goals are set on the median of single runs.
        auto start = std::chrono::steady_clock::now();
        d.dm->procAuswertung(group);
        runs.push_back(millisecondsSince(start));
        state.PauseTiming();
        start = std::chrono::steady_clock::now();
        // Runs on the same connection and overwrites the scores and places just stored, which the
        // next procAuswertung() works out anew.
        evaluateBare(d.dm->Db.handle(), group);
        floorRuns.push_back(millisecondsSince(start));
        state.ResumeTiming();
    }
    // The library may call the benchmark several times while it looks for an iteration count. Each
    // call replaces the entry, so the last one stands.
    Figure& figure = g_figures[name];
    figure.ms = median(runs);
    figure.floorMs = median(floorRuns);
    state.counters["median_ms"] = figure.ms;
    state.counters["floor_ms"] = figure.floorMs;
    state.counters["x_floor"] = figure.ms / figure.floorMs;
}

void BM_EvaluateGroupOf200(benchmark::State& state) {
    evaluate(state, "200 fresh", false, true);
}
BENCHMARK(BM_EvaluateGroupOf200)->Unit(benchmark::kMillisecond);

// The two flags stand for the history and for the large group.
void BM_EvaluateGroupOf200OnHistory(benchmark::State& state) {
    evaluate(state, "200 history", true, true);
}
BENCHMARK(BM_EvaluateGroupOf200OnHistory)->Unit(benchmark::kMillisecond);

void BM_EvaluateGroupOf30(benchmark::State& state) {
    evaluate(state, "30 fresh", false, false);
}
BENCHMARK(BM_EvaluateGroupOf30)->Unit(benchmark::kMillisecond);

void BM_EvaluateGroupOf30OnHistory(benchmark::State& state) {
    evaluate(state, "30 history", true, false);
}
BENCHMARK(BM_EvaluateGroupOf30OnHistory)->Unit(benchmark::kMillisecond);

// No mark changes between the runs: this is the plain cost of evaluating 60 × 30 = 1,800
// participants, one group after the other.
void BM_EvaluateEventOf60Groups(benchmark::State& state) {
    GeneratedData& d = data(false);
    for (auto _ : state)
        for (int group : d.eventGroups) d.dm->procAuswertung(group);
}
BENCHMARK(BM_EvaluateEventOf60Groups)->Unit(benchmark::kMillisecond);

void BM_TieBreakAnalysisOfEvent(benchmark::State& state) {
    GeneratedData& d = data(false);
    // The groups are evaluated before the timed loop, so that the analysis works on stored results
    // and only its own time counts.
    for (int group : d.eventGroups) d.dm->procAuswertung(group);
    size_t places = 0;
    for (auto _ : state) {
        // Set back in every iteration, so the counter shows the places of one pass and not a sum
        // that grows with the iterations.
        places = 0;
        for (int group : d.eventGroups) places += TieBreak(*d.dm).analyse(group, 3).places.size();
    }
    state.counters["places_to_dance_off"] = double(places);
}
BENCHMARK(BM_TieBreakAnalysisOfEvent)->Unit(benchmark::kMillisecond);

void BM_MedalTableOfEvent(benchmark::State& state) {
    GeneratedData& d = data(false);
    for (auto _ : state) d.dm->procMedallienspiegel();
}
BENCHMARK(BM_MedalTableOfEvent)->Unit(benchmark::kMillisecond);

void printGoals() {
    const auto line = [](const char* goal, bool met, const QString& figures) {
        std::printf("%-70s %-8s %s\n", goal, met ? "met" : "MISSED", qPrintable(figures));
    };
    std::printf("\nGoals\n");
    for (const char* name : {"200 fresh", "200 history"}) {
        const auto it = g_figures.find(name);
        // A benchmark left out by a command-line filter has no entry, and its goal is not printed.
        if (it == g_figures.end())
            continue;
        const Figure& f = it->second;
        // The temporary string lives until the end of the full expression, so the pointer from
        // qPrintable stays valid throughout the call.
        line(qPrintable(QStringLiteral("procAuswertung %1×7×3: within 5 × floor and under 30 ms").arg(name)),
             f.ms <= 5 * f.floorMs && f.ms < 30,
             QStringLiteral("%1 ms, floor %2 ms, %3 × floor")
                 .arg(f.ms, 0, 'f', 2)
                 .arg(f.floorMs, 0, 'f', 2)
                 .arg(f.ms / f.floorMs, 0, 'f', 1));
    }
    const auto fresh = g_figures.find("30 fresh");
    const auto history = g_figures.find("30 history");
    // Needs both figures. With 2.00 ms fresh and 2.30 ms on the history the limit is 2.40 ms, so
    // the goal is met and 100 × (1.15 - 1) = 15 % is printed.
    if (fresh != g_figures.end() && history != g_figures.end())
        line("procAuswertung of 30 on the history: within 20 % of the fresh database",
             history->second.ms <= 1.2 * fresh->second.ms,
             QStringLiteral("%1 ms against %2 ms, %3 %")
                 .arg(history->second.ms, 0, 'f', 2)
                 .arg(fresh->second.ms, 0, 'f', 2)
                 .arg(100 * (history->second.ms / fresh->second.ms - 1), 0, 'f', 0));
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Comes after the run because the figures are filled in only while the benchmarks execute.
    printGoals();
    return 0;
}
