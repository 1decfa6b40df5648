// The judges' charts of every group of a large event (60 groups, 1,500 participants) joined into
// one PDF, and a grid of 1,500 participants exported to a spreadsheet file.
#include "EventFixture.h"
#include "data/u_dm.h"
#include "reports/u_Diagramm.h"
#include "ui/DataGrid.h"
#include "ui/Dialogs.h"
#include "ui/GridExport.h"

#include <benchmark/benchmark.h>
#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QUrl>

namespace {

// Takes the files the program hands to the desktop, so that nothing is opened.
class QuietDesktop : public QObject {
    Q_OBJECT
  public:
    // Qt calls the handler by the name "open" through the meta-object, so the method must remain a
    // slot with a QUrl parameter; a rename would compile and then fail at run time.
    QuietDesktop() { QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "open"); }
    // The handler is taken out here so that Qt keeps no reference to an object that is gone.
    ~QuietDesktop() override { QDesktopServices::unsetUrlHandler(QStringLiteral("file")); }
  public slots:
    void open(const QUrl&) {}
};

struct LargeEvent {
    LargeEvent() {
        QFile::copy(QStringLiteral(KW_SOURCE_DIR "/src/data/GenerateDb.sql"),
                    dir.filePath(QStringLiteral("GenerateDb.sql")));
        dm = std::make_unique<Tdm>(dir.path());
        dm->DataModuleCreate();
        event = EventFixture::build(dm->Db, 60, 1500);
        // The fixture wrote its rows through dm->Db, past the tables, so they are read again here.
        // The event is made current before the groups are refreshed.
        dm->tbl_Veranstaltung.refresh();
        dm->tbl_Veranstaltung.locate({QStringLiteral("id")}, {event.eventId});
        dm->tbl_Gruppe.refresh();
    }
    // The folder is declared first and so outlives the Tdm that works in it.
    QTemporaryDir dir;
    std::unique_ptr<Tdm> dm;
    EventFixture event;
};

LargeEvent* g_event = nullptr;

void BM_AllGroupChartsToPdf(benchmark::State& state) {
    LargeEvent& event = *g_event;
    QuietDesktop desktop;
    Dialogs::startScript();
    for (auto _ : state) {
        // The answer is laid in again before every pass, because nobody is there to answer a
        // dialog during the run.
        Dialogs::setNextAnswer(QMessageBox::No);
        procRichterGrafiken(*event.dm, nullptr);
    }
    Dialogs::stopScript();
    state.counters["groups"] = event.dm->tbl_Gruppe.recordCount();
    // The size is that of the PDF found after the last pass, in units of 1,048,576 bytes:
    // 3,145,728 bytes show as 3. A missing file would show as 0.
    state.counters["pdf_MB"] =
        double(QFileInfo(event.dir.filePath(QStringLiteral("PreisrichterGrafiken.pdf"))).size()) /
        (1024.0 * 1024.0);
}
BENCHMARK(BM_AllGroupChartsToPdf)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_GridExport1500Rows(benchmark::State& state) {
    LargeEvent& event = *g_event;
    QuietDesktop desktop;
    Query participants(event.dm->Db);
    participants.setSql(QStringLiteral(
        "select t.Nr, p.Nachname, p.Vorname, p.Geschlecht, v.Ort as Verein, t.Wertung, t.WertungAlle as "
        "Alle, "
        "t.Rittern, t.Platz from Teilnehmer t join Person p on p.id=t.Person_id left join Verein v on "
        "v.id=p.Verein_id order by t.Gruppe_id, t.Nr"));
    participants.open();
    // Query, model and grid are declared in this order so that they are destroyed in reverse, the
    // grid before the model it shows.
    CursorModel source(&participants);
    DataGrid grid;
    // The first name of each pair must match a column of the select, aliases such as Verein and
    // Alle included; the second is the heading.
    grid.setDataSource(&source, {{"Nr", "Nr"},
                                 {"Nachname", "Nachname"},
                                 {"Vorname", "Vorname"},
                                 {"Geschlecht", "G."},
                                 {"Verein", "Verein"},
                                 {"Wertung", "Wertung"},
                                 {"Alle", "Alle"},
                                 {"Rittern", "Rittern"},
                                 {"Platz", "Platz"}});
    const QString folder = event.dir.filePath(QStringLiteral("temp"));
    // An empty return value counts as a failed export and marks the benchmark with an error.
    for (auto _ : state)
        if (procExportGridToExcel(nullptr, grid, folder).isEmpty())
            state.SkipWithError("the export failed");
    state.counters["rows"] = participants.recordCount();
}
BENCHMARK(BM_GridExport1500Rows)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

int main(int argc, char** argv) {
    // The platform has to be set before QApplication is constructed, as Qt loads its platform
    // plugin there; offscreen needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    // One event serves both benchmarks. It is declared after app, so its data module is destroyed
    // while the application still exists.
    LargeEvent event;
    g_event = &event;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

#include "bench_charts.moc"
