#include "DesktopStandIn.h"
#include "SqlFixture.h"
#include "platform/sql/CursorModel.h"
#include "platform/sql/Table.h"
#include "ui/DataGrid.h"
#include "ui/Dialogs.h"
#include "ui/GridExport.h"

#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>

namespace {

class GridExportTest : public SqlTest {
  protected:
    GridExportTest() {
        exec("insert into Teilnehmer (Nr, Wertung, Abgesagt) values (1, 27.45, 0), (2, 1234.5, 1)");
        table.open();
        grid.setDataSource(&source, {{"Nr", "Nr"}, {"Abgesagt", "Abgesagt"}, {"Wertung", "Wertung"}});
        Dialogs::startScript();
    }
    ~GridExportTest() override { Dialogs::stopScript(); }

    static QString sheetXml(const QString& file) {
        QProcess unzip;
        // The spreadsheet is a ZIP archive, and -p prints the one sheet to standard output.
        // Without an unzip program the text is empty, which fails the checks for expected cells
        // but not those for absent ones.
        unzip.start(QStringLiteral("unzip"),
                    {QStringLiteral("-p"), file, QStringLiteral("xl/worksheets/sheet1.xml")});
        unzip.waitForFinished(30000);
        return QString::fromUtf8(unzip.readAllStandardOutput());
    }

    Table table{db, QStringLiteral("Teilnehmer")};
    CursorModel source{&table};
    DataGrid grid;
    DesktopStandIn desktop;
};

TEST_F(GridExportTest, TheGridAsShownOpensAsASpreadsheet) {
    // Column 1 is Abgesagt, column B in the sheet. Hiding it must not move Wertung, which stays in
    // column C.
    grid.setColumnHidden(1, true);
    // A fixed position before the export shows whether reading all rows moved the cursor.
    table.moveTo(0);
    const QString file = procExportGridToExcel(nullptr, grid, dir.filePath(QStringLiteral("temp")));

    ASSERT_FALSE(file.isEmpty());
    EXPECT_EQ(desktop.opened, QStringList{file});
    EXPECT_TRUE(Dialogs::records().isEmpty());
    EXPECT_EQ(table.recNo(), 0);  // the grid keeps its row
    const QString xml = sheetXml(file);
    // Nr as text, the hidden column empty, Wertung as numbers.
    EXPECT_TRUE(xml.contains(QStringLiteral("<c r=\"A2\" t=\"s\">"))) << xml.toStdString();
    EXPECT_FALSE(xml.contains(QStringLiteral("r=\"B")));
    // Row 1 holds the headings, so the second participant's 1234.5 is in C3. It is stored with a
    // decimal point, whatever the grid displays.
    EXPECT_TRUE(xml.contains(QRegularExpression(QStringLiteral("<c r=\"C3\" s=\"\\d+\"><v>1234.5</v>"))));

    // A second export never replaces the first, which may still be open.
    EXPECT_NE(procExportGridToExcel(nullptr, grid, dir.filePath(QStringLiteral("temp"))), file);
}

TEST_F(GridExportTest, WithoutASpreadsheetProgramTheMessageSaysWhereTheFileIs) {
    desktop.viewerMissing = true;
    const QString file = procExportGridToExcel(nullptr, grid, dir.filePath(QStringLiteral("Export")));
    // A missing viewer does not undo the export: the file exists and its name is still returned.
    ASSERT_TRUE(QFileInfo::exists(file));
    ASSERT_EQ(Dialogs::texts().size(), 1);
    const QString text = Dialogs::texts().front();
    EXPECT_TRUE(text.startsWith(QStringLiteral("Fehler beim Zugriff auf Excel.\n"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QFileInfo(file).fileName())) << text.toStdString();
    // The message shows the folder as the platform writes it, so the expected path is converted
    // too.
    EXPECT_TRUE(text.contains(QDir::toNativeSeparators(dir.filePath(QStringLiteral("Export")))))
        << text.toStdString();
}

TEST_F(GridExportTest, AFileThatCannotBeWrittenIsReported) {
    const QString blocked = dir.filePath(QStringLiteral("blocked"));
    // The temporary QFile creates the file and closes it at the end of the statement.
    QFile(blocked).open(QIODevice::WriteOnly);  // a file where the folder should be
    EXPECT_TRUE(procExportGridToExcel(nullptr, grid, blocked).isEmpty());
    ASSERT_EQ(Dialogs::texts().size(), 1);
    EXPECT_TRUE(Dialogs::texts().front().startsWith(QStringLiteral("Fehler beim Excel-Export: ")));
    // After a failed export nothing may be handed to the desktop.
    EXPECT_TRUE(desktop.opened.isEmpty());
}

}  // namespace
