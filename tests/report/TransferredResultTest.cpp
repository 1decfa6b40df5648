/*
 * Prints the overall result of one competition twice, first from a database file and then from a
 * server database filled from that file, and compares the text of the two PDFs. The file has to be
 * closed before the transfer reads it.
 */
#include "EventFixture.h"
#include "PgCluster.h"
#include "ProgramFolderFixture.h"
#include "ReportTestSupport.h"
#include "data/DatabaseFile.h"
#include "data/ServerTransfer.h"
#include "platform/report/ReportEngine.h"
#include "platform/sql/Database.h"
#include "platform/sql/Query.h"

#include <QDateTime>

namespace {

class TransferredResultTest : public ProgramFolderTest {
  protected:
    // The overall result of the event as the text of its PDF.
    QString overallResult(Database& db, const QString& pdf) {
        ReportEngine engine(db, path());
        // Both PDFs show the print time, so without a fixed one their texts could differ.
        engine.setPrintTime(QDateTime(QDate(2026, 5, 16), QTime(18, 30)));
        engine.loadFromFile(QStringLiteral(KW_SOURCE_DIR "/resources/Report/GesamtErgebnis.fr3"));
        engine.setVariable(QStringLiteral("Veranstaltung_id"), event.eventId);
        EXPECT_TRUE(engine.prepareReport()) << engine.lastError().toStdString();
        engine.pdfExport().fileName = path(pdf);
        engine.exportPdf();
        return pdfText(path(pdf));
    }

    // Filled by the test before the first print. The same event id is used on the server, so the
    // transfer has to keep ids.
    EventFixture event;
};

// A finished competition, moved from the laptop to the server, prints the same overall result.
TEST_F(TransferredResultTest, TheServerPrintsTheSameOverallResultAsTheFile) {
    const DatabaseFile files(path());
    Database local;
    {
        // The inner block ends the query before the database is opened on the new file.
        Query script(local);
        files.create(local, script);
    }
    local.open(files.path());
    event = EventFixture::build(local);
    const QString fromFile = overallResult(local, QStringLiteral("Datei.pdf"));
    // Two empty texts would also be equal, so the first one is checked for real content.
    ASSERT_TRUE(fromFile.contains(QStringLiteral("Gesamtergebnis"))) << fromFile.toStdString();
    local.close();

    Database server;
    server.connectServer(PgCluster::shared().createDatabase());
    ServerTransfer(files).toServer(files.path(), server);
    EXPECT_EQ(overallResult(server, QStringLiteral("Server.pdf")), fromFile);
}

}  // namespace
