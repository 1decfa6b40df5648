// The cursors a competition day works with, on a fresh database and on a club's whole history
// (100,000 participants, 2,000,000 marks, 200,000 persons): opening an event, switching groups,
// opening a participant list, and the unfiltered person search in German order.
// Goals: the first three under 50 ms, the person search under 100 ms and 20 MB. Beside each figure
// stands its floor, bare SQLite reading the same rows; the search reads the page it shows, and its
// floor is the engine handing out that page, nothing kept.
#include "BenchSupport.h"
#include "data/u_dm.h"
#include "platform/sql/Statement.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <vector>

namespace {

// A program folder with `groups` groups of 10 participants with 20 marks each, in 10 groups per
// event, and `persons` persons; the last event is the one of the day.
struct ProgramFolder {
    QTemporaryDir dir;
    int lastEvent = 0;
    ProgramFolder(int groups, int persons) {
        QFile::copy(QStringLiteral(KW_SOURCE_DIR "/src/data/GenerateDb.sql"),
                    dir.filePath(QStringLiteral("GenerateDb.sql")));
        // This Tdm lives only while the folder is filled; each benchmark later opens its own on
        // the finished folder through Started.
        Tdm dm(dir.path());
        dm.DataModuleCreate();
        Database& db = dm.Db;
        Transaction t(db);
        // The bound number is added as days to the start date, so the event opened at group 11
        // falls on 2000-01-12 and no two events share a date.
        Statement event(db, QStringLiteral("insert into Veranstaltung (Bezeichnung, Datum) values ('Gau', "
                                           "date('2000-01-01', ?1 || ' days'))"));
        Statement group(db, QStringLiteral("insert into Gruppe (Bezeichnung, Veranstaltung_id, Sort) values "
                                           "('Gruppe', ?1, ?2)"));
        Statement person(db, QStringLiteral("insert into Person (Nachname, Vorname) values (?1, 'Vroni')"));
        Statement participant(
            db, QStringLiteral("insert into Teilnehmer (Person_id, Gruppe_id, Nr) values (?1, ?2, ?3)"));
        Statement mark(
            db, QStringLiteral("insert into Wertung (Richter_id, Teilnehmer_id, Durchgang, Wertung) values "
                               "(?1, ?2, 1, 8.5)"));
        // Umlauts and the lower-case "adler" give the German collation something to do; plain byte
        // order would put both after "Zeller".
        const char* const names[] = {"Huber", "Öttl", "adler", "Zeller", "Ähm", "Neu"};
        for (int p = 1; p <= persons; ++p) {
            person.reset();
            // Person 1 becomes "Öttl1" and person 998 "adler1". The pairs of name and number
            // repeat after 6 × 997 = 5,982 persons, so the small folder has no surname twice,
            // while in the large one about 33 persons share each and the later sort keys decide.
            person.bind(1, QString::fromUtf8(names[p % 6]) + QString::number(p % 997));
            person.exec();
        }
        int id = 0;
        for (int g = 1; g <= groups; ++g) {
            // Groups 1, 11, 21 and so on open a new event, so lastEvent ends as the event of the
            // last ten groups.
            if (g % 10 == 1) {
                event.reset();
                event.bind(1, g);
                event.exec();
                lastEvent = int(db.lastInsertId());
            }
            group.reset();
            group.bind(1, lastEvent);
            // Sort runs from 1 to 9 and is 0 for the tenth group, which therefore comes first in
            // its event.
            group.bind(2, g % 10);
            group.exec();
            const int groupId = int(db.lastInsertId());
            for (int n = 1; n <= 10; ++n) {
                participant.reset();
                // The count wraps at the number of persons and starts at 1, relying on Person ids
                // without gaps: 100,000 participants take persons 1 to 100,000, each once.
                participant.bind(1, (id % persons) + 1);
                participant.bind(2, groupId);
                participant.bind(3, n);
                participant.exec();
                ++id;
                for (int judge = 1; judge <= 20; ++judge) {
                    mark.reset();
                    mark.bind(1, judge);
                    mark.bind(2, int(db.lastInsertId()));
                    mark.exec();
                }
            }
        }
        t.commit();
    }
};

// Both folders are built at the first call, whichever one is asked for, so even a run of the small
// case waits for the large one. The benchmarks call this before their timed loops, and the folders
// stay until the program ends.
ProgramFolder& folder(int history) {
    static ProgramFolder fresh(10, 1000);
    static ProgramFolder whole(10000, 200000);
    return history ? whole : fresh;
}

// Opening the data module and the person table happens in the constructor, which the benchmarks
// run before the loop, so it is not part of their times.
struct Started {
    Tdm dm;
    explicit Started(ProgramFolder& f) : dm(f.dir.path()) {
        dm.DataModuleCreate();
        dm.tbl_Person.open();
    }
};

// The floor: bare SQLite running a select with one value bound to its first parameter and handing out
// every column of every row, nothing kept.
double bareSelectMs(sqlite3* db, const QString& sql, qint64 value) {
    // The clock covers preparing, stepping and finalizing, because a cursor that opens has to pay
    // for all three too.
    const auto start = std::chrono::steady_clock::now();
    const QByteArray text = sql.toUtf8();
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db, text.constData(), int(text.size()), &stmt, nullptr);
    sqlite3_bind_int64(stmt, 1, value);
    while (sqlite3_step(stmt) == SQLITE_ROW)
        for (int c = 0; c < sqlite3_column_count(stmt); ++c)
            benchmark::DoNotOptimize(sqlite3_column_text(stmt, c));
    sqlite3_finalize(stmt);
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

void BM_OpenEvent(benchmark::State& state) {
    ProgramFolder& f = folder(int(state.range(0)));
    Started s(f);
    std::vector<double> floor;
    for (auto _ : state) {
        // Moving to the first event makes the locate that follows a real move on every pass. That
        // holds for the large history with its 1,000 events; the fresh folder has just one.
        s.dm.tbl_Veranstaltung.first();
        s.dm.tbl_Veranstaltung.locate({QStringLiteral("id")}, {f.lastEvent});
        benchmark::DoNotOptimize(s.dm.tbl_Gruppe.recordCount());
        // The floor is measured with the benchmark's clock stopped, on the same connection and for
        // the same event, and reported as a counter beside the figure.
        state.PauseTiming();
        floor.push_back(
            bareSelectMs(s.dm.Db.handle(), QStringLiteral("select * from Veranstaltung where id=?1"),
                         f.lastEvent) +
            bareSelectMs(s.dm.Db.handle(),
                         QStringLiteral("select * from Gruppe where Veranstaltung_id=?1 order by Sort"),
                         f.lastEvent));
        state.ResumeTiming();
    }
    state.counters["floor_ms"] = median(floor);
}
// Argument 0 is the fresh folder, 1 the whole history.
BENCHMARK(BM_OpenEvent)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_SwitchGroupAndOpenParticipantList(benchmark::State& state) {
    ProgramFolder& f = folder(int(state.range(0)));
    Started s(f);
    s.dm.tbl_Veranstaltung.locate({QStringLiteral("id")}, {f.lastEvent});
    std::vector<double> floor;
    for (auto _ : state) {
        Table& groups = s.dm.tbl_Gruppe;
        // recNo counts from 0: with 10 groups, position 8 moves on to 9, and position 9 fails the
        // test and wraps to the first. Every pass thus opens the list of another group.
        groups.recNo() + 1 < groups.recordCount() ? groups.next() : groups.first();
        s.dm.qry_GrpTeiln.close();
        s.dm.qry_GrpTeiln.setParam(QStringLiteral("Gruppe_id"), groups.value(QStringLiteral("id")));
        s.dm.qry_GrpTeiln.open();
        benchmark::DoNotOptimize(s.dm.qry_GrpTeiln.recordCount());
        state.PauseTiming();
        const qint64 group = groups.value(QStringLiteral("id")).toLongLong();
        // The floor runs the list's own SQL; the group id goes to parameter 1, so it must remain
        // the first parameter of that query.
        floor.push_back(
            bareSelectMs(s.dm.Db.handle(), QStringLiteral("select * from Gruppe where id=?1"), group) +
            bareSelectMs(s.dm.Db.handle(), s.dm.qry_GrpTeiln.sql(), group));
        state.ResumeTiming();
    }
    state.counters["floor_ms"] = median(floor);
}
BENCHMARK(BM_SwitchGroupAndOpenParticipantList)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The closing 1 sorts by the first column, Person_id. It settles ties between persons alike in all
// other keys, so the order is the same at every reading.
const QString kPersonSearch = QStringLiteral(
    "select p.id as Person_id,p.Nachname,p.Vorname,CASE WHEN p.Geschlecht=1 THEN 'm' ELSE 'w' END as \"Ge.\","
    "p.Jahrgang,COALESCE(v.Bezeichnung,v.Ort) as Verein\n"
    "from Person p left outer join Verein v on (p.Verein_id=v.id)\n"
    "order by Nachname collate german,Vorname collate german,\"Ge.\",Verein collate german,1");

void BM_PersonSearchFloor(benchmark::State& state) {
    ProgramFolder& f = folder(int(state.range(0)));
    Started s(f);
    // The limit is appended to the very text the search uses, so both sort by the same keys. It
    // has to run on the data module's handle, since "german" is no built-in collation of SQLite
    // and a bare connection would refuse the statement.
    const QByteArray sql = (kPersonSearch + QStringLiteral("\nlimit 501")).toUtf8();
    for (auto _ : state) {
        sqlite3_stmt* stmt = nullptr;
        sqlite3_prepare_v2(s.dm.Db.handle(), sql.constData(), int(sql.size()), &stmt, nullptr);
        int rows = 0;
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            // The 6 is the number of columns in kPersonSearch and has to change with it.
            for (int c = 0; c < 6; ++c) benchmark::DoNotOptimize(sqlite3_column_text(stmt, c));
            ++rows;
        }
        sqlite3_finalize(stmt);
        benchmark::DoNotOptimize(rows);
    }
}
BENCHMARK(BM_PersonSearchFloor)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_UnfilteredPersonSearch(benchmark::State& state) {
    ProgramFolder& f = folder(int(state.range(0)));
    Started s(f);
    Query& search = s.dm.qry_PersonSearch;
    search.setSql(kPersonSearch);
    // The memory is read after the data module is open, so the growth counts the search and not
    // the start of the program.
    const long before = residentKiB("VmRSS:");
    for (auto _ : state) {
        search.open();
        benchmark::DoNotOptimize(search.recordCount());
        state.counters["rss_growth_MiB"] = (residentKiB("VmRSS:") - before) / 1024.0;
    }
}
BENCHMARK(BM_UnfilteredPersonSearch)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Scrolling the search to its last person: the pages grow, so the whole list costs a few sorts.
void BM_PersonSearchReadToTheEnd(benchmark::State& state) {
    ProgramFolder& f = folder(int(state.range(0)));
    Started s(f);
    Query& search = s.dm.qry_PersonSearch;
    search.setSql(kPersonSearch);
    for (auto _ : state) {
        // Opening gives only the first page; the loop asks for more until none is left, and the
        // record count after it is that of the whole list.
        search.open();
        while (search.canFetchMore()) search.fetchMore();
        benchmark::DoNotOptimize(search.recordCount());
    }
}
BENCHMARK(BM_PersonSearchReadToTheEnd)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
