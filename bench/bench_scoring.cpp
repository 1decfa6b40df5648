// Scoring on generated data: a group of 200 participants with 7 judges and 3 rounds, and an event
// of 60 groups with 30 participants each (7 judges), evaluated, analysed for tie-breaks and
// counted into the medal table.

#include "data/u_dm.h"
#include "scoring/TieBreak.h"

#include <benchmark/benchmark.h>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <memory>
#include <random>

namespace {

struct GeneratedData {
    QTemporaryDir dir;
    std::unique_ptr<Tdm> dm;
    int largeGroup = 0;
    std::vector<int> eventGroups;
    int event = 0;
};

int insert(Tdm& dm, const QString& sql) {
    dm.Db.exec(sql);
    return int(dm.Db.lastInsertId());
}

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
            for (int judge : judgeIds)
                insert(dm, QStringLiteral("insert into Wertung values (NULL, %1, %2, %3, %4, 0)")
                               .arg(judge)
                               .arg(participant)
                               .arg(round)
                               .arg(halves(random) / 2.0));
    }
    return group;
}

GeneratedData& data() {
    static GeneratedData* generated = [] {
        auto* d = new GeneratedData;
        const QString script =
            QFileInfo(QStringLiteral(__FILE__)).dir().filePath(QStringLiteral("../src/data/GenerateDb.sql"));
        QFile::copy(script, QDir(d->dir.path()).filePath(QStringLiteral("GenerateDb.sql")));
        d->dm = std::make_unique<Tdm>(d->dir.path());
        d->dm->DataModuleCreate();
        Tdm& dm = *d->dm;
        std::mt19937 random(6);
        dm.Db.begin();
        for (int c = 1; c <= 40; ++c)
            insert(dm, QStringLiteral("insert into Verein (Bezeichnung) values ('Verein %1')").arg(c));
        const int large =
            insert(dm, QStringLiteral("insert into Veranstaltung (Bezeichnung, AnzRitter, Auswertung) "
                                      "values ('Groß', 3, 'Summe')"));
        d->largeGroup = addGroup(dm, random, large, 200, 7, 3, 40);
        d->event = insert(dm, QStringLiteral("insert into Veranstaltung (Bezeichnung, AnzRitter, Auswertung) "
                                             "values ('Gaufest', 3, 'Summe')"));
        for (int g = 0; g < 60; ++g) d->eventGroups.push_back(addGroup(dm, random, d->event, 30, 7, 1, 40));
        dm.Db.commit();
        dm.tbl_Veranstaltung.refresh();
        dm.tbl_Veranstaltung.locate({QStringLiteral("id")}, {d->event});
        return d;
    }();
    return *generated;
}

void BM_EvaluateGroupOf200(benchmark::State& state) {
    GeneratedData& d = data();
    for (auto _ : state) d.dm->procAuswertung(d.largeGroup);
}
BENCHMARK(BM_EvaluateGroupOf200)->Unit(benchmark::kMillisecond);

void BM_EvaluateEventOf60Groups(benchmark::State& state) {
    GeneratedData& d = data();
    for (auto _ : state)
        for (int group : d.eventGroups) d.dm->procAuswertung(group);
}
BENCHMARK(BM_EvaluateEventOf60Groups)->Unit(benchmark::kMillisecond);

void BM_TieBreakAnalysisOfEvent(benchmark::State& state) {
    GeneratedData& d = data();
    for (int group : d.eventGroups) d.dm->procAuswertung(group);
    size_t places = 0;
    for (auto _ : state) {
        places = 0;
        for (int group : d.eventGroups) places += TieBreak(*d.dm).analyse(group, 3).places.size();
    }
    state.counters["places_to_dance_off"] = double(places);
}
BENCHMARK(BM_TieBreakAnalysisOfEvent)->Unit(benchmark::kMillisecond);

void BM_MedalTableOfEvent(benchmark::State& state) {
    GeneratedData& d = data();
    for (auto _ : state) d.dm->procMedallienspiegel();
}
BENCHMARK(BM_MedalTableOfEvent)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
