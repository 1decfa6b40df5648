// The overall result of a large event: 60 groups, 1,500 participants. Prepares the pages and
// exports them to PDF; reports the peak resident memory and the size of the PDF. Reads and lays
// out generated templates of growing size: the time per object stays flat when both are linear.
#include "BenchSupport.h"
#include "EventFixture.h"
#include "data/u_dm.h"
#include "platform/report/ReportEngine.h"
#include "platform/report/ReportModel.h"
#include "platform/report/ReportXml.h"

#include <benchmark/benchmark.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTemporaryDir>

namespace {

// Drives the report engine with one real template and with generated ones, all on a single
// temporary folder that holds the database and the templates. main() builds this event once and
// publishes it through g_event, and the benchmarks reach it by largeEvent(). One benchmark times
// loading and preparing, another only the export of pages prepared beforehand; the remaining two
// time the XML reader alone and the whole engine on templates from largeTemplate(). The engine is
// shared, so each benchmark that uses it loads its own template first.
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

    // Members are destroyed in reverse order: the engine goes before the database it was built on,
    // and the folder is removed last.
    QTemporaryDir dir;
    std::unique_ptr<Tdm> dm;
    EventFixture event;
    std::unique_ptr<ReportEngine> engine;
};

// Made in main(), while the application object lives.
LargeEvent* g_event = nullptr;

// Usable only while main() runs the benchmarks: the pointer is null before that, and the event is
// a local of main().
LargeEvent& largeEvent() {
    return *g_event;
}

void BM_GesamtErgebnisPrepare(benchmark::State& state) {
    LargeEvent& event = largeEvent();
    for (auto _ : state) {
        // Loading is inside the timed loop, so the figure covers reading the template as well as
        // preparing the pages.
        event.load();
        if (!event.engine->prepareReport())
            state.SkipWithError(event.engine->lastError().toUtf8().constData());
    }
    state.counters["pages"] = double(event.engine->prepared().pages.size());
    // VmHWM is the high-water mark of the whole process, so it also contains the building of the
    // event and whatever ran earlier.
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

// A template of `objects` texts, `perBand` of them in each title band, as a hostile or generated
// file might hold them.
QByteArray largeTemplate(int objects, int perBand) {
    QByteArray xml = "<report version=\"1\" title=\"Gross\"><page name=\"S1\">\n";
    for (int n = 0; n < objects; ++n) {
        // A new band starts at every multiple of perBand and first closes the one before: 25
        // objects at 10 per band give bands of 10, 10 and 5. The last band is closed after the
        // loop, so at least one object is needed.
        if (n % perBand == 0)
            xml += (n ? "</band>\n" : "") + QByteArray("<band kind=\"ReportTitle\" height=\"8\">\n");
        xml += "<text name=\"T" + QByteArray::number(n) + "\" left=\"" + QByteArray::number(n % 10 * 18) +
               "\" top=\"1\" width=\"17\" height=\"6\" text=\"Feld " + QByteArray::number(n) + "\"/>\n";
    }
    return xml + "</band></page></report>\n";
}

void BM_ReadLargeTemplate(benchmark::State& state) {
    const QByteArray xml = largeTemplate(int(state.range(0)), int(state.range(1)));
    for (auto _ : state) benchmark::DoNotOptimize(ReportXml::read(xml));
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.counters["template_MB"] = double(xml.size()) / (1024.0 * 1024.0);
}
// The arguments are objects and objects per band. With 10 per band the number of bands grows
// (10,000 objects make 1,000 bands); equal arguments put everything into one band.
BENCHMARK(BM_ReadLargeTemplate)
    ->Unit(benchmark::kMillisecond)
    ->Args({10000, 10})
    ->Args({100000, 10})
    ->Args({600000, 10})
    ->Args({10000, 10000})
    ->Args({100000, 100000})
    ->Iterations(1);

void BM_LayOutLargeTemplate(benchmark::State& state) {
    LargeEvent& event = largeEvent();
    const QString file = event.dir.filePath(QStringLiteral("Gross.fr3"));
    QFile out(file);
    out.open(QIODevice::WriteOnly);
    out.write(largeTemplate(int(state.range(0)), int(state.range(1))));
    out.close();
    for (auto _ : state) {
        event.engine->loadFromFile(file);
        if (!event.engine->prepareReport())
            state.SkipWithError(event.engine->lastError().toUtf8().constData());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.counters["pages"] = double(event.engine->prepared().pages.size());
}
BENCHMARK(BM_LayOutLargeTemplate)
    ->Unit(benchmark::kMillisecond)
    ->Args({10000, 10})
    ->Args({100000, 10})
    ->Args({2000, 2000})
    ->Args({20000, 20000})
    ->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
    // Must be set before the application object, which picks its platform plugin when constructed;
    // offscreen needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    LargeEvent event;
    g_event = &event;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
