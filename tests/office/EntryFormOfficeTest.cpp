/*
 * Sends entry forms through LibreOffice and checks that the dancers still arrive in the database.
 * A test builds an event, lets convert() run soffice on a hand-written CSV or on a form made by
 * EntryFormFile, and reads the result through TableFileReader and EntryForm into EntryImport.
 * preview() gives the rows to compare and apply() enters them; two of the tests enter the same
 * form more than once to see that nobody is added again.
 */
#include "CompetitionBuilder.h"
#include "SqlFixture.h"
#include "data/EntryImport.h"
#include "platform/desktop/EntryFormFile.h"
#include "platform/desktop/TableFileReader.h"

#include <QDate>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QUrl>

namespace {

// A club's form filled in an office suite: LibreOffice turns the CSV the test writes into .xlsx
// and .ods, and the forms are read back and entered.
class EntryFormOfficeTest : public SqlTest {
  protected:
    // Converts with LibreOffice into the folder named by the format; a CSV is read and written as
    // UTF-8 with ";".
    QString convert(const QString& input, const char* format) {
        // 59 and 34 are the character codes of the semicolon and the double quote, 76 is
        // LibreOffice's number for UTF-8, and 1 is the first line to read.
        const QString csvFilter = QStringLiteral("Text - txt - csv (StarCalc):59,34,76,1");
        const bool toCsv = qstrcmp(format, "csv") == 0;
        // A profile inside the test's folder keeps the run apart from the user's settings and from
        // a LibreOffice that is already open, which could otherwise take over the job.
        QStringList arguments{QStringLiteral("-env:UserInstallation=") +
                                  QUrl::fromLocalFile(dir.filePath(QStringLiteral("profile"))).toString(),
                              QStringLiteral("--headless"), QStringLiteral("--norestore")};
        // A CSV doesn't say which separator and encoding it uses, so the filter is named when
        // reading one, and again below when writing one.
        if (input.endsWith(QStringLiteral(".csv")))
            arguments << QStringLiteral("--infilter=") + csvFilter;
        // One folder per format keeps the result from overwriting its source: dir/form.csv becomes
        // dir/xlsx/form.xlsx, which is the path returned at the end.
        arguments << QStringLiteral("--convert-to")
                  << QString::fromLatin1(format) + (toCsv ? QStringLiteral(":") + csvFilter : QString())
                  << QStringLiteral("--outdir") << dir.filePath(QString::fromLatin1(format)) << input;
        QProcess process;
        process.start(QStringLiteral("soffice"), arguments);
        // EXPECT and not ASSERT, because a fatal assertion can't be used in a function that
        // returns a value. After a failure the path is returned all the same, and the test goes on
        // to read a file that may not exist.
        EXPECT_TRUE(process.waitForStarted(30000)) << "soffice is missing";
        process.waitForFinished(5 * 60 * 1000);
        EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
        return dir.filePath(
            QStringLiteral("%1/%2.%1").arg(QString::fromLatin1(format), QFileInfo(input).completeBaseName()));
    }
};

TEST_F(EntryFormOfficeTest, AFormFilledInLibreOfficeEntersItsDancersOnce) {
    CompetitionBuilder build(db);
    const int club = build.club("Ruhpolding", "GTEV");
    const int event = build.event("Gaupreisplatteln", QDate(2027, 5, 1), "Inzell", club);
    build.eventClub(event, club);
    const int boys = build.group(event, "Buam");
    const int girls = build.group(event, "Dirndl");
    // Already in the database before the import. The form spells him "huber", so the three persons
    // counted at the end show that he was matched and not entered a second time.
    build.person("Huber", "Sepp", club);

    const QString csv = dir.filePath(QStringLiteral("form.csv"));
    QFile file(csv);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The umlauts are written as UTF-8 bytes. In the last name "b" and "e" are escaped as well,
    // because as plain letters they are hex digits and would be drawn into the escape before them.
    file.write(
        "Meldebogen Gaupreisplatteln;;;;\n"
        "Verein:;GTEV Ruhpolding;;;\n"
        ";;;;\n"
        "Gruppe;Name;Vorname;Geburtsdatum;M/W\n"
        "Buam;huber;Sepp;2011-03-12;m\n"
        "Dirndl;M\xC3\xA4ier;Resi;2012;w\n"
        "Buam;Gr\xC3\xBC\x62\x65r;Toni;2010-12-31;m\n");
    file.close();

    // The .ods brings the same three dancers as the .xlsx did, so the second round must leave the
    // counts as they were: two in Buam, one in Dirndl, three persons.
    for (const char* format : {"xlsx", "ods"}) {
        SCOPED_TRACE(format);
        const QString form = convert(csv, format);
        EntryImport import(db, event, club);
        const QList<EntryPreviewRow> rows = import.preview(EntryForm::entries(TableFileReader::read(form)));
        ASSERT_EQ(rows.size(), 3);
        // Two forms give a full date and one only the year. 2010-12-31 is the telling one: a date
        // shifted by a single day would give 2011.
        EXPECT_EQ(rows[0].entry.year, 2011);
        EXPECT_EQ(rows[2].entry.year, 2010);
        EXPECT_EQ(rows[1].entry.surname, "Mäier");
        EXPECT_EQ(rows[1].groupId, girls);
        import.apply(rows);
        EXPECT_EQ(
            scalar(QStringLiteral("select count(*) from Teilnehmer where Gruppe_id = %1").arg(boys)).toInt(),
            2);
        EXPECT_EQ(
            scalar(QStringLiteral("select count(*) from Teilnehmer where Gruppe_id = %1").arg(girls)).toInt(),
            1);
        EXPECT_EQ(scalar("select count(*) from Person").toInt(), 3);
    }
}

TEST_F(EntryFormOfficeTest, TheProgramsFormFilledThroughLibreOfficeComesBack) {
    CompetitionBuilder build(db);
    const int club = build.club("Ruhpolding", "GTEV");
    const int event = build.event("Gaupreisplatteln", QDate(2027, 5, 1), "Inzell", club);
    build.eventClub(event, club);
    build.group(event, "Buam");
    const int girls = build.group(event, "Dirndl");
    EntryImport import(db, event, club);
    const QString made = dir.filePath(QStringLiteral("Meldebogen.xlsx"));
    EntryFormFile{"Gaupreisplatteln", QDate(2027, 5, 1), QDate(2027, 4, 15), "GTEV", import.groupNames(), {}}
        .write(made);

    // The club fills the form: its sheet as text, two dancers added, back to a workbook.
    const QString csv = convert(made, "csv");
    // The exported sheet ends where the dancers begin, so lines added to the file become its first
    // entries. The fields follow the form's columns: surname, first name, year, sex, group,
    // remark.
    QFile file(csv);
    ASSERT_TRUE(file.open(QIODevice::Append));
    file.write("Maier;Resi;2012;w;Dirndl;\nHuber;Vroni;2013;w;Dirndl;erstes Mal\n");
    file.close();
    const QString filled = convert(csv, "xlsx");

    // The second pass enters the same workbook again and must find both dancers present, in the
    // group as well as among the persons.
    for (int time = 0; time < 2; ++time) {
        const QList<EntryPreviewRow> rows = import.preview(EntryForm::entries(TableFileReader::read(filled)));
        ASSERT_EQ(rows.size(), 2);
        EXPECT_EQ(rows[1].entry.remark, "erstes Mal");
        import.apply(rows);
        EXPECT_EQ(
            scalar(QStringLiteral("select count(*) from Teilnehmer where Gruppe_id = %1").arg(girls)).toInt(),
            2);
        EXPECT_EQ(scalar("select count(*) from Person").toInt(), 2);
    }
}

TEST_F(EntryFormOfficeTest, TheFormForAllClubsAsOdsKeepsItsChecksInLibreOffice) {
    CompetitionBuilder build(db);
    const int club = build.club("Ruhpolding", "GTEV");
    const int other = build.club("Inzell");
    const int event = build.event("Gaupreisplatteln", QDate(2027, 5, 1), "Inzell", club);
    build.eventClub(event, club);
    build.eventClub(event, other);
    build.group(event, "Buam");
    // No club is given here, so it has to come from the row of each dancer.
    EntryImport import(db, event);
    const QString made = dir.filePath(QStringLiteral("alle.ods"));
    // The club's name is left empty and the list of clubs filled instead, which gives the form a
    // club column; the lines appended below therefore carry one field more, before the remark.
    EntryFormFile{"Gaupreisplatteln", QDate(2027, 5, 1), {}, {}, import.groupNames(), import.clubNames()}
        .write(made);

    // LibreOffice reads the drop-downs and the year check and writes them into its own workbook.
    QProcess unzip;
    // An .xlsx is a zip archive; -p writes the one member named, the first sheet, to standard
    // output.
    unzip.start(QStringLiteral("unzip"),
                {QStringLiteral("-p"), convert(made, "xlsx"), "xl/worksheets/sheet1.xml"});
    unzip.waitForFinished();
    const QString sheet = QString::fromUtf8(unzip.readAllStandardOutput());
    // Column B of "Listen" holds the two clubs, hence rows 1 to 2, and column A the single group,
    // hence 1 to 1. The type "whole" is the check that admits only whole numbers.
    EXPECT_TRUE(sheet.contains(QStringLiteral("Listen!$B$1:$B$2"))) << sheet.toStdString();
    EXPECT_TRUE(sheet.contains(QStringLiteral("Listen!$A$1:$A$1")));
    EXPECT_TRUE(sheet.contains(QStringLiteral("type=\"whole\"")));

    const QString csv = convert(made, "csv");
    QFile file(csv);
    ASSERT_TRUE(file.open(QIODevice::Append));
    file.write("Maier;Resi;2012;w;Buam;Inzell;\nHuber;Sepp;2011;m;Buam;GTEV;\n");
    file.close();
    const QList<EntryPreviewRow> rows =
        import.preview(EntryForm::entries(TableFileReader::read(convert(csv, "ods"))));
    ASSERT_EQ(rows.size(), 2);
    // One club is recognised by its place, "Inzell", as it has no name, the other by its name,
    // "GTEV".
    EXPECT_EQ(rows[0].clubId, other);
    EXPECT_EQ(rows[1].clubId, club);
}

}  // namespace
