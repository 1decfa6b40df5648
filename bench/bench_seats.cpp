// Several seats on one database server, against the file on the same machine.
//
// The evaluation of a group of 200 participants with 7 judges and 3 rounds, on the file and on the
// server (medians; before each run one mark changes, as on the day). Four seats, each its own data
// module on its own connection and thread, keying 2,500 marks each at full speed into one group:
// every one of the 10,000 marks must be stored once, with one journal entry; the benchmark fails
// otherwise. The goals printed at the end: the server's evaluation within 3 times the file's, and
// the four seats' marks all stored, none lost, none doubled.

#include "BenchSupport.h"
#include "CompetitionBuilder.h"
#include "SeatsDatabase.h"
#include "data/MarkRows.h"
#include "data/u_dm.h"
#include "platform/sql/Database.h"
#include "platform/sql/Statement.h"

#include <benchmark/benchmark.h>
#include <QCoreApplication>
#include <QDate>
#include <QFile>
#include <QTemporaryDir>
#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <random>
#include <thread>

namespace {

// A program folder on the file, or with kw.ini naming a server database, and its data module.
struct ProgramFolder {
    explicit ProgramFolder(const QString& server = {}, const QString& seat = {}) {
        QFile::copy(QStringLiteral(KW_SOURCE_DIR "/src/data/GenerateDb.sql"),
                    dir.filePath(QStringLiteral("GenerateDb.sql")));
        if (!server.isEmpty()) {
            QFile ini(dir.filePath(QStringLiteral("kw.ini")));
            ini.open(QIODevice::WriteOnly);
            ini.write("[Datenbank]\nServer=" + server.toUtf8() + "\nArbeitsplatz=" + seat.toUtf8() + '\n');
        }
        dm = std::make_unique<Tdm>(dir.path());
        dm->DataModuleCreate();
    }
    QTemporaryDir dir;
    std::unique_ptr<Tdm> dm;
};

// A group of the event with its judges and dancers, and every mark row (value 0); returns the group.
int addGroup(Tdm& dm, int participants, int judges, int rounds) {
    CompetitionBuilder build(dm.Db);
    Transaction unit(dm.Db);
    const int club = build.club(QStringLiteral("Miesbach"), QStringLiteral("Verein"));
    const int event =
        build.event(QStringLiteral("Gaupreisplatteln"), QDate(2026, 6, 14), QStringLiteral("Saal"), club);
    const int group = build.group(event, QStringLiteral("Buam"), QString(), rounds);
    for (int nr = 1; nr <= judges; ++nr)
        build.groupJudge(group, build.judge(QStringLiteral("Richter %1").arg(nr), QString()), nr);
    for (int nr = 1; nr <= participants; ++nr)
        build.dancer(group, nr, QStringLiteral("Tänzer"), QString::number(nr), club);
    unit.commit();
    MarkRows(dm).createGroupRows(group);
    return group;
}

// The group's mark rows by the judge's number.
std::map<int, std::vector<qint64>> marksByJudge(Database& db, int group) {
    Statement rows(
        db, QStringLiteral("select w.id, gr.Nr from Wertung w join Teilnehmer t on t.id=w.Teilnehmer_id "
                           "join Gruppe_Richter gr on gr.Richter_id=w.Richter_id and "
                           "gr.Gruppe_id=t.Gruppe_id where t.Gruppe_id=?1 order by w.id"));
    rows.bind(1, group);
    std::map<int, std::vector<qint64>> marks;
    while (rows.step()) marks[rows.value(1).toInt()].push_back(rows.int64(0));
    return marks;
}

double valueOf(qint64 markId) {
    return 7.0 + double(markId % 7) / 2;
}

double millisecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

std::map<std::string, double> g_medians;
QString g_seatsOutcome;
bool g_seatsMet = false;

// Evaluates a group of 200 × 7 × 3 with every mark given, one mark changed before each run.
void evaluate(benchmark::State& state, const std::string& name, bool onServer) {
    const ProgramFolder folder(onServer ? createSeatsDatabase() : QString(), QStringLiteral("Tisch 1"));
    Tdm& dm = *folder.dm;
    const int group = addGroup(dm, 200, 7, 3);
    std::vector<qint64> markIds;
    for (const auto& [judge, ids] : marksByJudge(dm.Db, group))
        markIds.insert(markIds.end(), ids.begin(), ids.end());
    MarkRows rows(dm);
    {
        Transaction unit(dm.Db);
        for (qint64 id : markIds) rows.storeMark(int(id), valueOf(id));
        unit.commit();
    }
    dm.procAuswertung(group);
    Statement changeMark(dm.Db, QStringLiteral("update Wertung set Wertung=Wertung+?1 where id=?2"));
    size_t turn = 0;
    std::vector<double> runs;
    for (auto _ : state) {
        state.PauseTiming();
        changeMark.bind(1, (turn / markIds.size()) % 2 == 0 ? 0.5 : -0.5);
        changeMark.bind(2, markIds[turn % markIds.size()]);
        changeMark.exec();
        changeMark.reset();
        ++turn;
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        dm.procAuswertung(group);
        runs.push_back(millisecondsSince(start));
    }
    g_medians[name] = median(runs);
    state.counters["median_ms"] = g_medians[name];
}

void BM_EvaluateGroupOf200OnFile(benchmark::State& state) {
    evaluate(state, "file", false);
}
BENCHMARK(BM_EvaluateGroupOf200OnFile)->Unit(benchmark::kMillisecond);

void BM_EvaluateGroupOf200OnServer(benchmark::State& state) {
    evaluate(state, "server", true);
}
BENCHMARK(BM_EvaluateGroupOf200OnServer)->Unit(benchmark::kMillisecond);

// Four seats key the marks of one judge each: 500 dancers × 5 rounds = 2,500 marks a seat.
void BM_FourSeatsKeying(benchmark::State& state) {
    constexpr int kSeats = 4;
    const QString server = createSeatsDatabase();
    std::vector<std::unique_ptr<ProgramFolder>> seats;
    for (int i = 1; i <= kSeats; ++i)
        seats.push_back(std::make_unique<ProgramFolder>(server, QStringLiteral("Tisch %1").arg(i)));
    const int group = addGroup(*seats.front()->dm, 500, kSeats, 5);
    const std::map<int, std::vector<qint64>> marks = marksByJudge(seats.front()->dm->Db, group);
    double seconds = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        std::vector<std::thread> threads;
        for (int i = 0; i < kSeats; ++i)
            threads.emplace_back([&, i] {
                MarkRows rows(*seats[i]->dm);
                for (qint64 id : marks.at(i + 1)) rows.storeMark(int(id), valueOf(id));
            });
        for (std::thread& t : threads) t.join();
        seconds = millisecondsSince(start) / 1000;
    }
    Database& db = seats.front()->dm->Db;
    Statement check(
        db,
        QStringLiteral("select count(*), count(distinct j.MarkId), "
                       "(select count(*) from Wertung w join Teilnehmer t on t.id=w.Teilnehmer_id "
                       "where t.Gruppe_id=?1 and w.Wertung=7.0+(w.id%7)/2.0), "
                       "count(distinct j.Seat) from MarkJournal j where j.Gruppe_id=?1 and j.Kind='entry'"));
    check.bind(1, group);
    check.step();
    const qint64 entries = check.int64(0);
    const qint64 distinctMarks = check.int64(1);
    const qint64 stored = check.int64(2);
    const qint64 seatsNamed = check.int64(3);
    g_seatsMet = entries == 10000 && distinctMarks == 10000 && stored == 10000 && seatsNamed == kSeats;
    g_seatsOutcome = QStringLiteral(
                         "%1 marks stored as keyed, %2 journal entries for %3 marks from %4 seats, "
                         "%5 s, %6 marks/s")
                         .arg(stored)
                         .arg(entries)
                         .arg(distinctMarks)
                         .arg(seatsNamed)
                         .arg(seconds, 0, 'f', 1)
                         .arg(10000 / seconds, 0, 'f', 0);
    state.counters["marks_per_s"] = 10000 / seconds;
}
BENCHMARK(BM_FourSeatsKeying)->Unit(benchmark::kSecond)->Iterations(1);

bool printGoals() {
    const auto line = [](const char* goal, bool met, const QString& figures) {
        std::printf("%-62s %-8s %s\n", goal, met ? "met" : "MISSED", qPrintable(figures));
    };
    std::printf("\nGoals\n");
    if (g_medians.count("file") && g_medians.count("server")) {
        const double file = g_medians["file"];
        const double server = g_medians["server"];
        line("procAuswertung 200×7×3 on the server: within 3 × the file", server <= 3 * file,
             QStringLiteral("%1 ms, file %2 ms, %3 × file")
                 .arg(server, 0, 'f', 1)
                 .arg(file, 0, 'f', 1)
                 .arg(server / file, 0, 'f', 2));
    }
    if (!g_seatsOutcome.isEmpty())
        line("four seats × 2,500 marks: 10,000 stored, none lost, none doubled", g_seatsMet, g_seatsOutcome);
    return g_seatsOutcome.isEmpty() || g_seatsMet;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return printGoals() ? 0 : 1;
}
