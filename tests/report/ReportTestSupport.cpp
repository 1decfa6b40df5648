/*
 * Builds the fixture event and copies the .fr3 templates below path() before a test, and runs
 * command-line tools whose standard output the tests compare as text.
 */
#include "ReportTestSupport.h"

#include "data/u_dm.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>

void ReportTest::SetUp() {
    Tdm& dm = startDataModule();
    event = EventFixture::build(dm.Db);
    QDir().mkpath(path(QStringLiteral("Report")));
    QDirIterator it(QStringLiteral(KW_SOURCE_DIR "/resources/Report"), {QStringLiteral("*.fr3")});
    while (it.hasNext()) {
        it.next();
        QFile::copy(it.filePath(), path(QStringLiteral("Report/") + it.fileName()));
    }
}

void ReportTest::openFixtureEvent() {
    dm().tbl_Veranstaltung.refresh();
    ASSERT_TRUE(dm().tbl_Veranstaltung.locate({QStringLiteral("id")}, {event.eventId}));
    dm().tbl_Gruppe.refresh();
}

QString ReportTest::templatePath(const QString& name) const {
    return path(QStringLiteral("Report/") + name);
}

QString runTool(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    // A program that does not start, runs longer than 60 seconds or exits with another code than 0
    // yields a null string, so a caller's check on the text fails instead of the test hanging.
    if (!process.waitForFinished(60000) || process.exitCode() != 0)
        return QString();
    return QString::fromUtf8(process.readAllStandardOutput());
}

QString pdfText(const QString& file) {
    return runTool(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), file, QStringLiteral("-")});
}

QString pdfInfo(const QString& file) {
    return runTool(QStringLiteral("pdfinfo"), {file});
}
