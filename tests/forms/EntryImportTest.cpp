/*
 * Takes rows of an entry form into the database in two steps: preview matches each row to a
 * person, group and club without writing, and apply writes what has been decided. Between the two,
 * a user settles doubtful rows, either directly in the preview rows or through EntryImportWindow.
 * The tests compare row counts before and after to show that refused or undecided rows write
 * nothing and that repeating an import adds nothing.
 */
#include "CompetitionBuilder.h"
#include "SqlFixture.h"
#include "admin/EntryImportWindow.h"
#include "data/EntryImport.h"
#include "ui/Dialogs.h"

#include <QComboBox>
#include <QPushButton>
#include <QTableWidget>

#include <QDate>
#include <stdexcept>

namespace {

// An event with the groups "Buam" and "Dirndl", and "Aktive" where score entry has begun; the
// club "GTEV" has Sepp Huber of 2011, his sex not on record.
class EntryImportTest : public SqlTest {
  protected:
    EntryImportTest() {
        CompetitionBuilder build(db);
        club = build.club("Ruhpolding", "GTEV");
        event = build.event("Gaupreisplatteln", QDate(2027, 5, 1), "Inzell", club);
        boys = build.group(event, "Buam");
        girls = build.group(event, "Dirndl");
        const int active = build.group(event, "Aktive");
        sepp = build.person("Huber", "Sepp", club);
        // Sets the starting point for the matching tests: the year is known, while the missing sex
        // is something a form can complete.
        exec(QStringLiteral("update Person set Jahrgang = 2011, Geschlecht = NULL where id = %1").arg(sepp));
        const int judge = build.judge("Richter", "Rudi");
        // A single mark is enough to close "Aktive" for entries.
        build.mark(judge, build.dancer(active, 1, "Gruber", "Toni", club), 1, 8.5);
    }

    // Leaves sex and club unset, so the row makes no statement about sex and falls to the club
    // given to EntryImport. Tests that need either set it afterwards.
    static EntryRow entry(int line, const QString& surname, const QString& firstName, int year,
                          const QString& group) {
        EntryRow row;
        row.line = line;
        row.surname = surname;
        row.firstName = firstName;
        row.year = year;
        row.group = group;
        return row;
    }

    int count(const QString& table) { return scalar("select count(*) from " + table).toInt(); }

    int club = 0, event = 0, boys = 0, girls = 0, sepp = 0;
};

TEST_F(EntryImportTest, DancersGoIntoTheirGroupsOnceHoweverOftenTheFormComes) {
    QList<EntryRow> form{
        entry(5, "HUBER", "Sepp", 2011, "buam"),      // known
        entry(6, "Maier", "Resi", 2012, "Dirndl"),    // new
        entry(7, "Maier", "Resi", 2012, "Buam"),      // the same new dancer in a second group
        entry(8, "Bauer", "Kathi", 2012, "Jugend"),   // no such group
        entry(9, "Gruber", "Vroni", 2010, "Aktive"),  // closed for entries
    };
    form[0].sex = 1;  // not on record yet
    EntryImport import(db, event, club);
    const QList<EntryPreviewRow> rows = import.preview(form);
    ASSERT_EQ(rows.size(), 5);
    ASSERT_NE(rows[0].chosen(), nullptr);
    // Filling an empty field is a completion and happens without asking. Replacing a stored value
    // would be a change, and there is none here.
    EXPECT_EQ(rows[0].chosen()->completion, "Geschlecht: männlich");
    EXPECT_EQ(rows[0].chosen()->change, "");
    EXPECT_EQ(rows[0].match.decision, PersonMatch::KnownPerson);
    EXPECT_EQ(rows[0].personId, sepp);
    EXPECT_EQ(rows[0].groupId, boys);
    EXPECT_EQ(rows[1].match.decision, PersonMatch::NewPerson);
    EXPECT_EQ(rows[1].groupId, girls);
    EXPECT_EQ(rows[3].refusal, "Die Gruppe „Jugend“ gibt es bei der Veranstaltung nicht.");
    EXPECT_TRUE(rows[4].refusal.startsWith("In der Gruppe „Aktive“ wurden schon Wertungen erfasst"));

    const int persons = count("Person"), participants = count("Teilnehmer");
    const EntryImport::Outcome first = import.apply(rows);
    // Maier stands in two rows but becomes one person. The three participants are Huber in Buam
    // and Maier in Dirndl and Buam; the two refused rows are left out.
    EXPECT_EQ(first.newPersons, 1);
    EXPECT_EQ(first.completedPersons, 1);
    EXPECT_EQ(scalar(QStringLiteral("select Geschlecht from Person where id = %1").arg(sepp)).toInt(), 1);
    EXPECT_EQ(first.newParticipants, 3);
    EXPECT_EQ(count("Person"), persons + 1);
    EXPECT_EQ(count("Teilnehmer"), participants + 3);
    // Joins year and club id into one text, so a single query checks both.
    EXPECT_EQ(scalar("select Jahrgang || Verein_id from Person where Nachname = 'Maier'").toString(),
              QString::number(2012) + QString::number(club));

    // The preview is made anew because Maier is now on record and must be found as a known person.
    // All three valid rows then count as unchanged.
    const EntryImport::Outcome again = import.apply(import.preview(form));
    EXPECT_EQ(again.newPersons, 0);
    EXPECT_EQ(again.completedPersons, 0);
    EXPECT_EQ(again.newParticipants, 0);
    EXPECT_EQ(again.unchanged, 3);
    EXPECT_EQ(count("Person"), persons + 1);
    EXPECT_EQ(count("Teilnehmer"), participants + 3);
}

TEST_F(EntryImportTest, RowsInDoubtWaitForTheUser) {
    EntryImport import(db, event, club);
    QList<EntryPreviewRow> rows =
        import.preview({entry(5, "Hueber", "Sepp", 2011, "Buam"), entry(6, "Maier", "Resi", 2012, "Dirndl")});
    ASSERT_EQ(rows[0].match.decision, PersonMatch::NearMatch);
    EXPECT_EQ(rows[0].match.candidates, QList<int>{sepp});
    EXPECT_FALSE(rows[0].settled);
    const int persons = count("Person"), participants = count("Teilnehmer");
    // One undecided row stops the whole import: Maier's row could be written on its own, yet
    // neither table may grow.
    EXPECT_THROW(import.apply(rows), std::runtime_error);
    EXPECT_EQ(count("Person"), persons);
    EXPECT_EQ(count("Teilnehmer"), participants);

    rows[0].personId = sepp;  // the user takes the offered person
    rows[0].settled = true;
    // Only Maier is new, while both rows give a participant.
    const EntryImport::Outcome outcome = import.apply(rows);
    EXPECT_EQ(outcome.newPersons, 1);
    EXPECT_EQ(outcome.newParticipants, 2);
    EXPECT_EQ(
        scalar(QStringLiteral("select Gruppe_id from Teilnehmer where Person_id = %1").arg(sepp)).toInt(),
        boys);
}

TEST_F(EntryImportTest, ThePreviewAsksForTheRowsInDoubtBeforeAnythingChanges) {
    Dialogs::startScript();
    EntryImport import(db, event, club);
    EntryImportWindow window(
        import, import.preview({entry(5, "Huber", "Sepp", 2014, "Buam"),  // namesake, another year
                                entry(6, "Maier", "Resi", 2012, "Jugend")}));
    EXPECT_EQ(window.windowTitle(), "Meldungen einlesen – GTEV");
    EXPECT_EQ(window.grid()->item(1, EntryImportWindow::Decision)->text(),
              "abgelehnt: Die Gruppe „Jugend“ gibt es bei der Veranstaltung nicht.");
    // In the list of choices, index 1 is a new person and the candidates begin at index 2. The
    // tests select by these positions, so a changed order breaks them.
    QComboBox* choice = window.choice(0);
    ASSERT_NE(choice, nullptr);
    EXPECT_EQ(choice->itemText(2), "= Huber Sepp, 2011, GTEV");

    const int persons = count("Person"), participants = count("Teilnehmer");
    auto* apply = window.findChild<QPushButton*>("btn_Uebernehmen");
    apply->click();
    // The click is refused with the line number from the form, and the window stays open for the
    // decision.
    EXPECT_EQ(Dialogs::texts().value(0), "Zeile 5 (Sepp Huber) ist noch nicht entschieden.");
    EXPECT_EQ(count("Person"), persons);
    EXPECT_NE(window.result(), QDialog::Accepted);

    // Chosen, the namesake shows where his record differs, not to be taken over unless checked.
    choice->setCurrentIndex(2);
    EXPECT_EQ(window.change(0)->text(), "Jahrgang: 2011 → 2014");
    EXPECT_EQ(window.change(0)->checkState(), Qt::Unchecked);
    choice->setCurrentIndex(1);  // "neue Person": the son of the same name
    // A new person has no record to differ from, so the note about the year must disappear again.
    EXPECT_EQ(window.change(0)->text(), "");
    apply->click();
    // Messages collect during the script, so this second one is at index 1. The row for "Jugend"
    // was refused and does not count.
    EXPECT_EQ(Dialogs::texts().value(1), "Eingetragen: 1 Teilnehmer (neue Personen: 1); schon gemeldet: 0.");
    EXPECT_EQ(count("Person"), persons + 1);
    EXPECT_EQ(count("Teilnehmer"), participants + 1);
    EXPECT_EQ(window.result(), QDialog::Accepted);
    Dialogs::stopScript();
}

TEST_F(EntryImportTest, ACheckedDifferenceIsTakenIntoTheRecord) {
    Dialogs::startScript();
    EntryImport import(db, event, club);
    EntryImportWindow window(import, import.preview({entry(5, "Huber", "Sepp", 2012, "Buam")}));
    // The same name with another year is only a near match, so the person has to be chosen before
    // his difference appears and can be checked.
    window.choice(0)->setCurrentIndex(2);
    window.change(0)->setCheckState(Qt::Checked);
    window.findChild<QPushButton*>("btn_Uebernehmen")->click();
    EXPECT_EQ(Dialogs::texts().value(0),
              "Eingetragen: 1 Teilnehmer (neue Personen: 0); schon gemeldet: 0. Geänderte Personen: 1.");
    EXPECT_EQ(scalar(QStringLiteral("select Jahrgang from Person where id = %1").arg(sepp)).toInt(), 2012);
    Dialogs::stopScript();
}

TEST_F(EntryImportTest, AStoredValueTheFormContradictsChangesOnlyWhenTheUserSaysSo) {
    exec(QStringLiteral("update Person set Geschlecht = 1 where id = %1").arg(sepp));
    EntryRow row = entry(5, "Huber", "Sepp", 2011, "Buam");
    row.sex = 2;
    EntryImport import(db, event, club);
    QList<EntryPreviewRow> rows = import.preview({row});
    ASSERT_EQ(rows[0].personId, sepp);
    EXPECT_EQ(rows[0].chosen()->change, "Geschlecht: männlich → weiblich");
    // Year and sex joined into one text: "20111" is 2011 and male, "20112" is 2011 and female.
    const auto stored = [this] {
        return scalar(QStringLiteral("select Jahrgang || Geschlecht from Person where id = %1").arg(sepp))
            .toString();
    };

    // The same preview rows are applied twice. Without overwrite the contradiction is ignored;
    // with it, the second run changes the record.
    EXPECT_EQ(import.apply(rows).changedPersons, 0);
    EXPECT_EQ(stored(), "20111");
    rows[0].overwrite = true;
    EXPECT_EQ(import.apply(rows).changedPersons, 1);
    EXPECT_EQ(stored(), "20112");
    // Read again, the form and the record agree.
    EXPECT_EQ(import.preview({row}).value(0).chosen()->change, "");
}

TEST_F(EntryImportTest, EachRowGoesToTheClubItsFormNames) {
    CompetitionBuilder build(db);
    const int other = build.club("Inzell", "D'Falkenstoana");
    build.eventClub(event, club);
    build.eventClub(event, other);
    const int elsewhere = build.club("Traunstein");  // not at this event
    // Moves Sepp to a club outside the event, so a row with his name and year for another club may
    // only offer him.
    exec(QStringLiteral("update Person set Verein_id = %1 where id = %2").arg(elsewhere).arg(sepp));

    QList<EntryRow> form{entry(5, "Huber", "Sepp", 2011, "Buam"), entry(6, "Maier", "Resi", 2012, "Dirndl"),
                         entry(7, "Gruber", "Toni", 2010, "Buam"),
                         entry(8, "Bauer", "Kathi", 2012, "Dirndl")};
    form[0].club = "d falkenstoana";  // the form of another club, its name written loosely
    form[1].club = "Inzell";          // by the club's place
    form[2].club = "Traunstein";
    EntryImport import(db, event, club);  // the club of forms that name none
    const QList<EntryPreviewRow> rows = import.preview(form);
    EXPECT_EQ(rows[0].clubId, other);
    EXPECT_EQ(rows[0].clubName, "D'Falkenstoana");
    // Sepp Huber of another club is offered, not taken.
    EXPECT_EQ(rows[0].match.decision, PersonMatch::NearMatch);
    EXPECT_EQ(rows[1].clubId, other);
    EXPECT_EQ(rows[2].refusal, "Der Verein „Traunstein“ nimmt an der Veranstaltung nicht teil.");
    // The row names no club and takes the one given to EntryImport. Built without a club, as in
    // the next check, the import has nothing to fall back on and refuses the row.
    EXPECT_EQ(rows[3].clubId, club);
    EXPECT_EQ(EntryImport(db, event).preview({form[3]}).value(0).refusal, "Kein Verein angegeben.");

    // Taken before the import, so that the query below sees only persons added by it.
    const int last = scalar("select max(id) from Person").toInt();
    QList<EntryPreviewRow> settled = rows;
    // Settled without a person id, the row means a new person, although a near match was offered.
    settled[0].settled = true;  // a new person of the other club
    import.apply(settled);
    // Three persons are added, in the order of the rows; Gruber is missing because his club was
    // refused. In the expected text, %1 appears twice and one arg call fills both places.
    EXPECT_EQ(scalar("select group_concat(x, ',') from (select Nachname || ':' || Verein_id as x from Person "
                     "where id > " +
                     QString::number(last) + " order by id)")
                  .toString(),
              QStringLiteral("Huber:%1,Maier:%1,Bauer:%2").arg(other).arg(club));
}

}  // namespace
