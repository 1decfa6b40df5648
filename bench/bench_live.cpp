// The live pages under a hall full of phones: 300 clients on loopback, each doing what an open page
// does every 2 s (asking for the state, and fetching the page again when it changed), against a group
// of 200 participants with 7 judges and 3 rounds. Meanwhile the program evaluates that group again and
// again, one mark changed before each run. Goals printed at the end: the clients' median response
// under 10 ms and their 95th percentile under 50 ms; the evaluation within 10 % of its time without
// clients.

#include "BenchSupport.h"
#include "data/u_dm.h"
#include "live/LiveServer.h"
#include "live/LiveState.h"
#include "platform/sql/Statement.h"

#include <benchmark/benchmark.h>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMutex>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <cstdio>
#include <map>
#include <memory>

namespace {

constexpr int kClients = 300;
constexpr int kPollMs = 2000;

struct Event {
    QTemporaryDir dir;
    std::unique_ptr<Tdm> dm;
    int event = 0;
    int group = 0;
    qint64 firstMark = 0;
};

// 40 clubs, and one group of 200 dancers with 7 judges and 3 rounds of marks from 7.0 to 10.0.
Event& event() {
    static Event* e = nullptr;
    if (e)
        return *e;
    e = new Event;
    QFile::copy(QStringLiteral(KW_SOURCE_DIR "/src/data/GenerateDb.sql"),
                QDir(e->dir.path()).filePath(QStringLiteral("GenerateDb.sql")));
    e->dm = std::make_unique<Tdm>(e->dir.path());
    e->dm->DataModuleCreate();
    Database& db = e->dm->Db;
    const QString numbers =
        QStringLiteral("with recursive n(i) as (select 1 union all select i+1 from n where i<%1) ");
    db.begin();
    db.exec(numbers.arg(40) +
            QStringLiteral("insert into Verein (Bezeichnung) select 'Verein ' || i from n"));
    db.exec(
        QStringLiteral("insert into Veranstaltung (Bezeichnung, AnzRitter, Auswertung, Datum, Ort) "
                       "values ('Gaufest', 3, 'Summe', '2026-05-09', 'Ruhpolding')"));
    e->event = int(db.lastInsertId());
    db.exec(QStringLiteral("insert into Gruppe (Bezeichnung, Veranstaltung_id, Durchgaenge, Sort) "
                           "values ('Aktive', %1, 3, 1)")
                .arg(e->event));
    e->group = int(db.lastInsertId());
    db.exec(numbers.arg(7) + QStringLiteral("insert into Richter (Nachname) select 'Richter ' || i from n"));
    db.exec(QStringLiteral(
                "insert into Gruppe_Richter (Gruppe_id, Richter_id, Nr) select %1, id, id from Richter")
                .arg(e->group));
    db.exec(numbers.arg(200) + QStringLiteral("insert into Person (Vorname, Nachname, Verein_id) "
                                              "select 'Sepp', 'Tänzer ' || i, 1 + i % 40 from n"));
    db.exec(QStringLiteral("insert into Teilnehmer (Person_id, Gruppe_id, Nr, Abgesagt) "
                           "select id, %1, id, 0 from Person")
                .arg(e->group));
    db.exec(QStringLiteral(
        "insert into Wertung (Richter_id, Teilnehmer_id, Durchgang, Wertung, gewertet) "
        "select r.id, t.id, d.i, 7 + (abs(random()) % 7) / 2.0, 0 from Teilnehmer t, Richter r, "
        "(select 1 as i union all select 2 union all select 3) d"));
    e->firstMark = db.lastInsertId() - 200 * 7 * 3 + 1;
    db.commit();
    db.exec(QStringLiteral("analyze"));
    return *e;
}

// The phones: each asks for the state every 2 s over its own kept-alive connection, and for the
// group page when the state changed. They run on a thread of their own and time every answer.
class Phones : public QObject {
  public:
    Phones(quint16 port, const QByteArray& page) : m_port(port), m_page(page) {}

    void start() {
        for (int i = 0; i < kClients; ++i) {
            auto* phone = new Phone{new QTcpSocket(this), {}, {}, {}, {}};
            m_phones.emplace_back(phone);
            phone->socket->connectToHost(QStringLiteral("127.0.0.1"), m_port);
            phone->socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
            connect(phone->socket, &QTcpSocket::readyRead, this, [this, phone] { read(*phone); });
            auto* timer = new QTimer(this);
            // Phones are independent devices: a coarse timer would line their polls up on the same
            // instants and measure a queue that a hall of phones never forms.
            timer->setTimerType(Qt::PreciseTimer);
            connect(timer, &QTimer::timeout, this, [this, phone] { ask(*phone, "/stand"); });
            // Spread over the interval, as phones are.
            QTimer::singleShot(i * kPollMs / kClients, Qt::PreciseTimer, timer,
                               [timer] { timer->start(kPollMs); });
        }
    }

    std::vector<double> takeLatencies() {
        QMutexLocker lock(&m_mutex);
        return std::exchange(m_latencies, {});
    }

  private:
    struct Phone {
        QTcpSocket* socket;
        QByteArray buffer;
        QByteArray stand;
        QByteArray asked;
        QElapsedTimer clock;
    };

    void ask(Phone& phone, const QByteArray& path) {
        if (!phone.asked.isEmpty())
            return;  // still waiting for the last answer
        if (phone.socket->state() != QAbstractSocket::ConnectedState) {
            phone.socket->abort();
            phone.socket->connectToHost(QStringLiteral("127.0.0.1"), m_port);
        }
        phone.asked = path;
        phone.clock.start();
        phone.socket->write("GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
    }

    void read(Phone& phone) {
        phone.buffer += phone.socket->readAll();
        const qsizetype headEnd = phone.buffer.indexOf("\r\n\r\n");
        if (headEnd < 0)
            return;
        const QByteArray head = phone.buffer.left(headEnd).toLower();
        const qsizetype at = head.indexOf("content-length:");
        const qsizetype length = head.mid(at + 15, head.indexOf('\r', at) - at - 15).trimmed().toLongLong();
        if (phone.buffer.size() < headEnd + 4 + length)
            return;
        const QByteArray body = phone.buffer.mid(headEnd + 4, length);
        phone.buffer.remove(0, headEnd + 4 + length);
        {
            QMutexLocker lock(&m_mutex);
            m_latencies.push_back(phone.clock.nsecsElapsed() / 1e6);
        }
        const bool askedState = phone.asked == "/stand";
        phone.asked.clear();
        if (askedState && body != phone.stand) {
            phone.stand = body;
            ask(phone, m_page);
        }
    }

    quint16 m_port;
    QByteArray m_page;
    std::vector<std::unique_ptr<Phone>> m_phones;
    QMutex m_mutex;
    std::vector<double> m_latencies;
};

std::map<std::string, double> g_figures;

// Evaluates the group, one mark changed before each run, and gives the median time.
void evaluateRepeatedly(benchmark::State& state, const char* name) {
    Event& e = event();
    Statement change(e.dm->Db, QStringLiteral("update Wertung set Wertung = 17 - Wertung where id = ?1"));
    std::vector<double> runs;
    qint64 mark = e.firstMark;
    for (auto _ : state) {
        change.bind(1, mark++);
        change.exec();
        change.reset();
        QElapsedTimer timer;
        timer.start();
        e.dm->procAuswertung(e.group);
        runs.push_back(timer.nsecsElapsed() / 1e6);
        // Lets the window thread's own timers run, as between two evaluations in the program.
        QCoreApplication::processEvents();
    }
    g_figures[name] = median(runs);
    state.counters["median_ms"] = g_figures[name];
}

void BM_EvaluationWithoutClients(benchmark::State& state) {
    evaluateRepeatedly(state, "alone");
}
BENCHMARK(BM_EvaluationWithoutClients)->Unit(benchmark::kMillisecond)->Iterations(60);

void BM_EvaluationWith300PollingClients(benchmark::State& state) {
    Event& e = event();
    LiveState live;
    live.publish({e.event, e.group, 1, 2, 0});
    LiveServer server(live);
    server.start(e.dm->Db, QHostAddress::LocalHost, 0);
    QThread thread;
    thread.start();
    auto* phones = new Phones(server.port(), QStringLiteral("/gruppe-%1.html").arg(e.group).toLatin1());
    phones->moveToThread(&thread);
    QMetaObject::invokeMethod(phones, [phones] { phones->start(); });
    QThread::msleep(2 * kPollMs);  // every phone has asked once and fetched the page
    phones->takeLatencies();
    // For comparison: the answers while the program does nothing else.
    QThread::msleep(2 * kPollMs);
    std::vector<double> idle = phones->takeLatencies();
    std::sort(idle.begin(), idle.end());
    if (!idle.empty())
        g_figures["idle median response"] = idle[idle.size() / 2];

    evaluateRepeatedly(state, "with clients");
    // The phones go on a while after the last evaluation, so that the page fetches it caused count.
    QThread::msleep(kPollMs + 500);
    std::vector<double> latencies = phones->takeLatencies();
    QMetaObject::invokeMethod(
        phones, [phones] { delete phones; }, Qt::BlockingQueuedConnection);
    thread.quit();
    thread.wait();

    std::sort(latencies.begin(), latencies.end());
    if (!latencies.empty()) {
        g_figures["median response"] = latencies[latencies.size() / 2];
        g_figures["p95 response"] = latencies[latencies.size() * 95 / 100];
        g_figures["answers"] = double(latencies.size());
    }
    state.counters["median_response_ms"] = g_figures["median response"];
    state.counters["p95_response_ms"] = g_figures["p95 response"];
}
BENCHMARK(BM_EvaluationWith300PollingClients)->Unit(benchmark::kMillisecond)->Iterations(60);

void printGoals() {
    const auto line = [](const char* goal, bool met, const QString& figures) {
        std::printf("%-70s %-8s %s\n", goal, met ? "met" : "MISSED", qPrintable(figures));
    };
    std::printf("\nGoals\n");
    if (g_figures.count("median response"))
        line("300 phones polling every 2 s: median response under 10 ms, p95 under 50 ms",
             g_figures["median response"] < 10 && g_figures["p95 response"] < 50,
             QStringLiteral("median %1 ms, p95 %2 ms over %3 answers (median %4 ms without evaluations)")
                 .arg(g_figures["median response"], 0, 'f', 2)
                 .arg(g_figures["p95 response"], 0, 'f', 2)
                 .arg(g_figures["answers"], 0, 'f', 0)
                 .arg(g_figures["idle median response"], 0, 'f', 2));
    if (g_figures.count("alone") && g_figures.count("with clients"))
        line("procAuswertung 200×7×3 with the phones: within 10 % of its time without",
             g_figures["with clients"] <= 1.1 * g_figures["alone"],
             QStringLiteral("%1 ms against %2 ms, %3 %")
                 .arg(g_figures["with clients"], 0, 'f', 2)
                 .arg(g_figures["alone"], 0, 'f', 2)
                 .arg(100 * (g_figures["with clients"] / g_figures["alone"] - 1), 0, 'f', 0));
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    printGoals();
    return 0;
}
