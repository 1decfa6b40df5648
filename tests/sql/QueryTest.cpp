/*
 * Drives a query from its text to its rows: setSql() takes the statement, setParam() the values,
 * and then open() reads rows while execSql() runs one or more statements as a unit. The fixture's
 * exec() and scalar() work beside the query, to put rows in place first and to check afterwards
 * what was really stored. Paged queries hold only the rows read so far and fetch more on demand,
 * and a CursorModel laid over such a query shares its rows. Faults arrive as SqlError with a
 * German text.
 */
#include "SqlFixture.h"
#include "platform/sql/CursorModel.h"
#include "platform/sql/Query.h"
#include "platform/sql/SqlError.h"

#include <gtest/gtest.h>
#include <QSignalSpy>
#include <limits>

using QueryTest = SqlTest;

TEST_F(QueryTest, SelectsWithNamedParametersAndTypedColumns) {
    exec(QStringLiteral(
        "insert into Veranstaltung (Bezeichnung, Datum, Locked) values ('Gau', '2024-05-01', 1);"
        "insert into Veranstaltung (Bezeichnung, Datum, Locked) values ('Kreis', '2024-06-01', 0);"));
    Query q(db);
    q.setSql(QStringLiteral(
        "select Bezeichnung as Titel, Datum, Locked from Veranstaltung where Locked=:L order by 1"));
    q.setParam(QStringLiteral("L"), false);
    q.open();
    ASSERT_EQ(q.recordCount(), 1);
    // An alias in the statement becomes the field's name, and value() looks it up under that name.
    EXPECT_EQ(q.fieldNames(), QStringList({"Titel", "Datum", "Locked"}));
    EXPECT_EQ(q.value(QStringLiteral("Titel")).toString(), QStringLiteral("Kreis"));
    EXPECT_EQ(q.value(QStringLiteral("Datum")).toDate(), QDate(2024, 6, 1));
    // Locked was written as 1 and 0 but reads back as a boolean, going by the column's declared
    // type.
    EXPECT_EQ(q.value(QStringLiteral("Locked")).typeId(), QMetaType::Bool);

    // A typed text is a bound value, never part of the statement.
    q.setSql(QStringLiteral("select count(*) as n from Veranstaltung where Bezeichnung=:B"));
    // Pasted into the statement, this text would make the condition true for both rows and give 2.
    // As a bound value it is compared as a whole and matches none.
    q.setParam(QStringLiteral("B"), QStringLiteral("x' or '1'='1"));
    q.open();
    EXPECT_EQ(q.value(QStringLiteral("n")).toInt(), 0);
}

TEST_F(QueryTest, ExecutesSeveralStatementsAsOneUnit) {
    Query q(db);
    // The second statement copies the row the first one has just inserted, which gets id 1 in the
    // empty table. It puts 2 in the fifth column, Veranstaltung_id, so the copy can be told from
    // its source.
    q.setSql(
        QStringLiteral("insert into Gruppe values (NULL,'A','P','J',1,NULL,0,1,1,5.5);\n"
                       "insert into Gruppe select NULL,Bezeichnung,Plattler,Jahrgang,2,Notiz,Sort,Geschlecht,"
                       "Durchgaenge,Gebuehr from Gruppe where id=1;"));
    q.execSql();
    EXPECT_EQ(q.lastAutoInc(), 2);
    EXPECT_EQ(scalar(QStringLiteral("select Veranstaltung_id from Gruppe where id=2")).toInt(), 2);

    // The delete succeeds before the select fails on the unknown table. Both rows are still there
    // afterwards, so the delete was undone with the rest.
    q.setSql(QStringLiteral("delete from Gruppe;\nselect * from Gibtsnicht;"));
    EXPECT_THROW(q.execSql(), SqlError);
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from Gruppe")).toInt(), 2);
}

TEST_F(QueryTest, EngineFaultsAreSaidInGerman) {
    const struct {
        const char* sql;
        const char* message;
    } cases[] = {
        {"selec 1", "Die SQL-Anweisung ist fehlerhaft (bei „selec“)."},
        {"select Gibtsnicht from Person", "Die Spalte „Gibtsnicht“ gibt es nicht."},
        {"select * from Gibtsnicht", "Die Tabelle „Gibtsnicht“ gibt es nicht."},
        {"alter table Person add column Vorname integer", "Die Spalte „Vorname“ gibt es bereits."},
    };
    for (const auto& c : cases) {
        Query q(db);
        q.setSql(QString::fromUtf8(c.sql));
        try {
            // Even the alter statement goes through open(), and each fault must be raised here and
            // leave the query closed.
            q.open();
            ADD_FAILURE() << c.sql;
        } catch (const SqlError& e) {
            EXPECT_EQ(e.text(), QString::fromUtf8(c.message));
        }
        EXPECT_FALSE(q.isOpen());
    }
}

TEST_F(QueryTest, ParametersBelongToTheirText) {
    exec(QStringLiteral("insert into Person (Nachname) values ('Huber');"));
    Query q(db);
    q.setSql(QStringLiteral("select count(*) from Person where Nachname=:Name"));
    q.setParam(QStringLiteral("Name"), QStringLiteral("Huber"));
    q.open();
    EXPECT_EQ(q.valueAt(0, 0).toInt(), 1);
    // The same text keeps its values; another text starts without them.
    q.setSql(QStringLiteral("select count(*) from Person where Nachname=:Name"));
    q.open();
    EXPECT_EQ(q.valueAt(0, 0).toInt(), 1);
    // The parameter has the same name, but the text differs, so the value set before is gone. The
    // query then refuses to open instead of treating the missing value as null.
    q.setSql(QStringLiteral("select count(*) from Person where Nachname=:Name or Vorname=:Name"));
    try {
        q.open();
        FAIL();
    } catch (const SqlError& e) {
        EXPECT_EQ(e.text(), QStringLiteral("Der Parameter „:Name“ wurde nicht gesetzt."));
    }
    q.setSql(QStringLiteral("delete from Person where Nachname=:Name"));
    EXPECT_THROW(q.execSql(), SqlError);
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from Person")).toInt(), 1);
}

TEST_F(QueryTest, TextParametersOfWritingStatementsFollowTheColumnRules) {
    Query q(db);
    // Person.Nachname is Char(30): 29 letters and an emoji fill it; one more letter is cut off whole.
    const QString name = QString(29, 'x') + QStringLiteral("😀") + QStringLiteral("y");
    q.setSql(QStringLiteral("insert into Person (Nachname, Vorname) values (:N, :V)"));
    q.setParam(QStringLiteral("N"), name);
    q.setParam(QStringLiteral("V"), QStringLiteral("   "));
    q.execSql();
    // In a QString the emoji takes two units, so the kept text is 31 units long but 30 characters.
    // The column's limit counts characters; cutting at 30 units would split the emoji in half.
    EXPECT_EQ(scalar(QStringLiteral("select Nachname from Person")).toString(),
              QString(29, 'x') + QStringLiteral("😀"));
    // A text of nothing but blanks is stored as null, as is the null text bound in the update
    // below.
    EXPECT_TRUE(scalar(QStringLiteral("select Vorname from Person")).isNull());
    // The parameters now stand in the other order, so each has to be matched to the column it is
    // assigned to. The 40 letters for Vorname are cut to 30.
    q.setSql(QStringLiteral("update Person set Vorname=:V, Nachname=:N where id=1"));
    q.setParam(QStringLiteral("V"), QString(40, 'v'));
    q.setParam(QStringLiteral("N"), QString());
    q.execSql();
    EXPECT_EQ(scalar(QStringLiteral("select Vorname from Person")).toString(), QString(30, 'v'));
    EXPECT_TRUE(scalar(QStringLiteral("select Nachname from Person")).isNull());
    // A number that is no finite number never reaches the table.
    q.setSql(QStringLiteral("insert into Wertung (Wertung) values (:W)"));
    q.setParam(QStringLiteral("W"), std::numeric_limits<double>::infinity());
    EXPECT_THROW(q.execSql(), SqlError);
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from Wertung")).toInt(), 0);
}

TEST_F(QueryTest, LastAutoIncIsTheScriptsOwn) {
    Query insert(db);
    insert.execSql(QStringLiteral(
        "insert into Person (Nachname) values ('A'); insert into Person (Nachname) values ('B');"));
    EXPECT_EQ(insert.lastAutoInc(), 2);
    Query update(db);
    update.execSql(QStringLiteral("update Person set Vorname='x'"));
    // The connection's last inserted id is still 2, but this query inserted nothing itself and so
    // reports 0. The first query keeps its own 2.
    EXPECT_EQ(update.lastAutoInc(), 0);
    EXPECT_EQ(insert.lastAutoInc(), 2);
}

TEST_F(QueryTest, RefreshStaysOnTheCurrentRow) {
    exec(QStringLiteral(
        "insert into Person (Nachname) values ('A'); insert into Person (Nachname) values ('B');"
        "insert into Person (Nachname) values ('C');"));
    Query q(db);
    q.setSql(QStringLiteral("select Nachname from Person order by 1"));
    q.open();
    q.next();
    // Changes the row behind the query's back. "BB" still sorts between A and C, so after the
    // refresh the row keeps position 1, counted from 0.
    exec(QStringLiteral("update Person set Nachname='BB' where Nachname='B'"));
    q.refresh();
    EXPECT_EQ(q.recNo(), 1);
    EXPECT_EQ(q.value(QStringLiteral("Nachname")).toString(), QStringLiteral("BB"));
}

TEST_F(QueryTest, NamesSortInGermanOrder) {
    for (const char* name : {"Zeller", "huber", "Öttl", "Adler", "Ähm", "Neu", "Strauß", "Strauss", "Straub"})
        exec(QStringLiteral("insert into Person (Nachname) values ('%1');").arg(QString::fromUtf8(name)));
    Query q(db);
    // The inner select settles the order before group_concat joins the names. Case is ignored,
    // umlauts sort with their base letter, and ß counts as ss, so Strauß stands next to Strauss
    // and after Straub.
    q.setSql(
        QStringLiteral("select group_concat(Nachname, ', ') from (select Nachname from Person order by "
                       "Nachname collate german)"));
    q.open();
    EXPECT_EQ(q.valueAt(0, 0).toString(),
              QStringLiteral("Adler, Ähm, huber, Neu, Öttl, Straub, Strauss, Strauß, Zeller"));
}

TEST_F(QueryTest, PagedQueryReadsOnWhereverItIsAskedForMore) {
    // Equal names across the page ends: the id keeps them in one order from page to page.
    for (const char* name : {"Huber", "Huber", "Huber", "Adler", "Zeller", "Huber", "Maier"})
        exec(QStringLiteral("insert into Person (Nachname) values ('%1');").arg(QString::fromUtf8(name)));
    Query q(db);
    q.setPageSize(2);
    q.setSql(QStringLiteral("select id, Nachname from Person order by Nachname, id"));
    q.open();
    EXPECT_EQ(q.recordCount(), 2);
    EXPECT_TRUE(q.canFetchMore());

    CursorModel model(&q);
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    ASSERT_TRUE(model.canFetchMore({}));
    model.fetchMore({});
    EXPECT_EQ(model.rowCount(), 4);
    // One signal covers the whole page. Its arguments 1 and 2 are the first and last new row: 2
    // and 3, after the two rows already there.
    ASSERT_EQ(inserted.size(), 1);
    EXPECT_EQ(inserted[0][1].toInt(), 2);
    EXPECT_EQ(inserted[0][2].toInt(), 3);

    // Row 3 is the last one read, so next() has to fetch before it can move on. It reads more than
    // one further page: 4 + 2 would be 6 rows, but all 7 are there afterwards.
    q.moveTo(3);
    q.next();  // past the last row read
    EXPECT_EQ(q.recNo(), 4);
    EXPECT_EQ(q.recordCount(), 7);
    EXPECT_FALSE(q.canFetchMore());
    EXPECT_FALSE(model.canFetchMore({}));
    EXPECT_EQ(model.rowCount(), 7);

    QStringList rows;
    for (int row = 0; row < q.recordCount(); ++row)
        rows << q.valueAt(row, QStringLiteral("Nachname")).toString() + q.valueAt(row, 0).toString();
    // The pages ended in the middle of the four Hubers, yet each id appears once and in ascending
    // order.
    EXPECT_EQ(rows.join(','), QStringLiteral("Adler4,Huber1,Huber2,Huber3,Huber6,Maier7,Zeller5"));

    q.moveTo(5);
    q.refresh();  // starts with one page again and reads on to the row it was on
    EXPECT_EQ(q.recNo(), 5);
    EXPECT_EQ(q.value(QStringLiteral("Nachname")).toString(), QStringLiteral("Maier"));
    q.close();
    EXPECT_FALSE(q.canFetchMore());
}

TEST_F(QueryTest, PagedQueryOverManyRowsEndsWithEveryRowOnce) {
    exec(
        QStringLiteral("with recursive n(i) as (select 1 union all select i + 1 from n where i < 40000) "
                       "insert into Person (Nachname) select 'P' || i from n"));
    Query q(db);
    q.setPageSize(500);
    q.setSql(QStringLiteral("select id from Person order by id desc"));
    q.open();
    int fetches = 0;
    // 40000 rows in pages of 500 make 80 pages, the first of which open() has read. The limit of
    // 100 leaves room for the remaining 79 and keeps a query that never finishes from looping
    // forever.
    while (q.canFetchMore() && fetches < 100) {
        q.fetchMore();
        ++fetches;
    }
    ASSERT_EQ(q.recordCount(), 40000);
    // Ids run downwards, so row 0 holds 40000 and row 39999 holds 1. A row lost or read twice at a
    // page end would shift all the values after it.
    for (int row = 0; row < q.recordCount(); ++row)
        ASSERT_EQ(q.valueAt(row, 0).toInt(), 40000 - row) << "row " << row;
}
