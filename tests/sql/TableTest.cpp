/*
 * Exercises Table, and CursorModel on top of it, against a real SQLite database that is filled
 * with a few rows before each test. A test moves, edits and posts through the cursor, then checks
 * the outcome either through the same cursor or with a raw `scalar` query that shows what actually
 * reached the file. Raw `exec` calls stand for changes made behind the cursor's back. Row numbers
 * count from 0 while ids count from 1, and the expected ids depend on the order of the fixture's
 * inserts.
 */
#include "SqlFixture.h"
#include "platform/sql/CursorModel.h"
#include "platform/sql/SqlError.h"
#include "platform/sql/Table.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <QBuffer>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <limits>

namespace {
// Walks the whole cursor, so it moves it: a test that cares about the position afterwards has to
// set it again. A NULL becomes an empty string here, so the list cannot tell the two apart.
QStringList column(Cursor& cursor, const QString& field) {
    QStringList values;
    for (cursor.first(); !cursor.eof(); cursor.next()) values << cursor.value(field).toString();
    return values;
}
}  // namespace

// Adds the shared rows to what SqlTest provides. GoogleTest constructs the fixture anew for each
// test, so changes to these rows are made on a new insertion.
class TableTest : public SqlTest {
  protected:
    // The rows refer to each other by the ids the inserts produce: groups B and A belong to event
    // 1 (Mitte), C to event 3 (Neu), and event 2 (Alt) has none. New rows go at the end of their
    // table's inserts, or those references and the ids in the tests shift.
    TableTest() {
        exec(QStringLiteral(
            "insert into Veranstaltung (Bezeichnung, Datum) values ('Mitte', '2024-05-01');"
            "insert into Veranstaltung (Bezeichnung, Datum) values ('Alt', '2023-01-10');"
            "insert into Veranstaltung (Bezeichnung, Datum) values ('Neu', '2025-09-30');"
            "insert into Gruppe (Bezeichnung, Veranstaltung_id, Sort) values ('B', 1, 1);"
            "insert into Gruppe (Bezeichnung, Veranstaltung_id, Sort) values ('A', 1, 0);"
            "insert into Gruppe (Bezeichnung, Veranstaltung_id, Sort) values ('C', 3, 0);"
            "insert into Verein (Ort, Bezeichnung) values ('Miesbach', 'Trachtenverein Miesbach');"
            "insert into Verein (Ort, Bezeichnung) values ('Schliersee', null);"
            "insert into Person (Nachname, Vorname, Verein_id) values ('Müller', 'Sepp', 1);"
            "insert into Person (Nachname, Vorname, Verein_id) values ('Huber', 'Vroni', 2);"));
    }
};

// The index name is given once in lower and once in upper case, and both must be found.
TEST_F(TableTest, IndexOrdersAscendingOrDescendingAndIgnoresNameCase) {
    Table events(db, QStringLiteral("Veranstaltung"));
    events.setIndexName(QStringLiteral("datumdesc"));
    events.open();
    EXPECT_EQ(column(events, QStringLiteral("Bezeichnung")), QStringList({"Neu", "Mitte", "Alt"}));
    // Switching the index on an open table reorders it at once, with no second open().
    events.setIndexName(QStringLiteral("BEZEICHNUNG"));
    EXPECT_EQ(column(events, QStringLiteral("Bezeichnung")), QStringList({"Alt", "Mitte", "Neu"}));
    EXPECT_THROW(events.setIndexName(QStringLiteral("NOPE")), SqlError);
}

// With no index set, the cursor opens on the row with id 1, so the values are those of Mitte.
TEST_F(TableTest, ReadsValuesTypedByColumn) {
    Table events(db, QStringLiteral("Veranstaltung"));
    events.open();
    EXPECT_EQ(events.value(QStringLiteral("Datum")).toDate(), QDate(2024, 5, 1));
    EXPECT_EQ(events.value(QStringLiteral("id")).typeId(), QMetaType::Int);
    // The fixture never sets Locked, and a NULL must stay distinguishable from false.
    EXPECT_TRUE(events.value(QStringLiteral("Locked")).isNull());
    EXPECT_THROW(events.value(QStringLiteral("Unbekannt")), SqlError);
}

TEST_F(TableTest, FilterKeepsOnlyRowsWithTheNumber) {
    // VERANSTALTUNGSORT orders the groups of an event by Sort, which is why A (Sort 0) comes
    // before B (Sort 1) although B was inserted first.
    Table groups(db, QStringLiteral("Gruppe"));
    groups.setIndexName(QStringLiteral("VERANSTALTUNGSORT"));
    groups.open();
    groups.setFilter(QStringLiteral("Veranstaltung_id=1"));
    EXPECT_EQ(column(groups, QStringLiteral("Bezeichnung")), QStringList({"A", "B"}));
    // An empty filter lifts the restriction, bringing back all three groups.
    groups.setFilter(QString());
    EXPECT_EQ(groups.recordCount(), 3);
    // Several "column=number" terms joined by "or" keep the rows of any of them.
    groups.setFilter(QStringLiteral("id=1 or id=3"));
    EXPECT_EQ(groups.recordCount(), 2);
    groups.setFilter(QString());
    // Nothing else is a filter; anything else could change the statement.
    for (const char* bad :
         {"Veranstaltung_id=1 or 1=1", "id=1 and id=2", "id=1 or", "id=1; drop table Gruppe"})
        EXPECT_THROW(groups.setFilter(QLatin1String(bad)), SqlError) << bad;
    // A refused filter leaves the table as it was: still unfiltered, with its three rows.
    EXPECT_EQ(groups.recordCount(), 3);
}

// The detail's rows depend on the master's current row, so each move of `events` must reload
// `groups` without any call on `groups` itself.
TEST_F(TableTest, DetailFollowsMasterAndNewRowTakesItsKey) {
    Table events(db, QStringLiteral("Veranstaltung"));
    events.setIndexName(QStringLiteral("DATUMDESC"));
    Table groups(db, QStringLiteral("Gruppe"));
    groups.setIndexName(QStringLiteral("VERANSTALTUNGSORT"));
    // Pairs the master's `id` with the detail's `Veranstaltung_id`. The link is set before either
    // table is open, and the detail may be opened first.
    groups.setMasterLink(&events, QStringLiteral("id"), QStringLiteral("Veranstaltung_id"));
    groups.open();
    EXPECT_EQ(groups.recordCount(), 0);  // master not open yet
    events.open();                       // "Neu", id 3
    EXPECT_EQ(column(groups, QStringLiteral("Bezeichnung")), QStringList({"C"}));
    events.next();  // "Mitte", id 1
    EXPECT_EQ(column(groups, QStringLiteral("Bezeichnung")), QStringList({"A", "B"}));

    groups.insert();
    // The key is filled in by insert() itself, from the master's current row, before the test sets
    // any field.
    EXPECT_EQ(groups.value(QStringLiteral("Veranstaltung_id")).toInt(), 1);
    groups.setValue(QStringLiteral("Bezeichnung"), QStringLiteral("D"));
    groups.setValue(QStringLiteral("Sort"), 2);
    groups.post();
    // After post() the cursor stands on the new row, not on the one that was current before
    // insert().
    EXPECT_EQ(groups.value(QStringLiteral("Bezeichnung")).toString(), QStringLiteral("D"));
    // The fixture made groups 1 to 3, so the new one gets id 4. Its Sort of 2 places it after A
    // (0) and B (1).
    EXPECT_EQ(groups.lastAutoInc(), 4);
    EXPECT_EQ(column(groups, QStringLiteral("Bezeichnung")), QStringList({"A", "B", "D"}));
}

// Without the last argument, locate compares case exactly. With it, case is ignored even for Ü,
// which SQLite's built-in case folding would leave alone because it covers ASCII only.
TEST_F(TableTest, LocateWithAndWithoutCase) {
    Table persons(db, QStringLiteral("Person"));
    persons.open();
    EXPECT_FALSE(persons.locate({"Nachname"}, {QStringLiteral("MÜLLER")}));
    // A search that fails leaves the cursor where it was.
    EXPECT_EQ(persons.recNo(), 0);
    // Starting from the last row shows that locate searches the whole table and not just onward
    // from the cursor: the match is row 0.
    persons.last();
    EXPECT_TRUE(
        persons.locate({"Nachname", "Vorname"}, {QStringLiteral("MÜLLER"), QStringLiteral("sepp")}, true));
    EXPECT_EQ(persons.value(QStringLiteral("id")).toInt(), 1);
    EXPECT_TRUE(persons.locate({"Nachname"}, {QStringLiteral("Huber")}));
    EXPECT_EQ(persons.recNo(), 1);
    // All the given values have to match in one row: Huber and Sepp both exist, but in different
    // rows.
    EXPECT_FALSE(persons.locate({"Nachname", "Vorname"}, {QStringLiteral("Huber"), QStringLiteral("Sepp")}));
    EXPECT_TRUE(persons.locate({"YktAdrId"}, {QVariant()}));  // NULL finds NULL
}

// One cursor goes through the whole editing cycle, so each step starts from the row and state the
// previous one left. Under NACHNAME it begins as Huber (row 0), Müller (row 1).
TEST_F(TableTest, EditPostCancelDeleteRefresh) {
    Table persons(db, QStringLiteral("Person"));
    persons.setIndexName(QStringLiteral("NACHNAME"));
    persons.open();
    EXPECT_EQ(column(persons, QStringLiteral("Nachname")), QStringList({"Huber", "Müller"}));

    persons.first();
    persons.edit();
    persons.setValue(QStringLiteral("Vorname"), QStringLiteral("Veronika"));
    persons.cancel();
    EXPECT_EQ(persons.value(QStringLiteral("Vorname")).toString(), QStringLiteral("Vroni"));

    // Changing the order column moves the row; the cursor stays on it.
    persons.edit();
    persons.setValue(QStringLiteral("Nachname"), QStringLiteral("Zeller"));
    persons.post();
    // Huber was row 0; as Zeller it sorts behind Müller and becomes row 1. The unchanged first
    // name in the next check proves that it is the same person.
    EXPECT_EQ(persons.recNo(), 1);
    EXPECT_EQ(persons.value(QStringLiteral("Vorname")).toString(), QStringLiteral("Vroni"));

    persons.insert();
    persons.setValue(QStringLiteral("Nachname"), QStringLiteral("Aigner"));
    persons.cancel();
    EXPECT_EQ(persons.recordCount(), 2);
    // Cancelling an insert drops the new row and goes back to the row that was current before it.
    EXPECT_EQ(persons.recNo(), 1);

    persons.remove();
    EXPECT_EQ(column(persons, QStringLiteral("Nachname")), QStringList({"Müller"}));
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from Person")).toInt(), 1);

    exec(QStringLiteral("insert into Person (Nachname) values ('Bauer')"));
    // The cursor works on the rows it has loaded, so an insert made elsewhere stays unseen until
    // refresh().
    EXPECT_EQ(persons.recordCount(), 1);
    persons.refresh();
    EXPECT_EQ(column(persons, QStringLiteral("Nachname")), QStringList({"Bauer", "Müller"}));

    EXPECT_THROW(persons.setValue(QStringLiteral("Nachname"), QStringLiteral("x")), SqlError);  // not editing
}

// next() has to post the open edit before it moves; otherwise the change would be lost silently.
// The raw query checks the file, not the cursor's copy.
TEST_F(TableTest, MovingAwayPostsPendingChanges) {
    Table persons(db, QStringLiteral("Person"));
    persons.open();
    persons.edit();
    persons.setValue(QStringLiteral("Vorname"), QStringLiteral("Josef"));
    persons.next();
    EXPECT_EQ(scalar(QStringLiteral("select Vorname from Person where id=1")).toString(),
              QStringLiteral("Josef"));
}

// Covers both text rules in a single post: three blanks are stored as NULL, and 40 letters plus
// two blanks are cut to the field's 30.
TEST_F(TableTest, TextIsNullWhenEmptyAndCutToItsWidth) {
    Table persons(db, QStringLiteral("Person"));
    persons.open();
    EXPECT_EQ(persons.fieldSize(QStringLiteral("Nachname")), 30);
    persons.edit();
    persons.setValue(QStringLiteral("Vorname"), QStringLiteral("   "));
    persons.setValue(QStringLiteral("Nachname"), QString(40, 'x') + QStringLiteral("  "));
    persons.post();
    EXPECT_TRUE(scalar(QStringLiteral("select Vorname from Person where id=1")).isNull());
    EXPECT_EQ(scalar(QStringLiteral("select Nachname from Person where id=1")).toString(), QString(30, 'x'));
}

TEST_F(TableTest, BlobStreamWritesAndReadsBytes) {
    Table clubs(db, QStringLiteral("Verein"));
    clubs.open();
    // The length is passed explicitly because the data contains a zero byte; without it QByteArray
    // would stop there and the test would miss bytes lost behind it.
    const QByteArray bytes("\x89PNG\0\1\2", 7);
    clubs.edit();
    {
        // The inner block ends the stream before post() is called.
        auto out = clubs.blobStream(QStringLiteral("Logo"), QIODevice::WriteOnly);
        out->write(bytes);
    }
    clubs.post();
    // Reloads the row, so the bytes read below come from the database and not from the edit.
    clubs.refresh();
    auto in = clubs.blobStream(QStringLiteral("Logo"), QIODevice::ReadOnly);
    EXPECT_EQ(in->readAll(), bytes);
}

TEST_F(TableTest, CalculatedAndLookupFields) {
    Table clubs(db, QStringLiteral("Verein"));
    // The callback gets the current row and falls back to the place when the club has no name. The
    // width of 10 cuts the result too: "Trachtenverein Miesbach" becomes "Trachtenve", while
    // "Schliersee" just fits.
    clubs.addCalculatedField(QStringLiteral("Name"), 10, [](const CursorRow& row) {
        const QVariant name = row.value(QStringLiteral("Bezeichnung"));
        return name.isNull() ? row.value(QStringLiteral("Ort")) : name;
    });
    Table persons(db, QStringLiteral("Person"));
    // For each person, Verein_id is looked up in the `id` of `clubs`, and that club's Bezeichnung
    // is the value. Huber's club 2 has no name, hence the empty second entry below.
    persons.addLookupField(QStringLiteral("Verein"), 50, QStringLiteral("Verein_id"), &clubs,
                           QStringLiteral("id"), QStringLiteral("Bezeichnung"));
    clubs.open();
    persons.open();
    EXPECT_EQ(column(clubs, QStringLiteral("Name")), QStringList({"Trachtenve", "Schliersee"}));
    EXPECT_EQ(column(persons, QStringLiteral("Verein")), QStringList({"Trachtenverein Miesbach", ""}));
    clubs.last();
    persons.first();
    EXPECT_EQ(clubs.recNo(), 1);  // a lookup does not move its source
}

TEST_F(TableTest, HooksRunBeforePostAndAfterScroll) {
    Table groups(db, QStringLiteral("Gruppe"));
    int scrolls = 0;
    groups.afterScroll = [&](Cursor&) { ++scrolls; };
    groups.beforePost = [](Table& t) { t.setValue(QStringLiteral("Sort"), 42); };
    groups.open();
    // Opening already counts as one scroll, since it puts the cursor on its first row; the two
    // next() calls make it three.
    EXPECT_EQ(scrolls, 1);
    groups.next();
    groups.next();
    EXPECT_EQ(scrolls, 3);
    groups.insert();
    // beforePost runs while the row is still being edited, so the hook can set a field and have it
    // saved with this same post().
    groups.post();
    EXPECT_EQ(scalar(QStringLiteral("select Sort from Gruppe where id=4")).toInt(), 42);

    groups.beforePost = [](Table&) { throw SqlError(QStringLiteral("nein")); };
    groups.edit();
    groups.setValue(QStringLiteral("Bezeichnung"), QStringLiteral("X"));
    EXPECT_THROW(groups.post(), SqlError);
    // When the hook throws, nothing is written and the row stays in Edit, so the user can correct
    // it. A write that the database refuses ends in Browse instead.
    EXPECT_EQ(groups.state(), Cursor::State::Edit);
}

// Fixed fields are compared with the real columns when the table opens. That is why a second Table
// is needed after the column is dropped.
TEST_F(TableTest, FixedFieldsMustExist) {
    Table events(db, QStringLiteral("Veranstaltung"));
    events.setFixedFields({"id", "Grundbeitrag1"});
    EXPECT_NO_THROW(events.open());
    exec(QStringLiteral("alter table Veranstaltung drop column Grundbeitrag1"));
    Table old(db, QStringLiteral("Veranstaltung"));
    old.setFixedFields({"id", "Grundbeitrag1"});
    EXPECT_THROW(old.open(), SqlError);
    // A failed open() must leave the table closed, not half open.
    EXPECT_FALSE(old.isOpen());
    Table missing(db, QStringLiteral("Gibtsnicht"));
    EXPECT_THROW(missing.open(), SqlError);
}

// Cursor and model must agree in both directions: moving one moves the other.
TEST_F(TableTest, ModelFollowsCursorAndBack) {
    Table persons(db, QStringLiteral("Person"));
    persons.open();
    CursorModel model(&persons);
    // An empty heading falls back to the field's name, as the second column shows.
    model.setColumns({"Nachname", "Vorname"}, {"Name", ""});
    EXPECT_EQ(model.rowCount(), 2);
    EXPECT_EQ(model.headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("Name"));
    EXPECT_EQ(model.headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("Vorname"));
    EXPECT_EQ(model.data(model.index(1, 0), Qt::DisplayRole).toString(), QStringLiteral("Huber"));

    QSignalSpy moved(&model, &CursorModel::currentRowChanged);
    persons.next();
    ASSERT_EQ(moved.count(), 1);
    // takeFirst() also empties the spy, and its argument is the new row number.
    EXPECT_EQ(moved.takeFirst().at(0).toInt(), 1);
    model.setCurrentRow(0);
    EXPECT_EQ(persons.recNo(), 0);

    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
    exec(QStringLiteral("insert into Person (Nachname) values ('Bauer')"));
    persons.refresh();
    // A refresh may change the number of rows, so the model announces one full reset. The raw
    // insert alone tells it nothing.
    EXPECT_EQ(reset.count(), 1);
    EXPECT_EQ(model.rowCount(), 3);
}

// When the database refuses a write, the edit is dropped and the stored values come back, so the
// same refused change is not tried again on the next move.
TEST_F(TableTest, RefusedPostReturnsToTheStoredValuesAndSaysSoInGerman) {
    Table events(db, QStringLiteral("Veranstaltung"));
    events.open();
    // Another program holds the write lock; this connection does not wait for it.
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(db.path()).constData(), &other), SQLITE_OK);
    // "begin immediate" takes the write lock right away while others can still read; a plain
    // "begin" would take no lock until its first statement.
    ASSERT_EQ(sqlite3_exec(other, "begin immediate", nullptr, nullptr, nullptr), SQLITE_OK);
    // With no timeout the write fails at once instead of making the test wait.
    sqlite3_busy_timeout(db.handle(), 0);

    events.edit();
    events.setValue(QStringLiteral("Locked"), true);
    try {
        events.post();
        FAIL();
    } catch (const SqlError& e) {
        EXPECT_TRUE(e.text().startsWith(
            QStringLiteral("Die Datenbank ist gerade von einem anderen Programm gesperrt. "
                           "Bitte später noch einmal versuchen.")));
        EXPECT_TRUE(e.text().contains(QDir::toNativeSeparators(db.path()))) << e.text().toStdString();
    }
    EXPECT_EQ(events.state(), Cursor::State::Browse);
    EXPECT_TRUE(events.value(QStringLiteral("Locked")).isNull());

    // Deleting under the lock changes nothing either.
    EXPECT_THROW(events.remove(), SqlError);
    EXPECT_EQ(events.recordCount(), 3);

    // The lock has to go before next(): if an edit were still pending, it could now be written,
    // and the count below would reveal it.
    sqlite3_exec(other, "rollback", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    events.next();  // moving on writes nothing that was refused
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from Veranstaltung where Locked is not null")).toInt(),
              0);
}

// To SQL, an update or delete that matches no row is a success, so Table has to notice the missing
// row itself and report it.
TEST_F(TableTest, RowDeletedMeanwhileIsAnErrorAndTheCursorGoesOn) {
    Table groups(db, QStringLiteral("Gruppe"));
    groups.open();
    // Without an index the rows follow their ids: B, A, C. Row 1 is therefore A.
    groups.moveTo(1);  // A
    exec(QStringLiteral("delete from Gruppe where Bezeichnung='A'"));
    const QString vanished = QStringLiteral("Der Datensatz wurde inzwischen gelöscht");
    groups.edit();
    groups.setValue(QStringLiteral("Bezeichnung"), QStringLiteral("A2"));
    try {
        groups.post();
        FAIL();
    } catch (const SqlError& e) {
        EXPECT_TRUE(e.text().startsWith(vanished)) << e.text().toStdString();
    }
    EXPECT_EQ(groups.state(), Cursor::State::Browse);
    // The failed post has also removed the vanished row from the cursor's own list.
    EXPECT_EQ(column(groups, QStringLiteral("Bezeichnung")), QStringList({"B", "C"}));

    groups.first();
    exec(QStringLiteral("delete from Gruppe where Bezeichnung='B'"));
    try {
        groups.remove();
        FAIL();
    } catch (const SqlError& e) {
        EXPECT_TRUE(e.text().startsWith(vanished)) << e.text().toStdString();
    }
    EXPECT_EQ(column(groups, QStringLiteral("Bezeichnung")), QStringList({"C"}));
    groups.edit();  // still usable
    groups.setValue(QStringLiteral("Bezeichnung"), QStringLiteral("C2"));
    groups.post();
    EXPECT_EQ(scalar(QStringLiteral("select Bezeichnung from Gruppe")).toString(), QStringLiteral("C2"));
}

TEST_F(TableTest, DeletingAMiddleRowMovesToTheNextOne) {
    Table events(db, QStringLiteral("Veranstaltung"));
    events.setIndexName(QStringLiteral("DATUM"));
    events.open();
    events.moveTo(1);  // Mitte, between Alt and Neu
    events.remove();
    EXPECT_EQ(events.value(QStringLiteral("Bezeichnung")).toString(), QStringLiteral("Neu"));
    // Neu moves up into the deleted row's place, so the row number stays 1 while the row behind it
    // changes.
    EXPECT_EQ(events.recNo(), 1);
}

// Each case puts one value into the first row of its table and expects either the converted value
// or a refusal by setValue(), before anything is posted.
TEST_F(TableTest, ValuesAreCheckedAndStoredByTheirColumnsType) {
    Table groups(db, QStringLiteral("Gruppe"));
    Table events(db, QStringLiteral("Veranstaltung"));
    groups.open();
    events.open();
    // Numbers may use a decimal comma or point and have blanks around them, but no thousands
    // separator. Whole-number columns take 2.0 but not "2,5". A date with a time keeps only its
    // date.
    const struct {
        Table* table;
        const char* field;
        QVariant value;
        QVariant stored;  // invalid: refused
    } cases[] = {
        {&groups, "Gebuehr", QStringLiteral("12,50"), 12.5},
        {&groups, "Gebuehr", QStringLiteral(" 7.25 "), 7.25},
        {&groups, "Gebuehr", 3, 3.0},
        {&groups, "Gebuehr", QStringLiteral("zwölf"), QVariant()},
        {&groups, "Gebuehr", QStringLiteral("1.234,50"), QVariant()},
        {&groups, "Durchgaenge", QStringLiteral("2"), 2},
        {&groups, "Durchgaenge", QStringLiteral("2,5"), QVariant()},
        {&groups, "Durchgaenge", 2.0, 2},
        {&events, "Datum", QDate(2026, 7, 4), QDate(2026, 7, 4)},
        {&events, "Datum", QStringLiteral("04.07.2026"), QDate(2026, 7, 4)},
        {&events, "Datum", QDateTime(QDate(2026, 7, 4), QTime(18, 30)), QDate(2026, 7, 4)},
        {&events, "Datum", QStringLiteral("Sommer"), QVariant()},
        {&events, "Locked", true, true},
        {&events, "Locked", false, false},
        {&events, "Locked", QStringLiteral("ja"), QVariant()},
    };
    for (const auto& c : cases) {
        const QString field = QString::fromLatin1(c.field);
        SCOPED_TRACE(field.toStdString() + " = " + c.value.toString().toStdString());
        Table& table = *c.table;
        // first() would post an edit that was still open, so every case has to end with post() or
        // cancel().
        table.first();
        table.edit();
        if (!c.stored.isValid()) {
            try {
                table.setValue(field, c.value);
                ADD_FAILURE() << "accepted";
            } catch (const SqlError& e) {
                // The message must name the field, so that the user knows which input was meant.
                EXPECT_TRUE(e.text().contains(QStringLiteral("„%1“").arg(field))) << e.text().toStdString();
            }
            // A refused value does not end the edit, so it is cancelled here.
            table.cancel();
            continue;
        }
        table.setValue(field, c.value);
        table.post();
        // Read back from the file, through a fresh cursor.
        Table fresh(db, table.tableName());
        fresh.open();
        EXPECT_EQ(fresh.value(field), c.stored);
        // Comparing QVariants converts between number types, so 3 would equal 3.0; the type needs
        // a check of its own.
        EXPECT_EQ(fresh.value(field).typeId(), c.stored.typeId());
    }
    // Text in a numeric field would read as 0 but sum as a number: it never gets there.
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from Gruppe where typeof(Gebuehr)='text'")).toInt(), 0);
    // False was the last value accepted for Locked; the refused "ja" after it must not have
    // replaced it.
    EXPECT_EQ(scalar(QStringLiteral("select Locked from Veranstaltung where id=%1")
                         .arg(events.value(QStringLiteral("id")).toInt()))
                  .toInt(),
              0);
}

// The width of 30 counts code points, but a cut never splits a visible character. 29 letters plus
// an emoji fit, although they take 31 UTF-16 units. 29 letters plus "e" and a combining accent
// make 31 code points, so the "e" goes together with its accent.
TEST_F(TableTest, TextIsCutToItsColumnByWholeCharacters) {
    Table persons(db, QStringLiteral("Person"));
    persons.open();
    const QString family = QStringLiteral("👨‍👩‍👧");  // one character of several code points
    const struct {
        QString value;
        QString stored;
    } cases[] = {
        {QString(29, 'a') + QStringLiteral("😀x"), QString(29, 'a') + QStringLiteral("😀")},
        {QString(30, 'a') + QStringLiteral("😀"), QString(30, 'a')},
        {QString(28, 'a') + QStringLiteral("e\u0301z"), QString(28, 'a') + QStringLiteral("e\u0301")},
        {QString(29, 'a') + QStringLiteral("e\u0301"), QString(29, 'a')},
        {QString(28, 'a') + family, QString(28, 'a')},
        {QStringLiteral("Huber   "), QStringLiteral("Huber")},
    };
    for (const auto& c : cases) {
        persons.edit();
        persons.setValue(QStringLiteral("Nachname"), c.value);
        persons.post();
        EXPECT_EQ(scalar(QStringLiteral("select Nachname from Person where id=%1")
                             .arg(persons.value(QStringLiteral("id")).toInt()))
                      .toString(),
                  c.stored);
    }
    persons.edit();
    // Infinity is a valid double, yet it is refused like unreadable text.
    EXPECT_THROW(persons.setValue(QStringLiteral("Jahrgang"), std::numeric_limits<double>::infinity()),
                 SqlError);
    persons.cancel();
}

// Umlauts sort with their base letter and case is ignored. Plain byte order would give Adler, Neu,
// Zeller, huber, Ähm, Öttl.
TEST_F(TableTest, TextIndexesOrderInGermanOrder) {
    exec(QStringLiteral(
        "delete from Person;"
        "insert into Person (Nachname) values ('Zeller'); insert into Person (Nachname) values ('huber');"
        "insert into Person (Nachname) values ('Öttl'); insert into Person (Nachname) values ('Adler');"
        "insert into Person (Nachname) values ('Ähm'); insert into Person (Nachname) values ('Neu');"));
    Table persons(db, QStringLiteral("Person"));
    persons.setIndexName(QStringLiteral("NACHNAME"));
    persons.open();
    EXPECT_EQ(column(persons, QStringLiteral("Nachname")).join(", "),
              QStringLiteral("Adler, Ähm, huber, Neu, Öttl, Zeller"));
    // The stored schema names no collation: a plain sqlite3 shell reads the file.
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from sqlite_master where sql like '%german%'")).toInt(),
              0);
}
