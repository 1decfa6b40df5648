#include "SqlFixture.h"
#include "platform/sql/Query.h"
#include "platform/sql/SqlError.h"

#include <gtest/gtest.h>

using QueryTest = SqlTest;

TEST_F(QueryTest, SelectsWithNamedParametersAndTypedColumns) {
    exec(QStringLiteral("insert into Veranstaltung (Bezeichnung, Datum, Locked) values ('Gau', '2024-05-01', 1);"
                        "insert into Veranstaltung (Bezeichnung, Datum, Locked) values ('Kreis', '2024-06-01', 0);"));
    Query q(db);
    q.setSql(QStringLiteral("select Bezeichnung as Titel, Datum, Locked from Veranstaltung where Locked=:L order by 1"));
    q.setParam(QStringLiteral("L"), false);
    q.open();
    ASSERT_EQ(q.recordCount(), 1);
    EXPECT_EQ(q.fieldNames(), QStringList({"Titel", "Datum", "Locked"}));
    EXPECT_EQ(q.value(QStringLiteral("Titel")).toString(), QStringLiteral("Kreis"));
    EXPECT_EQ(q.value(QStringLiteral("Datum")).toDate(), QDate(2024, 6, 1));
    EXPECT_EQ(q.value(QStringLiteral("Locked")).typeId(), QMetaType::Bool);

    // A typed text is a bound value, never part of the statement.
    q.setSql(QStringLiteral("select count(*) as n from Veranstaltung where Bezeichnung=:B"));
    q.setParam(QStringLiteral("B"), QStringLiteral("x' or '1'='1"));
    q.open();
    EXPECT_EQ(q.value(QStringLiteral("n")).toInt(), 0);
}

TEST_F(QueryTest, ExecutesSeveralStatementsAsOneUnit) {
    Query q(db);
    q.setSql(QStringLiteral("insert into Gruppe values (NULL,'A','P','J',1,NULL,0,1,1,5.5);\n"
                            "insert into Gruppe select NULL,Bezeichnung,Plattler,Jahrgang,2,Notiz,Sort,Geschlecht,"
                            "Durchgaenge,Gebuehr from Gruppe where id=1;"));
    q.execSql();
    EXPECT_EQ(q.lastAutoInc(), 2);
    EXPECT_EQ(scalar(QStringLiteral("select Veranstaltung_id from Gruppe where id=2")).toInt(), 2);

    q.setSql(QStringLiteral("delete from Gruppe;\nselect * from Gibtsnicht;"));
    EXPECT_THROW(q.execSql(), SqlError);
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from Gruppe")).toInt(), 2);
}

TEST_F(QueryTest, SyntaxErrorCarriesTheEngineText) {
    Query q(db);
    q.setSql(QStringLiteral("selec 1"));
    try {
        q.open();
        FAIL();
    } catch (const SqlError& e) {
        EXPECT_TRUE(e.text().contains(QStringLiteral("syntax error"))) << e.text().toStdString();
    }
    EXPECT_FALSE(q.isOpen());
}
