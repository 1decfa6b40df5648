// The cursor layer's contract, held against both engines: the database file and the server.

#include "PgCluster.h"
#include "ProgramFolderFixture.h"
#include "platform/sql/Database.h"
#include "platform/sql/Engine.h"
#include "platform/sql/ScriptRunner.h"
#include "platform/sql/SqlDialect.h"
#include "platform/sql/SqlError.h"
#include "platform/sql/Statement.h"
#include "platform/sql/Table.h"

#include <gtest/gtest.h>
#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QTcpServer>
#include <QTemporaryDir>
#include <algorithm>

namespace {

// Selects the engine a test body runs against. SetUp turns it into an open database, so the bodies
// can use the same SQL for both kinds.
enum class Kind { File, Server };

// Gives each test a new, empty Probe table whose columns cover text, floating point, boolean,
// date, timestamp, binary and a unique integer. Googletest builds a new fixture object per test,
// so no rows carry over from one test to the next.
class EngineTest : public ::testing::TestWithParam<Kind> {
  protected:
    void SetUp() override {
        if (GetParam() == Kind::File) {
            db.create(dir.filePath(QStringLiteral("engine.add")));
            db.exec(
                QStringLiteral("create table Probe (id integer primary key autoincrement, Name char(20), "
                               "Wert double, Aktiv logical, Tag date, Zeit timestamp, Bild blob, "
                               "Anzahl integer unique)"));
        } else {
            db.connectServer(PgCluster::shared().createDatabase());
            // The same columns in the server's own type names: serial for the counted key, boolean
            // for logical, bytea for blob. Names and order must stay in step with the file's
            // table, as the tests share their statements. Anzahl must be unique in both, because
            // the duplicate tests rely on it.
            db.exec(
                QStringLiteral("create table Probe (id serial primary key, Name varchar(20), "
                               "Wert double precision, Aktiv boolean, Tag date, Zeit timestamp, "
                               "Bild bytea, Anzahl integer unique)"));
        }
    }

    // Counts through a fresh Statement, so it sees what is stored now. The result of step() needs
    // no check: count(*) without grouping gives exactly one row, even for an empty table.
    int count() {
        Statement rows(db, QStringLiteral("select count(*) from Probe"));
        rows.step();
        return rows.value(0).toInt();
    }

    // Declared before db, so it is destroyed after it: the database object is gone before the
    // directory with its file is removed.
    QTemporaryDir dir;
    Database db;
};

TEST_P(EngineTest, ValuesComeBackInTheProgramsTypes) {
    const QDateTime time(QDate(2026, 5, 9), QTime(14, 3, 7, 250));
    // The length is given because the bytes contain a zero. Without it the array would end after
    // "PNG", and the test would not show that binary data survives a zero byte.
    const QByteArray picture("\x89PNG\0\x01\xff", 7);
    Statement insert(db, QStringLiteral("insert into Probe (Name, Wert, Aktiv, Tag, Zeit, Bild, Anzahl) "
                                        "values (?, ?, ?, ?, ?, ?, ?)"));
    const QVariantList values{
        QStringLiteral("Küßwetter Öttl"), 26.6, true, QDate(2026, 5, 9), time, picture, 3};
    // Parameters count from 1 but list entries and result columns from 0, hence i + 1 here and
    // plain i when reading.
    for (int i = 0; i < values.size(); ++i) insert.bind(i + 1, values[i]);
    insert.exec();

    Statement read(db, QStringLiteral("select Name, Wert, Aktiv, Tag, Zeit, Bild, Anzahl, id from Probe"));
    ASSERT_TRUE(read.step());
    for (int i = 0; i < values.size(); ++i) {
        // The type is checked apart from the value, because QVariant compares numbers of different
        // types by value: a 3 read as a 64-bit integer would still equal the int 3 that was bound.
        EXPECT_EQ(read.value(i).typeId(), values[i].typeId()) << "column " << i;
        EXPECT_EQ(read.value(i), values[i]) << "column " << i;
    }
    // The server's table was declared with boolean and varchar(20), yet the same LOGICAL and
    // CHAR(20) are expected from both. Callers can therefore go by one set of type names.
    EXPECT_EQ(read.columnDeclType(2), QStringLiteral("LOGICAL"));
    EXPECT_EQ(read.columnDeclType(0), QStringLiteral("CHAR(20)"));
    // Lowered before comparing, since the server folds unquoted names to lower case while the file
    // keeps "Anzahl" as written.
    EXPECT_EQ(read.columnName(6).toLower(), QStringLiteral("anzahl"));
    EXPECT_EQ(read.value(7).toLongLong(), db.lastInsertId());
    EXPECT_FALSE(read.step());
}

// Covers three ways for a column to stay empty: Name is bound to an invalid QVariant, Wert has a
// parameter that is never bound, and Aktiv is not named in the insert at all.
TEST_P(EngineTest, NullsAndAnUnboundParameterStayEmpty) {
    Statement insert(db, QStringLiteral("insert into Probe (Name, Wert) values (?1, ?2)"));
    insert.bind(1, QVariant());
    insert.exec();
    Statement read(db, QStringLiteral("select Name, Wert, Aktiv from Probe"));
    ASSERT_TRUE(read.step());
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(read.value(i).isNull()) << "column " << i;
}

TEST_P(EngineTest, NamedParametersKeepOneValueWhereverTheyStand) {
    Statement insert(db, QStringLiteral("insert into Probe (Name, Anzahl, Wert) values (:name, :n, :n * 2)"));
    // Names come without the colon, in order of first appearance, and once each: :n stands twice
    // in the text but takes a single entry. Binding 4 to it therefore stores Anzahl 4 and Wert 4 *
    // 2 = 8.
    EXPECT_EQ(insert.parameterNames(), (QStringList{QStringLiteral("name"), QStringLiteral("n")}));
    insert.bind(QStringLiteral("name"), QStringLiteral("Rößle"));
    insert.bind(QStringLiteral("n"), 4);
    insert.exec();
    EXPECT_EQ(db.changes(), 1);
    EXPECT_THROW(insert.bind(QStringLiteral("fehlt"), 1), SqlError);

    Statement read(db, QStringLiteral("select Wert from Probe where Name = ?1 and Anzahl = ?2"));
    read.bind(1, QStringLiteral("Rößle"));
    read.bind(2, 4);
    ASSERT_TRUE(read.step());
    EXPECT_DOUBLE_EQ(read.value(0).toDouble(), 8.0);
    // reset() makes the prepared statement ready to run again. With 5 in place of 4 the condition
    // matches no row, so a result left over from the first run would show up here.
    read.reset();
    read.bind(1, QStringLiteral("Rößle"));
    read.bind(2, 5);
    EXPECT_FALSE(read.step());
}

TEST_P(EngineTest, AUnitOfWorkIsKeptWholeOrNotAtAll) {
    {
        // The unit goes out of scope without commit(), and its destructor takes the insert back.
        Transaction unit(db);
        db.exec(QStringLiteral("insert into Probe (Anzahl) values (1)"));
    }
    EXPECT_EQ(count(), 0) << "a unit left without commit is rolled back";
    {
        // The outer unit stores 1 and 3. The inner one stores 2, fails on a second 1 and ends
        // without commit, which takes back the 2 alone. Two rows remain after the outer commit.
        Transaction unit(db);
        db.exec(QStringLiteral("insert into Probe (Anzahl) values (1)"));
        {
            // The inner unit fails on the duplicate; only its own part goes.
            Transaction inner(db);
            db.exec(QStringLiteral("insert into Probe (Anzahl) values (2)"));
            EXPECT_THROW(db.exec(QStringLiteral("insert into Probe (Anzahl) values (1)")), SqlError);
        }
        // This works on the server only because the inner unit has been rolled back by now: after
        // a failed statement the server refuses further ones in the transaction until a rollback,
        // here of the inner part.
        db.exec(QStringLiteral("insert into Probe (Anzahl) values (3)"));
        unit.commit();
    }
    EXPECT_FALSE(db.engine().inTransaction());
    EXPECT_EQ(count(), 2);
}

TEST_P(EngineTest, ABrokenRuleIsRefusedInGerman) {
    db.exec(QStringLiteral("insert into Probe (Anzahl) values (7)"));
    try {
        db.exec(QStringLiteral("insert into Probe (Anzahl) values (7)"));
        FAIL() << "a duplicate was stored";
    } catch (const SqlError& e) {
        // Only the beginning of the message is compared, so the rest may differ between the
        // engines.
        EXPECT_TRUE(e.text().startsWith(QStringLiteral("Die Änderung verletzt eine Regel der Datenbank")))
            << e.text().toStdString();
    }
    // Nothing is executed here, so a syntax error has to surface while the Statement is being
    // constructed.
    EXPECT_THROW(Statement(db, QStringLiteral("selec 1")), SqlError);
    // Infinity is turned away at bind(), before the statement could run. The count below confirms
    // that the first insert is the only one that took effect.
    EXPECT_THROW(Statement(db, QStringLiteral("insert into Probe (Wert) values (?)")).bind(1, qInf()),
                 SqlError);
    EXPECT_EQ(count(), 1);
}

TEST_P(EngineTest, TheFunctionsTheProgramUsesGiveTheSameOnBothEngines) {
    // The server needs these preparation statements before the expressions below can run there;
    // the file engine is used as it stands.
    if (GetParam() == Kind::Server)
        for (const QString& statement : SqlDialect::serverPreparation()) db.exec(statement);
    db.exec(
        QStringLiteral("insert into Probe (Name, Wert, Aktiv, Anzahl) values ('a', 26.55, true, 1), "
                       "(null, -1.25, false, 2), ('b', 26.45, true, 3)"));
    // Each expression must give the same text on both engines. Halves round away from zero: -1.25
    // gives -1.3, where rounding to even would give -1.2. group_concat skips the null Name, and
    // total over no rows gives 0 instead of null. Comparing Aktiv with 1 or 0 must work although
    // the server's column is a real boolean. The inner order by fixes the sequence for
    // group_concat, and the server's syntax may ask for the alias x after it.
    const struct {
        const char* expression;
        const char* expected;
    } cases[] = {
        {"(select printf('%.1f', Wert) from Probe where Anzahl=1)", "26.6"},
        {"(select printf('%.1f', Wert) from Probe where Anzahl=2)", "-1.3"},
        {"(select printf('%.1f', Wert) from Probe where Anzahl=3)", "26.5"},
        {"(select round(Wert, 1) from Probe where Anzahl=1)", "26.6"},
        {"(select group_concat(Name, ' / ') from (select Name from Probe order by Anzahl) x)", "a / b"},
        {"(select total(Wert) from Probe where Anzahl > 5)", "0"},
        {"(select count(*) from Probe where Aktiv=1)", "2"},
        {"(select count(*) from Probe where Aktiv<>1)", "1"},
        {"(select count(*) from Probe where Aktiv=0)", "1"},
        {"(select Name || '-' || Anzahl from Probe where Anzahl=3)", "b-3"},
        {"(select coalesce(Name, 'ohne') from Probe where Anzahl=2)", "ohne"},
    };
    for (const auto& c : cases) {
        Statement statement(db, QStringLiteral("select ") + QString::fromUtf8(c.expression));
        ASSERT_TRUE(statement.step()) << c.expression;
        EXPECT_EQ(statement.value(0).toString(), QString::fromUtf8(c.expected)) << c.expression;
    }
}

// Runs each TEST_P once per kind. The lambda puts File or Server into the test's name in place of
// an index, so a failure tells which engine broke.
INSTANTIATE_TEST_SUITE_P(BothEngines, EngineTest, ::testing::Values(Kind::File, Kind::Server),
                         [](const auto& info) { return info.param == Kind::File ? "File" : "Server"; });

TEST(ServerConnectionTest, AnUnreachableServerIsNamedWithItsDatabase) {
    Database db;
    try {
        // A host that begins with a slash is taken as a directory holding the server's socket. It
        // does not exist, so the attempt fails at once and without any network.
        db.connectServer(QStringLiteral("host=/nonexistent/kw dbname=kranzlwett user=kw"));
        FAIL() << "connected to nothing";
    } catch (const SqlError& e) {
        EXPECT_TRUE(e.text().contains(QStringLiteral("„/nonexistent/kw“"))) << e.text().toStdString();
        EXPECT_TRUE(e.text().contains(QStringLiteral("Datenbank „kranzlwett“"))) << e.text().toStdString();
    }
    EXPECT_FALSE(db.isOpen());
}

TEST(ServerConnectionTest, AServerThatNeverAnswersIsGivenUpAfterTheTimeout) {
    // Takes connections and never says a word.
    QTcpServer silent;
    // No port is given, so the system picks a free one. The system also completes incoming
    // connections for a listening socket by itself, so the client gets connected and then waits
    // for an answer that never comes.
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
    Database db;
    try {
        // The 2 in connect_timeout comes back in the expected message as "2 Sekunden". The catch
        // below takes ServerUnreachable only, so a different error type would fail the test.
        db.connectServer(QStringLiteral("host=127.0.0.1 port=%1 dbname=kranzlwett user=kw connect_timeout=2")
                             .arg(silent.serverPort()));
        FAIL() << "connected to nothing";
    } catch (const ServerUnreachable& e) {
        EXPECT_TRUE(e.text().contains(QStringLiteral("„127.0.0.1“, Datenbank „kranzlwett“")))
            << e.text().toStdString();
        EXPECT_TRUE(e.text().endsWith(QStringLiteral("keine Antwort innerhalb von 2 Sekunden")))
            << e.text().toStdString();
    }
}

TEST(ServerConnectionTest, AServerThatRestartedIsReportedNotHidden) {
    Database db;
    db.connectServer(PgCluster::shared().createDatabase());
    // Created before the restart, so the later insert would be valid on a live connection and can
    // fail only because the connection was lost.
    db.exec(QStringLiteral("create table Probe (id serial primary key)"));
    PgCluster::shared().restart();
    try {
        // The insert must throw and not be repeated quietly over a new connection, since the
        // caller has to learn that the connection broke.
        db.exec(QStringLiteral("insert into Probe default values"));
        FAIL() << "a statement on a lost connection counted as done";
    } catch (const SqlError& e) {
        EXPECT_TRUE(
            e.text().startsWith(QStringLiteral("Die Verbindung zum Datenbankserver ist unterbrochen")))
            << e.text().toStdString();
    }
}

// Reads the shipped script as UTF-8. Both engines are built from this one text, which is what
// makes their schemas comparable.
QString creationScript() {
    QFile script(shippedCreationScript());
    script.open(QIODevice::ReadOnly);
    return QString::fromUtf8(script.readAll());
}

// A server database with the program's tables, made from the shipped script.
void createServerSchema(Database& db) {
    db.connectServer(PgCluster::shared().createDatabase());
    for (const QString& statement : SqlDialect::serverPreparation()) db.exec(statement);
    ScriptRunner::run(db, creationScript());
}

TEST(ServerSchemaTest, TheShippedScriptMakesTheSameTablesOnTheServer) {
    QTemporaryDir dir;
    Database file;
    file.create(dir.filePath(QStringLiteral("schema.add")));
    ScriptRunner::run(file, creationScript());
    Database server;
    createServerSchema(server);

    QStringList tables = file.engine().tables();
    // Drops the file engine's internal tables, such as the one that keeps the autoincrement
    // counters; the server has no counterpart to them.
    tables.removeIf([](const QString& name) { return name.startsWith(QLatin1String("sqlite_")); });
    tables.sort();
    QStringList onServer = server.engine().tables();
    onServer.sort();
    // Table names must agree in their spelling too, whereas column names are compared in lower
    // case below. A mismatch ends the test here, as the loop looks up each name on both sides.
    ASSERT_EQ(onServer, tables);
    for (const QString& table : tables) {
        auto expected = file.engine().columns(table);
        const auto actual = server.engine().columns(table);
        // A table without its own key gets one at the end on the server, as the file's row number.
        if (std::none_of(expected.begin(), expected.end(), [](const Engine::Column& c) {
                return c.name.compare(QLatin1String("id"), Qt::CaseInsensitive) == 0;
            }))
            expected << Engine::Column{QStringLiteral("id"), QStringLiteral("INTEGER")};
        // Ends the test on a different column count, so that the index loop below cannot run past
        // the shorter list.
        ASSERT_EQ(actual.size(), expected.size()) << table.toStdString();
        for (int i = 0; i < expected.size(); ++i) {
            EXPECT_EQ(actual[i].name, expected[i].name.toLower()) << table.toStdString();
            EXPECT_EQ(actual[i].declType, expected[i].declType)
                << table.toStdString() << "." << expected[i].name.toStdString();
        }
    }
}

TEST(ServerSchemaTest, ATableOnTheServerWritesReadsAndOrdersAsOnTheFile) {
    Database db;
    createServerSchema(db);
    Table persons(db, QStringLiteral("Person"));
    persons.setIndexName(QStringLiteral("NACHNAME"));
    persons.open();
    // The names separate German order from byte order, which would give Oberhuber, Zeller, abel,
    // Öttl. In German order case does not count and Ö sorts with O, so Öttl follows Oberhuber and
    // precedes Zeller.
    for (const char* name : {"Zeller", "Öttl", "abel", "Oberhuber"}) {
        persons.insert();
        persons.setValue(QStringLiteral("Nachname"), QString::fromUtf8(name));
        persons.setValue(QStringLiteral("Jahrgang"), 2010);
        persons.post();
    }
    QStringList order;
    for (persons.first(); !persons.eof(); persons.next())
        order << persons.value(QStringLiteral("Nachname")).toString();
    EXPECT_EQ(order, (QStringList{QStringLiteral("abel"), QStringLiteral("Oberhuber"), QStringLiteral("Öttl"),
                                  QStringLiteral("Zeller")}));

    // The final true makes the search ignore case: ZELLER finds the row stored as Zeller.
    ASSERT_TRUE(persons.locate({QStringLiteral("Nachname")}, {QStringLiteral("ZELLER")}, true));
    persons.edit();
    persons.setValue(QStringLiteral("Jahrgang"), 2011);
    persons.post();
    // Removes the row just posted, so the cursor must still stand on Zeller after post(). The sum
    // proves it: 3 * 2010 = 6030, whereas removing another row would leave the 2011 in and give
    // 6031.
    persons.remove();
    Statement check(db, QStringLiteral("select count(*), sum(Jahrgang) from Person"));
    ASSERT_TRUE(check.step());
    EXPECT_EQ(check.value(0).toInt(), 3);
    EXPECT_EQ(check.value(1).toInt(), 3 * 2010);
}

// Two seats, each its own connection, with a cursor on the same person.
class TwoSeatsTableTest : public ::testing::Test {
  protected:
    // The order matters: the schema and the one person must exist before the two cursors open, so
    // that both start on the same stored row. Vorname is left empty for the test that fills it
    // later.
    void SetUp() override {
        const QString connection = PgCluster::shared().createDatabase();
        first.connectServer(connection);
        for (const QString& statement : SqlDialect::serverPreparation()) first.exec(statement);
        ScriptRunner::run(first, creationScript());
        second.connectServer(connection);
        first.exec(QStringLiteral("insert into Person (Nachname, Jahrgang) values ('Huber', 2010)"));
        for (Table* persons : {&mine, &theirs}) persons->open();
    }

    // Asks the database directly instead of either cursor, to show what was really stored. The
    // column name goes into the text because a name cannot be bound as a parameter. Without a row
    // the result is an invalid QVariant.
    QVariant stored(const QString& column) {
        Statement read(first, QStringLiteral("select %1 from Person").arg(column));
        return read.step() ? read.value(0) : QVariant();
    }

    void change(Table& persons, const QString& column, const QVariant& value) {
        persons.edit();
        persons.setValue(column, value);
        persons.post();
    }

    Database first;
    Database second;
    // The tables use the connections above, so they are declared after them and destroyed before
    // them.
    Table mine{first, QStringLiteral("Person")};
    Table theirs{second, QStringLiteral("Person")};
};

TEST_F(TwoSeatsTableTest, TheSecondToChangeAColumnIsToldAndSeesTheOtherSeatsValue) {
    const QString nachname = QStringLiteral("Nachname");
    // Both cursors have read the row before either writes.
    ASSERT_EQ(mine.value(nachname).toString(), QStringLiteral("Huber"));
    ASSERT_EQ(theirs.value(nachname).toString(), QStringLiteral("Huber"));
    change(theirs, nachname, QStringLiteral("Maier"));

    mine.edit();
    mine.setValue(nachname, QStringLiteral("Moser"));
    try {
        // The cursor still holds "Huber" as the value it read, but the database now has "Maier".
        // post() has to notice that difference and refuse, or the other seat's change would be
        // lost.
        mine.post();
        FAIL() << "the other seat's change was overwritten";
    } catch (const SqlError& e) {
        EXPECT_EQ(e.text(),
                  QStringLiteral("Der Datensatz wurde inzwischen an einem anderen Arbeitsplatz geändert."));
    }
    // A refused post ends the edit, drops "Moser" and shows the stored "Maier", so the next edit
    // starts from the current value.
    EXPECT_EQ(mine.state(), Cursor::State::Browse);
    EXPECT_EQ(mine.value(nachname).toString(), QStringLiteral("Maier"));
    EXPECT_EQ(stored(nachname).toString(), QStringLiteral("Maier"));

    // Having seen it, the seat may change it.
    change(mine, nachname, QStringLiteral("Moser"));
    EXPECT_EQ(stored(nachname).toString(), QStringLiteral("Moser"));
}

// The first cursor still holds the old Nachname while it changes other columns. Posting must
// compare and write just the changed ones; writing the whole row back would restore "Huber".
TEST_F(TwoSeatsTableTest, ChangesOfOtherColumnsAreKeptBeside) {
    change(theirs, QStringLiteral("Nachname"), QStringLiteral("Maier"));
    // An empty column stays comparable: nobody filled it meanwhile.
    change(mine, QStringLiteral("Vorname"), QStringLiteral("Sepp"));
    change(mine, QStringLiteral("Jahrgang"), 2011);
    EXPECT_EQ(stored(QStringLiteral("Nachname")).toString(), QStringLiteral("Maier"));
    EXPECT_EQ(stored(QStringLiteral("Vorname")).toString(), QStringLiteral("Sepp"));
    EXPECT_EQ(stored(QStringLiteral("Jahrgang")).toInt(), 2011);
}

TEST_F(TwoSeatsTableTest, ARowDeletedOnAnotherSeatIsSaidSo) {
    // Makes sure this cursor stands on the row before the other seat deletes it.
    ASSERT_FALSE(mine.isEmpty());
    theirs.remove();
    mine.edit();
    mine.setValue(QStringLiteral("Jahrgang"), 2012);
    try {
        mine.post();
        FAIL() << "a deleted row counted as stored";
    } catch (const SqlError& e) {
        EXPECT_TRUE(e.text().startsWith(QStringLiteral("Der Datensatz wurde inzwischen gelöscht")))
            << e.text().toStdString();
    }
    // After the failed post the vanished row is gone from this cursor as well.
    EXPECT_TRUE(mine.isEmpty());
}

TEST(SqlDialectTest, ParametersBecomeTheServersNumbers) {
    struct Case {
        const char* program;
        const char* server;
        QStringList names;
    };
    // A bare ? takes the number after the highest used so far, so "?3, ?" becomes $3 and $4. The
    // names list has one entry per number up to the highest, empty where the parameter has no
    // name, hence four entries there. A repeated name reuses its number. Quoted text, comments, $$
    // bodies and the :: cast stay untouched, and a doubled quote does not end a text.
    const Case cases[] = {
        {"select ? , ?", "select $1 , $2", {"", ""}},
        {"where a=?2 and b=?1", "where a=$2 and b=$1", {"", ""}},
        {"values (:a, :b, :a)", "values ($1, $2, $1)", {"a", "b"}},
        {"select ?3, ?", "select $3, $4", {"", "", "", ""}},
        {"select ':x', \"?\" -- ?\n, x::text /* :y */", "select ':x', \"?\" -- ?\n, x::text /* :y */", {}},
        {"select 'it''s ?', ?", "select 'it''s ?', $1", {""}},
        {"as $$ select ?1 $$ where x=?", "as $$ select ?1 $$ where x=$1", {""}},
    };
    for (const Case& c : cases) {
        const auto out = SqlDialect::forServer(QString::fromUtf8(c.program));
        EXPECT_EQ(out.text, QString::fromUtf8(c.server)) << c.program;
        EXPECT_EQ(out.parameters, c.names) << c.program;
    }
}

}  // namespace
