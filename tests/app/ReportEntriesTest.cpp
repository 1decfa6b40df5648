/*
 * Presses the main window's shortcuts as a user would and checks the files that come of them:
 * spreadsheets from the focused grid and one PDF with the groups' charts. SetUp fills the database
 * by SQL, builds the window on the data module and opens the event in it. Dialogs are answered by
 * script and the paths handed to the desktop are collected in desktop.opened, so nothing waits for
 * a person.
 */
#include "DesktopStandIn.h"
#include "ProgramFolderFixture.h"
#include "app/u_Main.h"
#include "data/u_dm.h"
#include "ui/DataGrid.h"
#include "ui/Dialogs.h"

#include <QFileInfo>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTest>

namespace {

// The main window's ways into the charts and the grid export.
class ReportEntriesTest : public ProgramFolderTest {
  protected:
    void SetUp() override {
        QStandardPaths::setTestModeEnabled(true);
        Dialogs::startScript();
        startDataModule();
        exec(
            "insert into Veranstaltung (Bezeichnung, Datum, Locked) values ('Gaupreisplatteln', "
            "'2026-06-14', 0)");
        const int event = scalar("select max(id) from Veranstaltung").toInt();
        for (const char* name : {"Buben", "Madln", "Aktive"})
            exec(
                QStringLiteral("insert into Gruppe (Bezeichnung, Veranstaltung_id, Sort, Durchgaenge) values "
                               "('%1', %2, 0, 1)")
                    .arg(QLatin1String(name))
                    .arg(event));
        exec("insert into Person (Nachname, Vorname) values ('Huber', 'Sepp')");
        // Aggregates without a group by give one row: the newest person lands in the group with
        // the lowest id, and the other two groups stay empty.
        exec(QStringLiteral(
            "insert into Teilnehmer (Person_id, Gruppe_id, Nr, Wertung, Abgesagt) select max(p.id), "
            "min(g.id), 1, 27.5, 0 from Person p, Gruppe g"));
        // The event went in by plain SQL, past this table object, so it has to read again before
        // locate can find the row.
        dm().tbl_Veranstaltung.refresh();
        frm = std::make_unique<Tfrm_Main>(dm());
        frm->show();
        ASSERT_TRUE(dm().tbl_Veranstaltung.locate({"id"}, {event}));
        frm->procOpenEvent();
    }
    void TearDown() override {
        frm->hide();
        frm.reset();
        Dialogs::stopScript();
    }

    std::unique_ptr<Tfrm_Main> frm;
    DesktopStandIn desktop;
};

// The export goes where the user keeps documents, never into "temp", which the end empties.
TEST_F(ReportEntriesTest, CtrlAltXExportsTheFocusedGridIntoTheDocuments) {
    const QByteArray home = qgetenv("HOME");
    qputenv("HOME", QFile::encodeName(path(QStringLiteral("home"))));
    // Restores HOME even when an ASSERT leaves the test early; later tests in the process would
    // otherwise inherit the folder.
    const auto restore = qScopeGuard([&] { qputenv("HOME", home); });
    auto* grid = frm->findChild<DataGrid*>(QStringLiteral("grd_Teilnehmer"));
    grid->setFocus();
    QTest::keyClick(grid, Qt::Key_X, Qt::ControlModifier | Qt::AltModifier);
    // A second export straight after the first must get a name of its own, or it would overwrite
    // the first.
    QTest::keyClick(grid, Qt::Key_X, Qt::ControlModifier | Qt::AltModifier);
    ASSERT_EQ(desktop.opened.size(), 2);
    EXPECT_NE(desktop.opened[0], desktop.opened[1]);
    for (const QString& file : desktop.opened) {
        EXPECT_TRUE(file.startsWith(path(QStringLiteral("home/Documents/KranzlwettEx/"))))
            << file.toStdString();
        EXPECT_TRUE(file.endsWith(QStringLiteral(".xlsx")));
    }
    frm->close();
    for (const QString& file : desktop.opened) EXPECT_TRUE(QFileInfo::exists(file)) << file.toStdString();
}

TEST_F(ReportEntriesTest, CtrlAltGPutsEveryGroupsChartIntoOnePdf) {
    const QString pdf = path(QStringLiteral("PreisrichterGrafiken.pdf"));
    // Cancel must leave no PDF, while No still writes it and reports the file name.
    Dialogs::setNextAnswer(QMessageBox::Cancel);
    QTest::keyClick(frm.get(), Qt::Key_G, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_FALSE(QFileInfo::exists(pdf));

    Dialogs::setNextAnswer(QMessageBox::No);
    QTest::keyClick(frm.get(), Qt::Key_G, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_TRUE(QFileInfo::exists(pdf));
    EXPECT_EQ(Dialogs::texts().last(),
              QStringLiteral("Export-Datei \"PreisrichterGrafiken.pdf\" wurde erstellt."));
    // Groups without participants need a picture too: ids 4, 5 and 6 would mean img4.bmp, img5.bmp
    // and img6.bmp.
    for (const QString& id : column("select id as x from Gruppe").split(','))
        EXPECT_TRUE(QFileInfo::exists(path(QStringLiteral("temp/img%1.bmp").arg(id))));
}

}  // namespace
