// Two seats on one database server: a mark stored at one seat until the other seat's score overview
// of the group shows it, over 100 marks. Goal: under 1 s median, under 2 s at most. On the database
// file there is one program only, so there is no figure of the file beside it.

#include "BenchSupport.h"
#include "PgCluster.h"
#include "data/MarkRows.h"
#include "data/SeatLink.h"
#include "data/u_dm.h"
#include "entry/u_WertungGruppe.h"
#include "platform/report/widgets/ReportRunner.h"
#include "platform/sql/Statement.h"

#include <benchmark/benchmark.h>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <memory>

namespace {

// With fewer marks than participants, each stored mark goes to a different participant, and an
// earlier mark cannot be taken for a later one.
constexpr int kMarks = 100;
constexpr int kParticipants = 200;
constexpr int kJudges = 7;

// A seat is a program folder of its own with a data module on it. Two seats given the same server
// string work on the same database, each over its own Tdm.
struct Seat {
    explicit Seat(const QString& server) {
        QFile::copy(QStringLiteral(KW_SOURCE_DIR "/src/data/GenerateDb.sql"),
                    QDir(dir.path()).filePath(QStringLiteral("GenerateDb.sql")));
        QFile ini(QDir(dir.path()).filePath(QStringLiteral("kw.ini")));
        ini.open(QIODevice::WriteOnly);
        ini.write("[Datenbank]\nServer=" + server.toUtf8() + '\n');
        // QFile buffers what is written, so the file is closed before the data module is created;
        // otherwise its settings might not be on disk yet.
        ini.close();
        dm = std::make_unique<Tdm>(dir.path());
        dm->DataModuleCreate();
    }
    // Declared before dm, so that the folder is removed only after the data module is gone.
    QTemporaryDir dir;
    std::unique_ptr<Tdm> dm;
};

int insert(Tdm& dm, const QString& sql) {
    dm.Db.exec(sql);
    return int(dm.Db.lastInsertId());
}

// A group of 200 participants with 7 judges and its rows of marks, made at the first seat.
int makeGroup(Tdm& dm) {
    dm.Db.begin();
    const int event =
        insert(dm, QStringLiteral("insert into Veranstaltung (Bezeichnung, AnzRitter, Auswertung) "
                                  "values ('Gaupreisplatteln', 3, 'Summe')"));
    const int group =
        insert(dm, QStringLiteral("insert into Gruppe (Bezeichnung, Veranstaltung_id, Durchgaenge) "
                                  "values ('Buben', %1, 1)")
                       .arg(event));
    for (int j = 1; j <= kJudges; ++j) {
        const int judge = insert(dm, QStringLiteral("insert into Richter (Nachname) values ('R%1')").arg(j));
        insert(dm,
               QStringLiteral("insert into Gruppe_Richter (Gruppe_id, Richter_id, Nr) values (%1, %2, %3)")
                   .arg(group)
                   .arg(judge)
                   .arg(j));
    }
    for (int p = 1; p <= kParticipants; ++p) {
        const int person =
            insert(dm, QStringLiteral("insert into Person (Nachname, Vorname) values ('P', 'V')"));
        Statement participant(dm.Db,
                              QStringLiteral("insert into Teilnehmer (Person_id, Gruppe_id, Nr, Abgesagt) "
                                             "values (?1, ?2, ?3, ?4)"));
        participant.bind(1, person);
        participant.bind(2, group);
        participant.bind(3, p);
        participant.bind(4, false);
        participant.exec();
    }
    // Until the commit, no other connection can see the group; the office seat is opened only
    // after this function has returned.
    dm.Db.commit();
    MarkRows(dm).createGroupRows(group);
    return group;
}

void BM_MarkShownAtAnotherSeat(benchmark::State& state) {
    const QString server = PgCluster::shared().createDatabase();
    Seat entry(server);
    const int group = makeGroup(*entry.dm);
    Seat office(server);
    ReportRunner report(office.dm->Db, office.dir.path(), nullptr);
    Tfrm_WertungGruppe overview(*office.dm, report);
    overview.iGruppe_id = group;
    overview.show();
    // The work queued by showing the window is done here, so that it does not count towards the
    // first mark.
    QApplication::processEvents();
    // This is a reference to the office's live query, so each look at it sees the rows as they are
    // then.
    const Query& shown = office.dm->qry_WertungAnzeige;
    // The judge comes from the office's current row, so that the marks stored at the entry seat
    // are those of the judge the office has before it.
    const int judge = office.dm->qry_RichtWert.value(QStringLiteral("id")).toInt();

    Statement rows(entry.dm->Db,
                   QStringLiteral("select w.id, w.Teilnehmer_id from Wertung w join Teilnehmer t on "
                                  "t.id = w.Teilnehmer_id where w.Richter_id = ?1 order by t.Nr"));
    rows.bind(1, judge);
    std::vector<std::pair<int, int>> marks;  // the mark's row, its participant
    while (rows.step()) marks.emplace_back(rows.value(0).toInt(), rows.value(1).toInt());

    std::vector<double> latencies;
    for (auto _ : state) {
        latencies.clear();
        for (int i = 0; i < kMarks; ++i) {
            const auto [markId, participant] = marks[size_t(i) % marks.size()];
            // The values run from 5.0 to 8.9 in steps of 0.1 and start again at mark 40. None is
            // 0, so a mark that still reads as 0 cannot pass for one that has arrived.
            const double value = 5.0 + (i % 40) / 10.0;
            QElapsedTimer clock;
            // The clock starts before the mark is stored, so the latency includes the storing
            // itself.
            clock.start();
            MarkRows(*entry.dm).storeMark(markId, value);
            // The row is found by the participant's id, not by its position, which may change as
            // marks come in. The values are compared with a tolerance because they are doubles; a
            // participant not in the list counts as not shown.
            const auto showsIt = [&] {
                for (int r = 0; r < shown.recordCount(); ++r)
                    if (shown.valueAt(r, QStringLiteral("id")).toInt() == participant)
                        return qAbs(shown.valueAt(r, QStringLiteral("Wertung")).toDouble() - value) < 1e-9;
                return false;
            };
            // Both seats live in this one thread, so the office can only react while events are
            // processed, here for up to 5 ms at a time. After 5 seconds the wait ends, and the
            // recorded latency of over 5,000 ms then breaks the 2,000 ms limit below.
            while (!showsIt() && !clock.hasExpired(5000))
                QApplication::processEvents(QEventLoop::AllEvents, 5);
            latencies.push_back(clock.nsecsElapsed() / 1e6);
        }
    }
    const double middle = median(latencies);
    const double most = *std::max_element(latencies.begin(), latencies.end());
    state.counters["median_ms"] = middle;
    state.counters["max_ms"] = most;
    // Exceeding either limit turns the result into an error instead of a figure.
    if (middle >= 1000 || most >= 2000)
        state.SkipWithError("a mark took too long to show at the other seat");
}

}  // namespace

// One pass already holds 100 marks. The time the benchmark reports is that of the whole pass,
// while the counters speak of single marks.
BENCHMARK(BM_MarkShownAtAnotherSeat)->Iterations(1)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
