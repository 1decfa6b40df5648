/*
 * Checks that fieldsOfQuery gives a query's result columns in select order, with aliases applied
 * and table prefixes dropped, without being given a value for its parameter.
 */
#include "SqlFixture.h"
#include "data/QueryFields.h"
#include "platform/sql/SqlError.h"

namespace {

class QueryFieldsTest : public SqlTest {};

TEST_F(QueryFieldsTest, FieldsAreNamedWithoutRunningTheQuery) {
    const QString sql = QStringLiteral(
        "select g.Bezeichnung, count(t.id) as Anzahl, g.id from Gruppe g left join Teilnehmer t on "
        "t.Gruppe_id=g.id where g.Veranstaltung_id=:Veranstaltung_id group by g.id");
    EXPECT_EQ(fieldsOfQuery(db, sql), QStringList({"Bezeichnung", "Anzahl", "id"}));
    // A column unknown to the schema raises SqlError.
    EXPECT_THROW(fieldsOfQuery(db, QStringLiteral("select Fehlt from Gruppe")), SqlError);
}

}  // namespace
