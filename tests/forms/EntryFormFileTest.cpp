/*
 * Writes entry forms as spreadsheets and checks them in two ways: by reading the file back through
 * TableFileReader and EntryForm, and by looking at the XML inside the archive for the input
 * checks, which the reader does not return. One test covers the form of a single club, the other
 * the form for all clubs as xlsx and ods.
 */
#include "data/EntryForm.h"
#include "platform/desktop/EntryFormFile.h"
#include "platform/desktop/TableFileReader.h"

#include <gtest/gtest.h>
#include <QProcess>
#include <QTemporaryDir>

namespace {

// Both formats are zip archives, and "unzip -p" writes one part to standard output. The tests
// therefore need the unzip program on the path; without it the text is empty and the checks on it
// fail.
QString sheetXml(const QString& path, const QString& part) {
    QProcess unzip;
    unzip.start(QStringLiteral("unzip"), {QStringLiteral("-p"), path, part});
    unzip.waitForFinished();
    return QString::fromUtf8(unzip.readAllStandardOutput());
}

TEST(EntryFormFileTest, TheFormReadsBackAsAnEmptyFormWithItsChecks) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Meldebogen GTEV.xlsx"));
    EntryFormFile form{"Gaupreisplatteln",
                       QDate(2027, 5, 1),
                       QDate(2027, 4, 15),
                       "GTEV Ruhpolding",
                       {"Buam", "Dirndl", "Aktive Männer"},
                       {}};
    form.write(path);

    const TableFile table = TableFileReader::read(path);
    // Stops here if rows are missing, because the checks below read up to index 5.
    ASSERT_GE(table.rows.size(), 6);
    EXPECT_EQ(table.rows[0], QStringList{"Gaupreisplatteln"});
    EXPECT_EQ(table.rows[1], (QStringList{"Datum:", "2027-05-01"}));
    EXPECT_EQ(table.rows[2], (QStringList{"Meldeschluss:", "2027-04-15"}));
    EXPECT_EQ(table.rows[3], (QStringList{"Verein:", "GTEV Ruhpolding"}));
    EXPECT_EQ(table.rows[5],
              (QStringList{"Nachname", "Vorname", "Jahrgang", "Geschlecht", "Gruppe", "Bemerkung"}));
    // A blank form must yield no entries at all, not rows refused for a missing name.
    EXPECT_TRUE(EntryForm::entries(table).isEmpty());

    const QString sheet = sheetXml(path, QStringLiteral("xl/worksheets/sheet1.xml"));
    // The choice of groups refers to a list on the sheet "Listen". Three groups fill A1 to A3, so
    // the range has to grow with the list.
    EXPECT_TRUE(sheet.contains(QStringLiteral("<formula1>Listen!$A$1:$A$3</formula1>")))
        << sheet.toStdString();
    EXPECT_TRUE(sheet.contains(QStringLiteral("<formula1>\"m,w\"</formula1>")));
    EXPECT_TRUE(sheet.contains(QStringLiteral("type=\"whole\"")));
    EXPECT_TRUE(
        sheetXml(path, QStringLiteral("xl/sharedStrings.xml")).contains(QStringLiteral("Aktive Männer")));
}

// A form for all clubs, in both formats: no club of its own, a club column choosing among the
// event's clubs; filled, each row names its club.
TEST(EntryFormFileTest, TheFormForAllClubsHasAClubColumnInBothFormats) {
    QTemporaryDir dir;
    // Without a closing date the label stands alone in its row, and without a club that row is
    // empty. Both rows still count, so the headings stay at index 5 as in the form for one club.
    EntryFormFile form{"Gaupreisplatteln", QDate(2027, 5, 1),         {}, {},
                       {"Buam", "Dirndl"}, {"GTEV", "D'Falkenstoana"}};
    for (const QString name : {"alle.xlsx", "alle.ods"}) {
        SCOPED_TRACE(name.toStdString());
        const QString path = dir.filePath(name);
        form.write(path);
        const TableFile table = TableFileReader::read(path);
        ASSERT_EQ(table.rows.size(), 6);
        EXPECT_EQ(table.rows[1], (QStringList{"Datum:", "2027-05-01"}));
        EXPECT_EQ(table.rows[2], QStringList{"Meldeschluss:"});
        EXPECT_TRUE(table.rows[3].isEmpty());
        EXPECT_EQ(table.rows[5], (QStringList{"Nachname", "Vorname", "Jahrgang", "Geschlecht", "Gruppe",
                                              "Verein", "Bemerkung"}));
        TableFile filled = table;
        // The row ends with the club and leaves out the remark; a row may be shorter than the
        // headings.
        filled.rows.append({"Huber", "Sepp", "2011", "m", "Buam", "D'Falkenstoana"});
        EXPECT_EQ(EntryForm::entries(filled).value(0).club, "D'Falkenstoana");
    }

    const QString content = sheetXml(dir.filePath("alle.ods"), "content.xml");
    EXPECT_EQ(sheetXml(dir.filePath("alle.ods"), "mimetype"),
              "application/vnd.oasis.opendocument.spreadsheet");
    // Groups take column A of the list sheet and clubs column B, so two clubs give B1 to B2. The
    // ods file states this as an OpenDocument condition, the xlsx file as a formula.
    EXPECT_TRUE(content.contains("of:cell-content-is-in-list([$Listen.$B$1:.$B$2])"))
        << content.toStdString();
    EXPECT_TRUE(content.contains("of:cell-content-is-in-list(&quot;m&quot;;&quot;w&quot;)"));
    // An apostrophe in XML text may be written plainly or as an entity, so either form is
    // accepted.
    EXPECT_TRUE(content.contains("D&apos;Falkenstoana") || content.contains("D'Falkenstoana"));
    EXPECT_TRUE(sheetXml(dir.filePath("alle.xlsx"), "xl/worksheets/sheet1.xml")
                    .contains("<formula1>Listen!$B$1:$B$2</formula1>"));
}

}  // namespace
