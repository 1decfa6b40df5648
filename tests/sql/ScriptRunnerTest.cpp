/*
 * Follows a script on its way into the database: it is cut into statements, each statement is
 * translated from the scripts' own SQL dialect into that of the file engine, and the whole is run
 * as one unit. Cutting and translating work on text alone and are tested without a database, while
 * the run tests use the fixture's. What cannot be cut or translated raises an error, and a script
 * that fails midway leaves nothing behind.
 */
#include "SqlFixture.h"
#include "platform/sql/ScriptRunner.h"
#include "platform/sql/SqlError.h"

#include <gtest/gtest.h>

TEST(ScriptRunnerSplit, SplitsAtSemicolonsOutsideQuotesAndComments) {
    // Semicolons stand inside both kinds of quotes and all three kinds of comments, where they
    // must not split. Comments are dropped from the result, the empty statements in ";  ;" vanish,
    // and the last statement counts without a closing semicolon.
    const QString script = QStringLiteral(
        "// a comment; not a statement\n"
        "insert into T values ('a;b');\n"
        "/* block; comment */ update T set x=\"q;\";\n"
        "-- another; comment\n"
        ";  ;\n"
        "select 1");
    const QStringList statements = ScriptRunner::split(script);
    ASSERT_EQ(statements.size(), 3);
    EXPECT_EQ(statements[0], QStringLiteral("insert into T values ('a;b')"));
    EXPECT_EQ(statements[1], QStringLiteral("update T set x=\"q;\""));
    EXPECT_EQ(statements[2], QStringLiteral("select 1"));
}

TEST(ScriptRunnerTranslate, EngineFormsBecomeSqlite) {
    // Index names get the table's name in front and are put in upper case, so "Wertung" in the
    // create and the drop statement both lead to Teilnehmer_WERTUNG. Among the numeric options of
    // sp_CreateIndex90, 2051 yields a unique index, 10 a descending one and 2 a plain one. Double
    // loses its size, IN DATABASE is dropped, a table property call becomes empty text, and
    // ordinary SQL passes unchanged.
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"CREATE TABLE T ( \n id AutoInc,\n Name Char( 30 ),\n d Date, ok Logical, n Memo, x Double( 0 ), "
         "y Double, b Blob, t TimeStamp, i Integer) IN DATABASE",
         "CREATE TABLE \"T\" (\"id\" INTEGER PRIMARY KEY AUTOINCREMENT, \"Name\" CHAR(30), \"d\" DATE, "
         "\"ok\" LOGICAL, "
         "\"n\" TEXT, \"x\" DOUBLE, \"y\" DOUBLE, \"b\" BLOB, \"t\" TIMESTAMP, \"i\" INTEGER)"},
        {"CREATE TABLE tmp (a Integer,\nb Integer)", "CREATE TABLE \"tmp\" (\"a\" INTEGER, \"b\" INTEGER)"},
        {"alter table Veranstaltung add column Untertitel char(50)",
         "ALTER TABLE \"Veranstaltung\" ADD COLUMN \"Untertitel\" CHAR(50)"},
        {"alter table Veranstaltung add column MarkMax double default 10",
         "ALTER TABLE \"Veranstaltung\" ADD COLUMN \"MarkMax\" DOUBLE DEFAULT 10"},
        {"CREATE TABLE T (a Double default -0.5, b Char( 5 ) default 1)",
         "CREATE TABLE \"T\" (\"a\" DOUBLE DEFAULT -0.5, \"b\" CHAR(5) DEFAULT 1)"},
        {"EXECUTE PROCEDURE sp_CreateIndex90('Person','Person.adi','ID','id','',2051,512,'')",
         "CREATE UNIQUE INDEX \"Person_ID\" ON \"Person\" (\"id\")"},
        {"EXECUTE PROCEDURE "
         "sp_CreateIndex90('Gruppe','Gruppe.adi','VERANSTALTUNGSORT','Veranstaltung_id;Sort','',2,512,'')",
         "CREATE INDEX \"Gruppe_VERANSTALTUNGSORT\" ON \"Gruppe\" (\"Veranstaltung_id\", \"Sort\")"},
        {"EXECUTE PROCEDURE "
         "sp_CreateIndex90('Veranstaltung','Veranstaltung.adi','DATUMDESC','Datum','',10,512,'')",
         "CREATE INDEX \"Veranstaltung_DATUMDESC\" ON \"Veranstaltung\" (\"Datum\" DESC)"},
        {"EXECUTE PROCEDURE sp_ModifyTableProperty( 'tmpMedallienspiegel','Table_Auto_Create', 'False', "
         "'APPEND_FAIL', 'tmpMedallienspiegelfail')",
         ""},
        // The engine orders an index as a whole: one DESC makes it descending.
        {"Create Index Wertung on Teilnehmer (Wertung,WertungAlle,Rittern DESC)",
         "CREATE INDEX \"Teilnehmer_WERTUNG\" ON \"Teilnehmer\" (\"Wertung\" DESC, \"WertungAlle\" DESC, "
         "\"Rittern\" DESC)"},
        {"Drop Index Teilnehmer.Wertung", "DROP INDEX \"Teilnehmer_WERTUNG\""},
        {"select * from Person where Nachname='x'", "select * from Person where Nachname='x'"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ScriptRunner::translate(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;
}

TEST(ScriptRunnerTranslate, RefusesWhatItCannotMap) {
    // An unknown column type is refused rather than passed on, since the file engine itself would
    // accept nearly any type name.
    EXPECT_THROW(ScriptRunner::translate(QStringLiteral("CREATE TABLE T (a Money)")), SqlError);
    EXPECT_THROW(ScriptRunner::translate(QStringLiteral("EXECUTE PROCEDURE sp_Unknown(1)")), SqlError);
    // A procedure that is otherwise supported is refused too when it carries an argument with no
    // translation, here 'a>1'.
    EXPECT_THROW(ScriptRunner::translate(QStringLiteral(
                     "EXECUTE PROCEDURE sp_CreateIndex90('T','T.adi','A','a','a>1',2,512,'')")),
                 SqlError);
}

using ScriptRunnerRun = SqlTest;

TEST_F(ScriptRunnerRun, AppliesAScriptWholeOrNotAtAll) {
    // The first insert is valid and runs before the second fails on the missing table. The count
    // of 0 shows that it was taken back.
    EXPECT_THROW(ScriptRunner::run(db, QStringLiteral("insert into Person (Nachname) values ('A');\n"
                                                      "insert into NoSuchTable values (1);")),
                 SqlError);
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from Person")).toInt(), 0);

    // The values are given once for the whole script, so a statement that does not use :name, like
    // the first, must run all the same.
    ScriptRunner::run(db,
                      QStringLiteral("insert into Person (Nachname) values ('A');\n"
                                     "insert into Person (Nachname) values (:name);"),
                      {{QStringLiteral("name"), QStringLiteral("B")}});
    EXPECT_EQ(scalar(QStringLiteral("select group_concat(Nachname) from Person")).toString(),
              QStringLiteral("A,B"));
}

TEST_F(ScriptRunnerRun, UniqueIndexesRejectDuplicates) {
    exec(QStringLiteral("create table U (k integer)"));
    // Both indexes cover the same column, but only K is unique, so it is K that rejects the second
    // 1. On table V the same name K becomes V_K and does not collide with U_K.
    ScriptRunner::run(db,
                      QStringLiteral("EXECUTE PROCEDURE sp_CreateIndex90('U','U.adi','K','k','',2051,512,'');"
                                     "EXECUTE PROCEDURE sp_CreateIndex90('U','U.adi','K2','k','',2,512,'');"
                                     "insert into U values (1);"));
    EXPECT_THROW(exec(QStringLiteral("insert into U values (1)")), SqlError);
    // Index names belong to their table: another table may use the same name.
    EXPECT_NO_THROW(ScriptRunner::run(db, QStringLiteral("create table V (k integer);"
                                                         "Create Index K on V (k);")));
}

TEST(ScriptRunnerSplit, KnowsTheLineOfEachStatementAndRefusesWhatIsNeverClosed) {
    const QList<ScriptRunner::Part> parts = ScriptRunner::parts(QStringLiteral(
        "// head\n\ncreate table A (x Integer);\n/* two\nlines */ insert into A\nvalues (1);"));
    ASSERT_EQ(parts.size(), 2);
    EXPECT_EQ(parts[0].line, 3);
    EXPECT_EQ(parts[1].line, 5);
    const struct {
        const char* script;
        int line;
    } broken[] = {{"select 1;\n/* never closed; select 2;", 2}, {"select 1;\n\nselect 'open;", 3}};
    for (const auto& b : broken) {
        try {
            ScriptRunner::parts(QString::fromUtf8(b.script));
            ADD_FAILURE() << b.script;
        } catch (const ScriptError& e) {
            EXPECT_EQ(e.line(), b.line);
        }
    }
}
