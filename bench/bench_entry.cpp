// Score entry on a generated history of 2,016,000 marks (4,800 groups of 30 dancers, 7 judges and 2
// rounds, every mark in the journal of marks): creating the mark rows of a group of 100
// participants with 7 judges and 3 rounds; typing, that is storing one mark and showing the next
// dancer in the entry window; and storing one corrected mark with its journal row beside the bare
// update of the mark, which tells what the journal costs.

#include "data/MarkRows.h"
#include "data/u_dm.h"
#include "entry/u_WertungEdit.h"

#include <benchmark/benchmark.h>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <memory>

namespace {

struct GeneratedData {
    QTemporaryDir dir;
    std::unique_ptr<Tdm> dm;
    int group = 0;
    int firstJudge = 0;
};

int insert(Tdm& dm, const QString& sql) {
    dm.Db.exec(sql);
    return int(dm.Db.lastInsertId());
}

// A group with its judges and participants; with marks when `marked`.
int addGroup(Tdm& dm, int event, int participants, int judges, int rounds, bool marked,
             int* firstJudge = nullptr) {
    const int group =
        insert(dm, QStringLiteral("insert into Gruppe (Bezeichnung, Veranstaltung_id, Durchgaenge) "
                                  "values ('Gruppe', %1, %2)")
                       .arg(event)
                       .arg(rounds));
    for (int j = 1; j <= judges; ++j) {
        const int judge = insert(dm, QStringLiteral("insert into Richter (Nachname) values ('R')"));
        if (firstJudge && j == 1)
            *firstJudge = judge;
        insert(dm,
               QStringLiteral("insert into Gruppe_Richter (Gruppe_id, Richter_id, Nr) values (%1, %2, %3)")
                   .arg(group)
                   .arg(judge)
                   .arg(j));
    }
    for (int p = 1; p <= participants; ++p) {
        const int person =
            insert(dm, QStringLiteral("insert into Person (Nachname, Vorname) values ('P', 'V')"));
        insert(dm, QStringLiteral(
                       "insert into Teilnehmer (Person_id, Gruppe_id, Nr, Abgesagt) values (%1, %2, %3, 0)")
                       .arg(person)
                       .arg(group)
                       .arg(p));
    }
    if (marked)
        MarkRows(dm).createGroupRows(group);
    return group;
}

GeneratedData& data() {
    static GeneratedData* generated = [] {
        auto* d = new GeneratedData;
        const QString script = QStringLiteral(KW_SOURCE_DIR "/src/data/GenerateDb.sql");
        QFile::copy(script, QDir(d->dir.path()).filePath(QStringLiteral("GenerateDb.sql")));
        d->dm = std::make_unique<Tdm>(d->dir.path());
        d->dm->DataModuleCreate();
        Tdm& dm = *d->dm;
        dm.Db.begin();
        const int event =
            insert(dm, QStringLiteral("insert into Veranstaltung (Bezeichnung, AnzRitter, Auswertung) "
                                      "values ('Gaufest', 3, 'Summe')"));
        for (int g = 0; g < 4800; ++g) addGroup(dm, event, 30, 7, 2, true);
        // Every mark of the history was entered once.
        dm.Db.exec(
            QStringLiteral(
                "insert into MarkJournal (Veranstaltung_id,Gruppe_id,Kind,Teilnehmer_id,Richter_id,Durchgang,"
                "MarkId,NewValue,ChangedAt,Computer,UserName,PlacesNoted) "
                "select %1,t.Gruppe_id,'entry',w.Teilnehmer_id,w.Richter_id,w.Durchgang,w.id,8.5,"
                "'2026-05-16 10:00:00.000','saal-pc','kw',1 from Wertung w join Teilnehmer t on "
                "t.id=w.Teilnehmer_id")
                .arg(event));
        d->group = addGroup(dm, event, 100, 7, 3, false, &d->firstJudge);
        dm.Db.commit();
        return d;
    }();
    return *generated;
}

void BM_CreateMarkRows_100x7x3(benchmark::State& state) {
    GeneratedData& d = data();
    int rows = 0;
    for (auto _ : state) {
        state.PauseTiming();
        d.dm->Db.exec(QStringLiteral("delete from Wertung where Teilnehmer_id in "
                                     "(select id from Teilnehmer where Gruppe_id=%1)")
                          .arg(d.group));
        state.ResumeTiming();
        rows = MarkRows(*d.dm).createGroupRows(d.group);
    }
    state.counters["rows"] = rows;
}
BENCHMARK(BM_CreateMarkRows_100x7x3)->Unit(benchmark::kMillisecond);

// One OK in the entry window: the mark stored, the next of 100 dancers shown.
void BM_StoreMarkAndShowNext(benchmark::State& state) {
    GeneratedData& d = data();
    MarkRows(*d.dm).createGroupRows(d.group);
    std::unique_ptr<Tfrm_WertungEdit> window;
    for (auto _ : state) {
        if (!window || !window->isVisible()) {
            state.PauseTiming();
            window = std::make_unique<Tfrm_WertungEdit>(*d.dm);
            window->iGruppe_id = d.group;
            window->iRichter_id = d.firstJudge;
            window->show();
            state.ResumeTiming();
        }
        window->storeAndNext();
    }
}
BENCHMARK(BM_StoreMarkAndShowNext)->Unit(benchmark::kMillisecond);

// A mark of the history corrected: the update and its journal row, in one transaction.
void BM_StoreMarkWithJournal(benchmark::State& state) {
    GeneratedData& d = data();
    MarkRows rows(*d.dm);
    double value = 8.0;
    for (auto _ : state) {
        value = value == 8.0 ? 8.1 : 8.0;
        rows.storeMark(1000, value);
    }
}
BENCHMARK(BM_StoreMarkWithJournal)->Unit(benchmark::kMillisecond);

// The same mark stored by the bare update in its own transaction, without the journal.
void BM_StoreMarkWithoutJournal(benchmark::State& state) {
    GeneratedData& d = data();
    double value = 8.0;
    for (auto _ : state) {
        value = value == 8.0 ? 8.1 : 8.0;
        Transaction transaction(d.dm->Db);
        d.dm->Db.exec(QStringLiteral("update Wertung set Wertung=%1 where id=1000").arg(value));
        transaction.commit();
    }
}
BENCHMARK(BM_StoreMarkWithoutJournal)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
