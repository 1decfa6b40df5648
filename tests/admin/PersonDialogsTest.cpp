/*
 * Exercises the dialogs for persons, clubs and judges: entering a record, and searching for one
 * and handing back its id. The fixture supplies names with mixed case, quotes and percent signs,
 * so that the searches can be checked for treating them as plain text. Each test sets a dialog's
 * boxes or sends keys and then reads the dialog's result fields, the shared cursors in dm() or the
 * database. Some choices survive in kw.ini, so several tests write that file before a dialog is
 * built or read it after one is closed. Nested dialogs are handled by a callback registered before
 * the call that opens them.
 */
#include "AdminFixture.h"
#include "admin/SearchList.h"
#include "admin/u_Person.h"
#include "admin/u_PersonSearch.h"
#include "admin/u_RichterSearch.h"
#include "admin/u_Verein.h"
#include "admin/u_VereinSearch.h"
#include "data/u_dm.h"
#include "ui/DataGrid.h"
#include "ui/Dialogs.h"
#include "ui/PictureBox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

namespace {

class PersonDialogsTest : public AdminTest {
  protected:
    // Two events; clubs 1 and 2 take part in event 1, club 3 only exists. Group 11 is for women,
    // group 12 has no sex preset.
    PersonDialogsTest() {
        // Club 2 has no name, so lists show its place, Inzell, instead. Clubs 3 and 4 carry a
        // quote and a percent sign for the search tests.
        exec(
            "insert into Verein (id, Ort, Bezeichnung) values (1, 'Ruhpolding', 'GTEV Rauschberg'), "
            "(2, 'Inzell', NULL), (3, 'Bergen', 'D''Hochfellner'), (4, 'Siegsdorf', '100% Plattler')");
        exec(
            "insert into Veranstaltung (id, Bezeichnung, Datum) values (1, 'Gaufest', '2026-06-14'), "
            "(2, 'Herbst', '2025-10-03')");
        // Club 3 is in event 2 only and club 4 in none, so neither may be offered for a person in
        // event 1.
        exec("insert into Veranstaltung_Verein (Veranstaltung_id, Verein_id) values (1, 1), (1, 2), (2, 3)");
        exec(
            "insert into Gruppe (id, Bezeichnung, Veranstaltung_id, Sort, Geschlecht) values "
            "(11, 'Damen', 1, 0, 2), (12, 'Jugend', 1, 1, NULL)");
        // "Without a club" occurs both as -1 (person 3) and as NULL (person 6); the search has to
        // list both.
        exec(
            "insert into Person (id, Nachname, Vorname, Geschlecht, Jahrgang, Verein_id) values "
            "(1, 'Huber', 'Sepp', 1, 1990, 1), (2, 'HUBERT', 'Vroni', 2, 2001, 2), (3, 'hubmann', 'Lena', 2, "
            "2003, -1), (4, 'Maier', 'Toni', 1, 1985, 1), (5, 'O''Brien', 'Kathi', 2, 1999, 3), "
            "(6, '100%ig', 'Xaver', 1, 1980, NULL)");
        selectEvent(1);
    }
    // A failing ASSERT ends only this helper; the calling test goes on with whatever group was
    // selected.
    void selectGroup(int id) { ASSERT_TRUE(dm().tbl_Gruppe.locate({"id"}, {id})); }
    QStringList items(QComboBox* box) {
        QStringList result;
        for (int i = 0; i < box->count(); ++i) result << box->itemText(i);
        return result;
    }
    // Joins one field over all rows in the cursor's present order, so a single comparison checks
    // both which rows were found and how they are sorted.
    QString names(const Cursor& c, const QString& field) {
        QStringList result;
        for (int row = 0; row < c.recordCount(); ++row) result << c.valueAt(row, field).toString().trimmed();
        return result.join(',');
    }
};

TEST_F(PersonDialogsTest, SexProposalComesFromTheGroupThenFromTheLastUsedThenFromThePerson) {
    struct Case {
        int group;
        const char* ini;
        int preset;  // -1: none
        int expected;
    };
    // The box counts from 0 and the database from 1: group 11 has Geschlecht 2 and proposes index
    // 1. In the last case that proposal loses to the preset 0.
    const Case cases[] = {
        {11, "", -1, 1},                              // women's group
        {12, "", -1, 0},                              // no preset, nothing stored
        {12, "[Person]\r\nGeschlecht=1\r\n", -1, 1},  // the sex used last
        {11, "[Person]\r\nGeschlecht=0\r\n", 0, 0},   // an existing man stays a man
    };
    for (const Case& c : cases) {
        // Has to be written before the dialog is built, so that the dialog finds the value for
        // this case.
        writeFile("kw.ini", c.ini);
        selectGroup(c.group);
        Tfrm_Person frm(dm());
        // The preset is given before show(), since the proposal is read straight after it.
        if (c.preset >= 0)
            frm.presetGeschlecht(c.preset);
        frm.show();
        EXPECT_EQ(frm.cbx_Geschlecht->currentIndex(), c.expected) << c.group << c.ini;
        frm.reject();
    }
}

TEST_F(PersonDialogsTest, SexUsedLastIsRememberedAcrossOpeningsButNotByJudges) {
    selectGroup(12);
    {
        Tfrm_Person frm(dm());
        frm.show();
        frm.edt_Nachname->setText("Huber");
        frm.cbx_Geschlecht->setCurrentIndex(1);
        frm.findChild<QPushButton*>("btn_OK")->click();
        EXPECT_EQ(frm.result(), QDialog::Accepted);
    }
    // The value kept is the box index, not the number stored for a person.
    EXPECT_TRUE(readFile("kw.ini").contains("Geschlecht=1"));
    {
        Tfrm_Person judge(dm());
        // Judge mode has no sex to choose. Opening and leaving the dialog in this mode must not
        // disturb the remembered 1, which the third dialog still proposes.
        judge.bRichter = true;
        judge.show();
        judge.reject();
    }
    Tfrm_Person next(dm());
    next.show();
    EXPECT_EQ(next.cbx_Geschlecht->currentIndex(), 1);
}

TEST_F(PersonDialogsTest, PersonWithoutAnyNameIsRefusedAndTheDialogStaysOpen) {
    Tfrm_Person frm(dm());
    frm.show();
    // Blanks alone do not count as a name.
    frm.edt_Vorname->setText("  ");
    frm.findChild<QPushButton*>("btn_OK")->click();
    EXPECT_EQ(Dialogs::texts(), QStringList{"Bitte einen Namen eingeben."});
    EXPECT_TRUE(frm.isVisible());
    // QDialog::Rejected is 0 as well, so the result alone would not tell a refused OK from a
    // cancelled dialog; the visibility check before it does.
    EXPECT_EQ(frm.result(), 0);

    frm.edt_Vorname->setText("Vroni");  // one of the two names is enough
    frm.findChild<QPushButton*>("btn_OK")->click();
    EXPECT_EQ(frm.result(), QDialog::Accepted);
}

TEST_F(PersonDialogsTest, NameBoxSaysSoWhenItHoldsAllItsColumnTakes) {
    Tfrm_Person frm(dm());
    frm.show();
    for (QLineEdit* name : {frm.edt_Nachname, frm.edt_Vorname}) {
        // The note is found by the name of its box plus "_Grenze"; renaming one without the other
        // makes this lookup fail.
        auto* note = frm.findChild<QLabel*>(name->objectName() + "_Grenze");
        ASSERT_TRUE(note);
        // One character short of the limit: 29 show no note, the 30th brings it up, and Backspace
        // takes it away again.
        QTest::keyClicks(name, QString(29, QLatin1Char('a')));
        EXPECT_FALSE(note->isVisible());
        QTest::keyClicks(name, "bcdef");  // the box stops at the column's 30 characters
        EXPECT_EQ(name->text(), QString(29, QLatin1Char('a')) + "b");
        EXPECT_TRUE(note->isVisible());
        EXPECT_EQ(note->text(), "höchstens 30 Zeichen");
        // Pictures of the dialog are kept only if this variable names a folder; an unset or empty
        // one skips the step.
        if (const QString keep = qEnvironmentVariable("KW_REPORT_OUTPUT"); !keep.isEmpty())
            frm.grab().save(QDir(keep).filePath(name->objectName() + ".png"));
        QTest::keyClick(name, Qt::Key_Backspace);
        EXPECT_FALSE(note->isVisible());
    }
}

TEST_F(PersonDialogsTest, PersonModeOffersTheEventsClubsAndJudgeModeAllClubs) {
    Tfrm_Person person(dm());
    person.iVerein_id = 3;  // a club that does not take part
    person.show();
    EXPECT_EQ(items(person.cbx_Verein), QStringList({"GTEV Rauschberg", "Inzell"}));
    // sl holds the club ids in the order of the box entries, so an index in the box leads to the
    // id at the same place.
    EXPECT_EQ(person.sl, QList<int>({1, 2}));
    EXPECT_EQ(person.cbx_Verein->currentText(), QString());
    // Club 3 is not among the entries, so nothing is selected and the id reads as -1, although
    // iVerein_id was set to 3.
    EXPECT_EQ(person.selectedVereinId(), -1);
    // The ampersand only marks the shortcut letter and is removed before comparing.
    EXPECT_EQ(person.findChild<QLabel*>("lbl_Geschlecht")->text().remove('&'), "Geschlecht");
    EXPECT_EQ(person.findChild<QLabel*>("lbl_Jahrgang")->text().remove('&'), "Jahrgang");
    EXPECT_EQ(person.edt_Jahrgang->value(), 1900);
    person.reject();

    Tfrm_Person judge(dm());
    judge.bRichter = true;
    judge.iVerein_id = 3;
    judge.show();
    // Sorted by the text shown, with Inzell standing in for the missing name of club 2.
    EXPECT_EQ(items(judge.cbx_Verein),
              QStringList({"100% Plattler", "D'Hochfellner", "GTEV Rauschberg", "Inzell"}));
    EXPECT_EQ(judge.selectedVereinId(), 3);
    // Judge mode uses the same two labels for other fields, so the captions must change together
    // with the boxes shown.
    EXPECT_EQ(judge.findChild<QLabel*>("lbl_Geschlecht")->text().remove('&'), "E-Mail");
    EXPECT_EQ(judge.findChild<QLabel*>("lbl_Jahrgang")->text().remove('&'), "Nr.");
    EXPECT_TRUE(judge.edt_EMail->isVisible());
    EXPECT_FALSE(judge.cbx_Geschlecht->isVisible());
    judge.reject();
}

TEST_F(PersonDialogsTest, NewClubFromThePersonDialogIsRegisteredForTheEventAndSelected) {
    Tfrm_Person frm(dm());
    frm.show();
    // Runs while procNeuerVerein waits for the club dialog, and its OK lets that call go on.
    onNextModal([](QWidget* w) {
        auto* club = qobject_cast<Tfrm_Verein*>(w);
        ASSERT_TRUE(club);
        QTest::keyClicks(club->edt_Ort, "Traunstein");
        QTest::keyClicks(club->edt_Bezeichnung, "Almrausch");
        club->findChild<QPushButton*>("btn_OK")->click();
    });
    frm.procNeuerVerein();
    const int id = scalar("select id from Verein where Bezeichnung='Almrausch'").toInt();
    // Ids 1 to 4 are taken by the fixture, so a larger one proves that a new row was made.
    ASSERT_GT(id, 4);
    // Without this entry the club would be missing from the box, which in person mode lists only
    // the event's clubs.
    EXPECT_EQ(
        scalar(QString("select count(*) from Veranstaltung_Verein where Veranstaltung_id=1 and Verein_id=%1")
                   .arg(id))
            .toInt(),
        1);
    EXPECT_EQ(frm.iVerein_id, id);
    EXPECT_EQ(frm.cbx_Verein->currentText(), "Almrausch");
    EXPECT_EQ(frm.selectedVereinId(), id);

    // Cancelling the club dialog stores nothing.
    onNextModal([](QWidget* w) { static_cast<QDialog*>(w)->reject(); });
    frm.procNeuerVerein();
    // The four clubs of the fixture and Almrausch.
    EXPECT_EQ(scalar("select count(*) from Verein").toInt(), 5);
    frm.reject();
}

TEST_F(PersonDialogsTest, PersonSearchFiltersByNameBeginningAndClub) {
    struct Case {
        const char* name;
        bool gtev;  // club "GTEV Rauschberg" chosen, else "[keiner]"
        const char* expected;
    };
    Tfrm_PersonSearch frm(dm());
    EXPECT_EQ(frm.cbx_Verein->currentIndex(), -1);  // nothing stored: nothing selected, all persons
    EXPECT_EQ(names(dm().qry_PersonSearch, "Nachname"), "100%ig,Huber,HUBERT,hubmann,Maier,O'Brien");
    // The text must match from the start of the surname. "%" therefore finds nothing although
    // "100%ig" contains one; read as a wildcard it would find everybody.
    const Case cases[] = {
        {"hub", false, "Huber,HUBERT,hubmann"},  // small letters find any mix of cases; German order
        {"huber", false, "Huber,HUBERT"},
        {"hub", true, "Huber"},
        {"o'b", false, "O'Brien"},  // a quote is just a letter
        {"100%", false, "100%ig"},  // so is a percent sign
        {"%", false, ""},
        {"", false, "100%ig,Huber,HUBERT,hubmann,Maier,O'Brien"},  // "[keiner]" lists persons without a club
    };
    for (const Case& c : cases) {
        // Entry 0 is "[keiner]", which does not narrow the list. Other entries are found through
        // sl, where club 1 has the same index as in the box.
        frm.cbx_Verein->setCurrentIndex(c.gtev ? int(frm.sl.indexOf(1)) : 0);
        frm.edt_Name->setText(c.name);
        EXPECT_EQ(names(dm().qry_PersonSearch, "Nachname"), c.expected) << c.name;
    }
    frm.edt_Name->clear();
    frm.cbx_Verein->setCurrentIndex(0);
    EXPECT_EQ(dm().qry_PersonSearch.fieldNames(),
              QStringList({"Person_id", "Nachname", "Vorname", "Ge.", "Jahrgang", "Verein"}));
    ASSERT_TRUE(dm().qry_PersonSearch.locate({"Nachname"}, {"hubmann"}));
    EXPECT_EQ(dm().qry_PersonSearch.value("Ge.").toString(), "w");
    // hubmann has club id -1, which leads to no club, so the column stays NULL.
    EXPECT_TRUE(dm().qry_PersonSearch.value("Verein").isNull());
    frm.reject();
}

TEST_F(PersonDialogsTest, PersonSearchRemembersTheClubAndForgetsAClubThatIsGone) {
    {
        Tfrm_PersonSearch frm(dm());
        frm.cbx_Verein->setCurrentIndex(int(frm.sl.indexOf(1)));
        // The club is remembered even when the dialog is left without choosing a person.
        frm.reject();
        EXPECT_EQ(frm.iPersonId, -1);
        EXPECT_FALSE(frm.bOK);
    }
    EXPECT_TRUE(readFile("kw.ini").contains("PersonVerein=1"));
    {
        Tfrm_PersonSearch frm(dm());
        EXPECT_EQ(frm.cbx_Verein->currentText(), "GTEV Rauschberg");
        // Opened anew, the list is already narrowed to the stored club, here persons 1 and 4.
        EXPECT_EQ(names(dm().qry_PersonSearch, "Nachname"), "Huber,Maier");
        frm.cbx_Verein->setCurrentIndex(0);
        frm.reject();
    }
    // Choosing "[keiner]" is stored as -1 and so replaces the earlier 1.
    EXPECT_TRUE(readFile("kw.ini").contains("PersonVerein=-1"));
    // There is no club 99. The dialog must then start with no club selected and all six persons,
    // not with an empty list.
    writeFile("kw.ini", "[Filter]\r\nPersonVerein=99\r\n");
    Tfrm_PersonSearch frm(dm());
    EXPECT_EQ(frm.cbx_Verein->currentText(), QString());
    EXPECT_EQ(dm().qry_PersonSearch.recordCount(), 6);
    frm.reject();
}

TEST_F(PersonDialogsTest, PersonSearchChoosesWithEnterAndStepsWithTheArrowsWhileTyping) {
    Tfrm_PersonSearch frm(dm());
    frm.show();
    QTest::keyClicks(frm.edt_Name, "hu");
    // From the first of three rows, two steps down and one up end on the second, HUBERT with id 2.
    // The text must stay "hu", as the keys move the list and not the entry.
    QTest::keyClick(frm.edt_Name, Qt::Key_Down);
    QTest::keyClick(frm.edt_Name, Qt::Key_Down);
    QTest::keyClick(frm.edt_Name, Qt::Key_Up);
    EXPECT_EQ(frm.edt_Name->text(), "hu");
    QTest::keyClick(frm.edt_Name, Qt::Key_Return);
    EXPECT_TRUE(frm.bOK);
    EXPECT_EQ(frm.iPersonId, 2);  // Huber, HUBERT, hubmann: the second

    Tfrm_PersonSearch none(dm());
    none.show();
    QTest::keyClicks(none.edt_Name, "zz");
    none.findChild<QPushButton*>("btn_OK")->click();
    EXPECT_FALSE(none.bOK);  // nothing to choose: the dialog stays
    EXPECT_TRUE(none.isVisible());
    QTest::keyClick(none.edt_Name, Qt::Key_Escape);
    EXPECT_FALSE(none.isVisible());
    EXPECT_EQ(none.iPersonId, -1);
}

TEST_F(PersonDialogsTest, PersonSearchOverAWholeHistoryReadsOnAsTheListIsScrolled) {
    // The numbers are padded to four digits, 'Zz0001' to 'Zz1500', so that sorting as text keeps
    // them in order and Zz1500 is the very last row. With the six persons of the fixture that
    // makes 1506.
    exec(
        "with recursive n(i) as (select 1 union all select i + 1 from n where i < 1500) "
        "insert into Person (Nachname, Vorname) select 'Zz' || substr('000' || i, -4), 'Vroni' from n");
    Tfrm_PersonSearch frm(dm());
    frm.show();
    auto* grid = frm.findChild<DataGrid*>(QStringLiteral("grd_Suche"));
    // The model counts only the rows read so far, not all that were found.
    const int firstShown = grid->model()->rowCount();
    EXPECT_LT(firstShown, 1506);

    // The arrow keys in the name box step over the end of what was read.
    dm().qry_PersonSearch.moveTo(firstShown - 1);
    QTest::keyClick(frm.edt_Name, Qt::Key_Down);
    // Row numbers start at 0, so firstShown is the first row not yet read; stepping onto it has to
    // make the model read on.
    EXPECT_EQ(dm().qry_PersonSearch.recNo(), firstShown);
    EXPECT_GT(grid->model()->rowCount(), firstShown);

    // Each scroll to the end lets the view fetch another portion while events are processed. The
    // limit of 20 rounds keeps a list that never finishes from hanging the test; the ASSERT after
    // it then fails.
    for (int i = 0; i < 20 && grid->model()->canFetchMore({}); ++i) {
        grid->scrollToBottom();
        QCoreApplication::processEvents();
    }
    ASSERT_EQ(grid->model()->rowCount(), 1506);
    grid->setFocus();
    QTest::keyClick(grid, Qt::Key_End, Qt::ControlModifier);
    frm.findChild<QPushButton*>("btn_OK")->click();
    EXPECT_TRUE(frm.bOK);
    EXPECT_EQ(frm.iPersonId, scalar("select id from Person where Nachname = 'Zz1500'").toInt());
}

TEST_F(PersonDialogsTest, PersonSearchSortsByTheChosenColumns) {
    Tfrm_PersonSearch frm(dm());
    // The flag means descending, as the years running from 2003 down to 1980 show.
    frm.procSortieren({{"Jahrgang", true}});
    EXPECT_EQ(names(dm().qry_PersonSearch, "Jahrgang"), "2003,2001,1999,1990,1985,1980");
    // Sex is sorted upwards first, which puts the men before the women; within each, first names
    // run backwards: Xaver, Toni, Sepp, then Vroni, Lena, Kathi.
    frm.procSortieren({{"Ge.", false}, {"Vorname", true}});
    EXPECT_EQ(names(dm().qry_PersonSearch, "Vorname"), "Xaver,Toni,Sepp,Vroni,Lena,Kathi");
    frm.edt_Name->setText("hub");  // typing keeps the order chosen
    EXPECT_EQ(names(dm().qry_PersonSearch, "Vorname"), "Sepp,Vroni,Lena");
    frm.reject();
}

TEST_F(PersonDialogsTest, ClubSearchByBeginningOrWithVolltextByAnyPart) {
    struct Case {
        const char* text;
        bool volltext;
        const char* expected;
    };
    // Without Volltext the text must begin the name or the place: "rausch" begins neither for club
    // 1, while with Volltext it is found inside "Rauschberg". "%" and "_" count as ordinary
    // characters, so "_" finds nothing.
    const Case cases[] = {
        {"", false, "100% Plattler,D'Hochfellner,GTEV Rauschberg,Inzell"},
        {"in", false, "Inzell"},         // the place stands for a missing name
        {"be", false, "D'Hochfellner"},  // found by its place, Bergen
        {"rausch", false, ""},
        {"rausch", true, "GTEV Rauschberg"},
        {"ll", true, "D'Hochfellner,Inzell"},
        {"0%", true, "100% Plattler"},
        {"d'h", false, "D'Hochfellner"},
        {"_", true, ""},
    };
    Tfrm_VereinSearch frm(dm());
    for (const Case& c : cases) {
        frm.chk_Volltext->setChecked(c.volltext);
        frm.edt_Name->setText(c.text);
        frm.procSuchen();
        EXPECT_EQ(names(dm().qry_VereinSearch, "Vereinsname"), c.expected) << c.text << c.volltext;
    }
    frm.show();
    frm.edt_Name->setText("zz");
    frm.findChild<QPushButton*>("btn_OK")->click();  // nothing found: as "Abbrechen"
    EXPECT_EQ(frm.result(), QDialog::Rejected);
    EXPECT_EQ(frm.iVereinId, -1);
    frm.chk_Volltext->setChecked(false);
    // procSuchen is not called here, so typing or the OK button has to bring the list up to date
    // before club 2 is handed back.
    frm.edt_Name->setText("in");
    frm.findChild<QPushButton*>("btn_OK")->click();
    EXPECT_EQ(frm.result(), QDialog::Accepted);
    EXPECT_EQ(frm.iVereinId, 2);
}

TEST_F(PersonDialogsTest, JudgeSearchListsJudgesBySurnameAndHandsBackTheChoice) {
    exec(
        "insert into Richter (id, Nachname, Vorname, Verein_id) values (7, 'Zeller', 'Hans', 1), "
        "(8, 'Auer', 'Resi', 3), (9, 'Moser', 'Kurt', NULL)");
    // The judges were added after the fixture was set up, so the data is reloaded before the
    // dialog opens on it.
    refresh();
    Tfrm_RichterSearch frm(dm());
    EXPECT_EQ(names(dm().tbl_Richter, "Nachname"), "Auer,Moser,Zeller");
    EXPECT_EQ(frm.list()->grid()->displayText(0, "Verein"), "D'Hochfellner");
    // Rows count from 0 in surname order: Auer, Moser, Zeller. Row 2 is therefore judge 7.
    dm().tbl_Richter.moveTo(2);
    frm.findChild<QPushButton*>("btn_OK")->click();
    EXPECT_TRUE(frm.bOK);
    EXPECT_EQ(frm.iRichterId, 7);

    Tfrm_RichterSearch cancelled(dm());
    cancelled.findChild<QPushButton*>("btn_Abbrechen")->click();
    EXPECT_FALSE(cancelled.bOK);
    EXPECT_EQ(cancelled.iRichterId, -1);
}

TEST_F(PersonDialogsTest, ClubDialogWritesItsBoxesAndEmblemIntoTheRecordItsCallerPosts) {
    Table& clubs = dm().tbl_Verein;
    ASSERT_TRUE(clubs.locate({"id"}, {1}));
    // The dialog works on the record its caller has already put into edit mode; posting or
    // dropping the changes stays with the caller.
    clubs.edit();
    {
        Tfrm_Verein frm(dm());
        frm.show();
        EXPECT_EQ(frm.edt_Bezeichnung->text(), "GTEV Rauschberg");
        QTest::keyClicks(frm.edt_Ansprechpartner, "Resi Auer");
        // One plain colour is enough to recognise the picture again from a single pixel after it
        // was stored.
        frm.procBildOeffnen(pictureFile("wappen.png", Qt::red));
        // An SQL script stands in for a broken picture. The red emblem loaded just before must
        // survive the failed attempt, which the pixel check below confirms.
        frm.procBildOeffnen(path("GenerateDb.sql"));  // no picture: reported, the emblem stays
        EXPECT_TRUE(Dialogs::texts().last().contains("kann nicht als Bild gelesen werden"));
        frm.findChild<QPushButton*>("btn_OK")->click();
        EXPECT_EQ(frm.result(), QDialog::Accepted);
    }
    // OK only fills the record. Were it posted here already, the caller could no longer cancel the
    // change.
    EXPECT_EQ(clubs.state(), Cursor::State::Edit);  // the dialog never posts
    clubs.post();
    EXPECT_EQ(scalar("select Ansprechpartner from Verein where id=1").toString(), "Resi Auer");
    const QImage stored = QImage::fromData(scalar("select Logo from Verein where id=1").toByteArray());
    ASSERT_FALSE(stored.isNull());
    EXPECT_EQ(stored.pixelColor(0, 0), QColor(Qt::red));

    // Removing the emblem leaves the club without one.
    clubs.edit();
    {
        Tfrm_Verein frm(dm());
        frm.show();
        EXPECT_FALSE(frm.picture()->picture().image.isNull());
        frm.procBildEntfernen();
        frm.findChild<QPushButton*>("btn_OK")->click();
    }
    clubs.post();
    // A removed emblem has to become NULL, not a blank picture.
    EXPECT_TRUE(scalar("select Logo from Verein where id=1").isNull());

    // A club without an emblem does not get the blank stand-in stored.
    ASSERT_TRUE(clubs.locate({"id"}, {2}));
    clubs.edit();
    {
        Tfrm_Verein frm(dm());
        frm.show();
        // OK without touching anything, the case in which a placeholder shown in the picture box
        // could slip into the record.
        frm.findChild<QPushButton*>("btn_OK")->click();
    }
    clubs.post();
    EXPECT_TRUE(scalar("select Logo from Verein where id=2").isNull());
}

}  // namespace
