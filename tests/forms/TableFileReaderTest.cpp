/*
 * Feeds the table reader files written into a temporary folder and checks the rows it returns or
 * the message it throws. The good cases state what counts as the same table: separator and
 * encoding make no difference, trailing empty cells and a blank last line vanish, and leading
 * empty cells stay. The bad cases run through one table of paths and message fragments, so a new
 * kind of refusal needs just one more entry there.
 */
#include "platform/desktop/SpreadsheetFile.h"
#include "platform/desktop/TableFileReader.h"

#include <gtest/gtest.h>
#include <QFile>
#include <QTemporaryDir>
#include <stdexcept>

namespace {

class TableFileReaderTest : public ::testing::Test {
  protected:
    // The file is closed when the local QFile goes out of scope, so the bytes are on disk before
    // the returned path is read. EXPECT is used because ASSERT returns void and does not compile
    // in a function with a result.
    QString write(const QString& name, const QByteArray& bytes) {
        const QString path = dir.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }
    QTemporaryDir dir;
};

TEST_F(TableFileReaderTest, CsvInBothSeparatorsAndEncodings) {
    // The last row has two cells although both inputs end it with a separator: "Weiß;Anna;" loses
    // its empty third cell.
    const QList<QStringList> expected{
        {"Nachname", "Vorname", "Gruppe"}, {"Müller", "Jörg; \"Schorsch\"", "Buam"}, {"Weiß", "Anna"}};
    // UTF-8 with a byte order mark, ";" and quoted cells with the separator and quotes inside.
    const QByteArray utf8 =
        "\xEF\xBB\xBFNachname;Vorname;Gruppe\r\n"
        "M\xC3\xBCller;\"J\xC3\xB6rg; \"\"Schorsch\"\"\";Buam\r\n"
        "Wei\xC3\x9F;Anna;\r\n\r\n";
    EXPECT_EQ(TableFileReader::read(write("a.csv", utf8)).rows, expected);
    // Windows-1252 with ",": the same text.
    const QByteArray windows =
        "Nachname,Vorname,Gruppe\n"
        "M\xFCller,\"J\xF6rg; \"\"Schorsch\"\"\",Buam\n"
        "Wei\xDF,Anna,\n";
    EXPECT_EQ(TableFileReader::read(write("b.csv", windows)).rows, expected);
    // The bytes Latin-1 leaves to control characters are Windows-1252's own letters.
    EXPECT_EQ(TableFileReader::readCsv("\x84Sepp\x93;\x80").rows, (QList<QStringList>{{"„Sepp“", "€"}}));
}

TEST_F(TableFileReaderTest, XlsxFromTheSpreadsheetLibrary) {
    SpreadsheetFile sheet({{"Nachname"}, {"Vorname"}, {"Jahrgang"}});
    // The year is a number here and text in the next row. Both must come back as plain digits,
    // 2011.0 as "2011" and not "2011.0".
    sheet.addRow({"Huber", "Sepp", 2011.0});
    sheet.addRow({"", "Resi", "2012"});
    const QString path = dir.filePath("form.xlsx");
    sheet.write(path);
    const TableFile table = TableFileReader::read(path);
    EXPECT_EQ(table.rows,
              (QList<QStringList>{
                  {"Nachname", "Vorname", "Jahrgang"}, {"Huber", "Sepp", "2011"}, {"", "Resi", "2012"}}));
}

TEST_F(TableFileReaderTest, DamagedFilesAreRefusedInGerman) {
    SpreadsheetFile sheet({{"Nachname"}});
    // An xlsx file is a zip archive with its directory at the end, so the half kept below has lost
    // it.
    for (int i = 0; i < 2000; ++i) sheet.addRow({QStringLiteral("Name %1").arg(i)});
    const QString whole = dir.filePath("whole.xlsx");
    sheet.write(whole);
    QFile file(whole);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();

    QByteArray longCsv = "Nachname;Vorname\n";
    for (int i = 0; i < 100000; ++i) longCsv += "Huber;Sepp\n";

    // The array is filled before the loop, so the files exist by then, apart from missing.csv,
    // which is never written. The binary case passes its length of 6 because a plain literal would
    // end at the first zero byte, after 4.
    const struct {
        QString path;
        QString message;
    } cases[] = {
        {write("truncated.xlsx", bytes.left(bytes.size() / 2)), "beschädigt"},
        {write("text.xlsx", "Nachname;Vorname\n"), "beschädigt"},
        {write("text.ods", "Nachname;Vorname\n"), "beschädigt"},
        {write("binary.csv", QByteArray("PK\x03\x04\0\0", 6)), "beschädigt"},
        {write("long.csv", longCsv), "mehr als 10.000 Zeilen"},
        {write("form.pdf", "%PDF-1.4"), "keine Tabelle"},
        {dir.filePath("missing.csv"), "kann nicht geöffnet werden"},
    };
    for (const auto& c : cases) {
        try {
            TableFileReader::read(c.path);
            // Reached when nothing was thrown. The failure is noted and the loop goes on, so one
            // run reports every file that was wrongly accepted.
            ADD_FAILURE() << c.path.toStdString() << " was read";
        } catch (const std::runtime_error& error) {
            EXPECT_TRUE(QString::fromUtf8(error.what()).contains(c.message)) << error.what();
        }
    }
}

}  // namespace
