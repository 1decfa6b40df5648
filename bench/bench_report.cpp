// The overall result of a large event: 60 groups, 1,500 participants. Prepares the pages and
// exports them to PDF; reports the peak resident memory and the size of the PDF.
#include "BenchSupport.h"
#include "EventFixture.h"
#include "data/u_dm.h"
#include "platform/report/ReportEngine.h"

#include <benchmark/benchmark.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTemporaryDir>

namespace {

struct LargeEvent {
    LargeEvent() {
        QFile::copy(QStringLiteral(KW_SOURCE_DIR "/src/data/GenerateDb.sql"),
                    dir.filePath(QStringLiteral("GenerateDb.sql")));
        QDir().mkpath(dir.filePath(QStringLiteral("Report")));
        QFile::copy(QStringLiteral(KW_SOURCE_DIR "/resources/Report/GesamtErgebnis.fr3"),
                    dir.filePath(QStringLiteral("Report/GesamtErgebnis.fr3")));
        dm = std::make_unique<Tdm>(dir.path());
        dm->DataModuleCreate();
        event = EventFixture::build(dm->Db, 60, 1500);
        engine = std::make_unique<ReportEngine>(dm->Db, dir.path());
    }
    void load() {
        engine->loadFromFile(dir.filePath(QStringLiteral("Report/GesamtErgebnis.fr3")));
        engine->setVariable(QStringLiteral("Veranstaltung_id"), event.eventId);
    }

    QTemporaryDir dir;
    std::unique_ptr<Tdm> dm;
    EventFixture event;
    std::unique_ptr<ReportEngine> engine;
};

// Made in main(), while the application object lives.
LargeEvent* g_event = nullptr;

LargeEvent& largeEvent() {
    return *g_event;
}

void BM_GesamtErgebnisPrepare(benchmark::State& state) {
    LargeEvent& event = largeEvent();
    for (auto _ : state) {
        event.load();
        if (!event.engine->prepareReport())
            state.SkipWithError(event.engine->lastError().toUtf8().constData());
    }
    state.counters["pages"] = double(event.engine->prepared().pages.size());
    state.counters["peak_MB"] = residentKiB("VmHWM:") / 1024.0;
}
BENCHMARK(BM_GesamtErgebnisPrepare)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_GesamtErgebnisExportPdf(benchmark::State& state) {
    LargeEvent& event = largeEvent();
    event.load();
    event.engine->prepareReport();
    event.engine->pdfExport().fileName = QStringLiteral("Gesamtergebnis.pdf");
    event.engine->pdfExport().keywords = QStringLiteral("Gesamtergebnis");
    for (auto _ : state) event.engine->exportPdf();
    state.counters["pdf_MB"] =
        double(QFileInfo(event.dir.filePath(QStringLiteral("Gesamtergebnis.pdf"))).size()) /
        (1024.0 * 1024.0);
    state.counters["peak_MB"] = residentKiB("VmHWM:") / 1024.0;
}
BENCHMARK(BM_GesamtErgebnisExportPdf)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    LargeEvent event;
    g_event = &event;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
