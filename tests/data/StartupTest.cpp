/*
 * Starts the data module on real files in a program folder and checks what the start makes of
 * them: a new database built from the script, an upgraded older one, or a refusal with an
 * SqlError. Many tests let a first start create the database, stop it, change the closed file
 * through a connection of their own and start again. The order matters, because the prepared state
 * has to be in the file before the next start reads it; helper connections therefore sit in
 * functions or blocks that end before that start.
 */
#include "ProgramFolderFixture.h"
#include "data/u_dm.h"
#include "platform/desktop/IniFile.h"
#include "platform/sql/Database.h"
#include "platform/sql/ScriptRunner.h"
#include "platform/sql/SqlError.h"
#include "platform/sql/Statement.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <QDir>
#include <QFile>
#include <QSignalSpy>

namespace {

QStringList columnsOf(Database& db, const QString& table) {
    QStringList names;
    Statement info(db, QStringLiteral("pragma table_info(\"%1\")").arg(table));
    while (info.step()) names << info.value(1).toString();
    return names;
}

// Reads just the first field of each row, so callers that need several values join them in the
// SQL. Without rows the list is empty, and value(0) on it is an empty string.
QStringList queryColumn(Database& db, const QString& sql) {
    QStringList values;
    Statement statement(db, sql);
    while (statement.step()) values << statement.value(0).toString();
    return values;
}

// Turns a database of the current schema into one of an older version: the columns and the table
// that the upgrade batches add are taken away again, and the old index on Teilnehmer is put back.
void makeOldSchema(const QString& path, bool keepSecondBatch) {
    Database db;
    db.open(path);
    // The order counts: SQLite refuses to drop a column that an index still uses, so index drops
    // stand before the column drops. The old index comes last in this list because it reuses the
    // name of the dropped one.
    QStringList sql = {
        "drop index Teilnehmer_WERTUNG",
        "drop table tmpMedallienspiegel",
        "alter table Teilnehmer drop column WertungAlle",
        "alter table Gruppe drop column Durchgaenge",
        "alter table Rittern drop column Durchgang",
        "alter table Veranstaltung drop column Locked",
        "alter table Veranstaltung drop column MarkMin",
        "alter table Veranstaltung drop column MarkMax",
        "create index Teilnehmer_WERTUNG on Teilnehmer (Wertung)",
    };
    // With keepSecondBatch set, these stay, which gives a database that has Untertitel but lacks
    // Rittern.Durchgang.
    if (!keepSecondBatch)
        sql << "drop index Teilnehmer_ABGESAGT"
            << "drop index Veranstaltung_Richter_NR"
            << "alter table Veranstaltung drop column Untertitel"
            << "alter table Veranstaltung drop column Grundbeitrag"
            << "alter table Gruppe drop column Gebuehr"
            << "alter table Veranstaltung_Richter drop column Nr"
            << "alter table Gruppe_Richter drop column Nr"
            << "alter table Teilnehmer drop column Abgesagt"
            << "alter table Teilnehmer drop column AnzeigeAlle";
    for (const QString& s : sql) db.exec(s);
    // Old data that an upgrade has to carry over; the tests look for these two rows afterwards.
    db.exec(QStringLiteral("insert into Person (Nachname, Vorname) values ('Alt', 'Bestand')"));
    db.exec(QStringLiteral("insert into Veranstaltung (Bezeichnung) values ('Altfest')"));
}

}  // namespace

class StartupTest : public ProgramFolderTest {
  protected:
    // The tests reopen, copy and damage the database, which takes a file on disk.
    StartupTest() { useDatabaseFile(); }
    // A database of the current schema at the standard place, made by a first start.
    QString createStandardDatabase() {
        startDataModule();
        stopDataModule();
        return path(QStringLiteral("Daten/Kranzlwett.add"));
    }
    // Backups stand beside the database under its name with .bak- and a suffix. Without the folder
    // the list is empty.
    QStringList backups() const {
        return QDir(path(QStringLiteral("Daten"))).entryList({QStringLiteral("Kranzlwett.add.bak-*")});
    }
};

TEST_F(StartupTest, FirstStartCreatesTheDatabaseWithEveryTableAndIndex) {
    Tdm& dm = startDataModule();
    EXPECT_TRUE(QFileInfo::exists(path(QStringLiteral("Daten/Kranzlwett.add"))));
    EXPECT_TRUE(backups().isEmpty());  // no upgrade ran
    // The start also enters the database in ads.ini, as its full path followed by ;D.
    EXPECT_EQ(IniFile(path(QStringLiteral("ads.ini")))
                  .readString(QStringLiteral("Databases"), QStringLiteral("Kranzlwett"), {}),
              path(QStringLiteral("Daten/Kranzlwett.add")) + QStringLiteral(";D"));

    // The order of the columns is part of the expectation, because rows are also inserted by
    // position, as the next test does.
    const struct {
        const char* table;
        const char* columns;
    } schema[] = {
        {"Veranstaltung",
         "id,Bezeichnung,Untertitel,Datum,AnzRichter,AnzRitter,Ort,Verein_id,Auswertung,ListenMitNamen,"
         "Notiz,Grundbeitrag,Grundbeitrag1,Locked,Bankverbindung,Zahlungstermin,MarkMin,MarkMax"},
        {"Gruppe",
         "id,Bezeichnung,Plattler,Jahrgang,Veranstaltung_id,Notiz,Sort,Geschlecht,Durchgaenge,Gebuehr"},
        {"Teilnehmer", "id,Person_id,Gruppe_id,Nr,Platz,Wertung,WertungAlle,AnzeigeAlle,Rittern,Abgesagt"},
        {"Person", "id,Nachname,Vorname,YktAdrId,Geschlecht,Jahrgang,Verein_id"},
        {"Verein", "id,Ort,Bezeichnung,Logo,Ansprechpartner,EMail"},
        {"Richter", "id,Nachname,Vorname,Verein_id,EMail"},
        {"Veranstaltung_Richter", "id,Veranstaltung_id,Richter_id,Nr"},
        {"Gruppe_Richter", "id,Gruppe_id,Richter_id,Nr"},
        {"Veranstaltung_Verein", "id,Veranstaltung_id,Verein_id"},
        {"Wertung", "id,Richter_id,Teilnehmer_id,Durchgang,Wertung,gewertet"},
        {"Teilnehmer_Rittern", "id,Teilnehmer_id,Platz,Wiederholung,Wertung,WertungAlle"},
        {"Rittern", "id,Teilnehmer_Rittern_id,Richter_id,Wertung,Durchgang,gewertet"},
        {"tmpMedallienspiegel", "Veranstaltung_id,Verein_id,Platz1,Platz2,Platz3,Anzahl,Punkte"},
        {"MailParams",
         "Host,From,FromName,Auth,Port,User,Password,Proxy,ProxyPort,Subject,Anrede,Signatur,Priority,"
         "UseTLS,TLSMethod,AuthType"},
        {"MailSent", "id,An,Betreff,Text,Datei,Gesendet"},
        {"MarkJournal",
         "id,Veranstaltung_id,Gruppe_id,Kind,Teilnehmer_id,Richter_id,Durchgang,Teilnehmer_Rittern_id,MarkId,"
         "OldValue,NewValue,ChangedAt,Computer,UserName,PlacesNoted,Seat"},
        {"ReplacedTieBreak", "Teilnehmer_Rittern_id,ReplacedAt"},
        {"GroupResultNote", "Gruppe_id,Note"},
        {"JudgeAnalysisRow",
         "Pos,Nr,Richter,Verein,Wertungen,Mittel,Abweichung,Gestrichen,Rang,EigenerVerein,AndereVereine"},
        {"JudgeAnalysisInfo", "Umfang,Grundlage,Erlaeuterung,Diagramm"},
        {"EntryLog",
         "id,Veranstaltung_id,Verein_id,Gruppe_id,Person_id,Nachname,Vorname,Jahrgang,Gruppe,Result,Note,"
         "FileName,Line,ReadAt"},
    };
    QStringList tables =
        queryColumn(dm.Db, QStringLiteral("select name from sqlite_master where type='table' and "
                                          "name not like 'sqlite%' order by name"));
    // This is the number of entries in schema, so a new table that nobody adds to the list above
    // fails here.
    EXPECT_EQ(tables.size(), 21);
    for (const auto& t : schema)
        EXPECT_EQ(columnsOf(dm.Db, t.table).join(','), QString::fromLatin1(t.columns)) << t.table;

    EXPECT_EQ(queryColumn(dm.Db, QStringLiteral("select name from sqlite_master where type='index' and "
                                                "tbl_name='Teilnehmer' order by name"))
                  .join(','),
              QStringLiteral("Teilnehmer_ABGESAGT,Teilnehmer_GRUPPE_ID,Teilnehmer_ID,Teilnehmer_NR,"
                             "Teilnehmer_PERSONEN_ID,Teilnehmer_PLATZ,Teilnehmer_WERTUNG"));
    // Indexes that SQLite makes by itself for a primary key or a unique constraint have no SQL
    // text and are left out of the count.
    EXPECT_EQ(queryColumn(
                  dm.Db,
                  QStringLiteral("select count(*) from sqlite_master where type='index' and sql is not null"))
                  .value(0)
                  .toInt(),
              60);

    // The start ends with the shortcut key codes.
    EXPECT_EQ(std::vector<int>(
                  {dm.ig_scNew, dm.ig_scEdit, dm.ig_scDelete, dm.ig_scSave, dm.ig_scCancel, dm.ig_scSearch}),
              std::vector<int>({16462, 16453, 8238, 122, 27, 114}));
    EXPECT_TRUE(dm.tbl_Veranstaltung.isOpen());
    EXPECT_TRUE(dm.tbl_MailSent.isOpen());
}

TEST_F(StartupTest, GroupAndMarkRowsInsertedByPositionLandInTheirColumns) {
    // An upgrade can only append columns, while the script may place them anywhere. A row inserted
    // by position fits both databases just as long as the script keeps the order that upgrading
    // yields.
    for (const bool upgraded : {false, true}) {
        SCOPED_TRACE(upgraded ? "upgraded database" : "new database");
        const QString db = createStandardDatabase();
        if (upgraded)
            makeOldSchema(db, false);
        Tdm& dm = startDataModule();
        // NULL in first place lets SQLite assign the id. The rounds (2) and the fee (4.5) are the
        // last two values for Gruppe and differ, so a swap of these columns would show.
        dm.qry.setSql(QStringLiteral(
            "insert into Gruppe values (NULL,'Buam','Bodenplattler','2010-2012',7,'Notiz',3,1,2,4.5);"
            "insert into Wertung values (NULL,11,12,2,8.5,FALSE);"));
        dm.qry.execSql();
        dm.tbl_Gruppe.setFilter(QString());
        dm.qry.setSql(
            QStringLiteral("select Bezeichnung,Plattler,Jahrgang,Veranstaltung_id,Notiz,Sort,Geschlecht,"
                           "Durchgaenge,Gebuehr from Gruppe where Bezeichnung='Buam'"));
        dm.qry.open();
        QStringList values;
        for (const QString& f : dm.qry.fieldNames()) values << dm.qry.value(f).toString();
        EXPECT_EQ(values.join('|'), QStringLiteral("Buam|Bodenplattler|2010-2012|7|Notiz|3|1|2|4.5"));
        dm.qry.setSql(
            QStringLiteral("select Richter_id,Teilnehmer_id,Durchgang,Wertung,gewertet from Wertung"));
        dm.qry.open();
        EXPECT_EQ(dm.qry.value(QStringLiteral("Teilnehmer_id")).toInt(), 12);
        EXPECT_EQ(dm.qry.value(QStringLiteral("Wertung")).toDouble(), 8.5);
        stopDataModule();
        // Without this the second pass would open the database of the first instead of creating a
        // new one.
        QDir(path(QStringLiteral("Daten"))).removeRecursively();
    }
}

TEST_F(StartupTest, OldDatabaseReceivesBothBatchesWithABackupFirst) {
    const QString db = createStandardDatabase();
    makeOldSchema(db, false);

    Tdm& dm = startDataModule();
    EXPECT_TRUE(dm.tbl_Rittern.hasField(QStringLiteral("Durchgang")));
    EXPECT_TRUE(dm.tbl_Veranstaltung.hasField(QStringLiteral("Untertitel")));
    // Upgraded columns go to the end, so AnzeigeAlle stands last here, whereas in a new database
    // Rittern and Abgesagt follow it.
    EXPECT_TRUE(columnsOf(dm.Db, QStringLiteral("Teilnehmer")).endsWith(QStringLiteral("AnzeigeAlle")));
    // Positions 0 to 7 are the columns from before. Behind them batch 1's Durchgaenge comes ahead
    // of batch 2's Gebuehr, as in a new database.
    EXPECT_EQ(columnsOf(dm.Db, QStringLiteral("Gruppe")).mid(8), QStringList({"Durchgaenge", "Gebuehr"}));
    EXPECT_EQ(columnsOf(dm.Db, QStringLiteral("tmpMedallienspiegel")).size(), 7);
    // The new ranking index is descending on all its columns.
    EXPECT_EQ(
        queryColumn(dm.Db,
                    QStringLiteral("select group_concat(desc) from pragma_index_xinfo('Teilnehmer_WERTUNG') "
                                   "where key=1"))
            .value(0),
        QStringLiteral("1,1,1"));
    // After the start the table stands on its first row, the person that makeOldSchema inserted.
    EXPECT_EQ(dm.tbl_Person.value(QStringLiteral("Nachname")).toString(), QStringLiteral("Alt"));
    // An event from before takes marks from 0 to 10, as a new one does.
    EXPECT_EQ(queryColumn(dm.Db, QStringLiteral("select MarkMin || '-' || MarkMax from Veranstaltung")),
              QStringList({"0.0-10.0"}));

    // The backup holds the database as it was before the upgrade.
    const QStringList saved = backups();
    // An assertion that ends the test, since saved[0] below needs an entry.
    ASSERT_EQ(saved.size(), 1);
    Database backup;
    backup.open(path(QStringLiteral("Daten/") + saved[0]));
    EXPECT_FALSE(columnsOf(backup, QStringLiteral("Veranstaltung")).contains(QStringLiteral("Untertitel")));
    EXPECT_EQ(queryColumn(backup, QStringLiteral("select Nachname from Person")), QStringList({"Alt"}));
}

TEST_F(StartupTest, DatabaseWithSecondBatchButWithoutRoundOfTieBreaksReceivesBatchOneOnly) {
    const QString db = createStandardDatabase();
    // Takes away batch 1's additions alone, so the start has to judge the two batches separately.
    makeOldSchema(db, true);
    Tdm& dm = startDataModule();
    EXPECT_TRUE(dm.tbl_Rittern.hasField(QStringLiteral("Durchgang")));
    // Batch 2 would have failed on its first column, which already exists; no error was raised.
    EXPECT_EQ(columnsOf(dm.Db, QStringLiteral("Veranstaltung")).count(QStringLiteral("Untertitel")), 1);
    EXPECT_TRUE(dm.tbl_Gruppe.isOpen());
}

TEST_F(StartupTest, PartlyUpgradedDatabasesReachTheFullSchemaWithOneBackup) {
    const struct {
        const char* what;
        const char* statements;
    } cases[] = {
        {"batch 1 by hand, Abgesagt added already", "alter table Teilnehmer add column Abgesagt LOGICAL"},
        {"the old ranking index missing", "drop index Teilnehmer_WERTUNG"},
        {"batch 2 before batch 1",
         "alter table Gruppe add column Gebuehr DOUBLE; alter table Veranstaltung add column Untertitel "
         "CHAR(50)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Clears the backups of the case before as well, so the count at the end of the loop
        // covers one case.
        QDir(path(QStringLiteral("Daten"))).removeRecursively();
        const QString db = createStandardDatabase();
        // The yardstick is the column list of a new database, read before makeOldSchema strips the
        // same file.
        QStringList fullSchema;
        {
            Database fresh;
            fresh.open(db);
            for (const char* table : {"Veranstaltung", "Gruppe", "Teilnehmer", "Rittern", "Gruppe_Richter"})
                fullSchema << columnsOf(fresh, QLatin1String(table)).join(',');
        }
        makeOldSchema(db, false);
        {
            Database old;
            old.open(db);
            // A case may hold several statements separated by semicolons, as the last one does;
            // they run one at a time.
            for (const QString& statement : QString::fromUtf8(c.statements).split(';')) old.exec(statement);
            old.exec(QStringLiteral("insert into Gruppe (Bezeichnung, Veranstaltung_id) values ('Buam', 1)"));
        }
        Tdm& dm = startDataModule();
        QStringList upgraded;
        for (const char* table : {"Veranstaltung", "Gruppe", "Teilnehmer", "Rittern", "Gruppe_Richter"}) {
            QStringList columns = columnsOf(dm.Db, QLatin1String(table));
            // upgraded grows by one entry per table, so its size is the index of the current table
            // in fullSchema. Both loops must therefore name the tables in the same order.
            QStringList expected = fullSchema[upgraded.size()].split(',');
            // Both sides are sorted because a column added by an upgrade stands in another place
            // than in a new table; here the set of columns counts, not their order.
            columns.sort();
            expected.sort();
            EXPECT_EQ(columns, expected) << table;
            upgraded << columns.join(',');
        }
        // Holds for the case without the old index too: the new one has to be created even when
        // there is nothing to replace.
        EXPECT_EQ(
            queryColumn(dm.Db, QStringLiteral(
                                   "select group_concat(desc) from pragma_index_xinfo('Teilnehmer_WERTUNG') "
                                   "where key=1")),
            QStringList({"1,1,1"}));
        EXPECT_EQ(dm.tbl_Person.value(QStringLiteral("Nachname")).toString(), QStringLiteral("Alt"));
        EXPECT_EQ(queryColumn(dm.Db, QStringLiteral("select Bezeichnung from Gruppe")),
                  QStringList({"Buam"}));
        EXPECT_TRUE(dm.tbl_Veranstaltung.isOpen());
        stopDataModule();
        startDataModule();  // nothing left to do: no second backup
        stopDataModule();
        EXPECT_EQ(backups().size(), 1);
    }
}

TEST_F(StartupTest, GroupCopiedAfterAnUpgradeInAnotherColumnOrderKeepsItsValues) {
    const QString db = createStandardDatabase();
    makeOldSchema(db, false);
    {
        // Batch 2's fee column came before batch 1's rounds: Gebuehr now stands before Durchgaenge.
        Database old;
        old.open(db);
        old.exec(QStringLiteral("alter table Gruppe add column Gebuehr DOUBLE"));
        old.exec(QStringLiteral("insert into Veranstaltung (Bezeichnung) values ('Gau')"));
    }
    Tdm& dm = startDataModule();
    // Makes sure that the order really differs from that of a new database; otherwise the copy
    // below would prove nothing.
    ASSERT_EQ(columnsOf(dm.Db, QStringLiteral("Gruppe")).mid(8), QStringList({"Gebuehr", "Durchgaenge"}));
    exec(
        QStringLiteral("insert into Gruppe (Bezeichnung, Veranstaltung_id, Sort, Durchgaenge, Gebuehr) "
                       "values ('Buam', 1, 0, 2, 4.5)"));
    // A copy that relied on the column positions of a new database would swap the 2 and the 4.5.
    const qint64 copy = dm.copyEvent(1, QStringLiteral("Kopie")).id;
    EXPECT_EQ(queryColumn(dm.Db, QStringLiteral("select Durchgaenge || '/' || Gebuehr from Gruppe where "
                                                "Veranstaltung_id=%1")
                                     .arg(copy)),
              QStringList({"2/4.5"}));
}

TEST_F(StartupTest, FailingUpgradeStepNamesItsTableAndFileAndChangesNothing) {
    const QString db = createStandardDatabase();
    makeOldSchema(db, false);
    {
        // Something else already bears the name of the table that batch 1 creates.
        Database old;
        old.open(db);
        // SQLite keeps tables and views under one set of names, so creating the table fails
        // although makeOldSchema has dropped the old one.
        old.exec(QStringLiteral("create view tmpMedallienspiegel as select 1 as Punkte"));
    }
    try {
        startDataModule();
        // FAIL leaves the test at once, so a start that goes through never reaches the checks
        // below.
        FAIL();
    } catch (const SqlError& e) {
        EXPECT_TRUE(e.text().startsWith(QStringLiteral("Problem beim Datenbank-Update?\n\r")))
            << e.text().toStdString();
        EXPECT_TRUE(e.text().contains(QStringLiteral("„tmpMedallienspiegel“"))) << e.text().toStdString();
        EXPECT_TRUE(e.text().contains(QDir::toNativeSeparators(db))) << e.text().toStdString();
    }
    // The module has to let go of the file before it is opened for inspection.
    stopDataModule();
    Database after;
    after.open(db);
    // WertungAlle belongs to batch 1 and Untertitel to batch 2. Neither may be there, so whatever
    // ran ahead of the failing step has been undone.
    EXPECT_FALSE(columnsOf(after, QStringLiteral("Teilnehmer")).contains(QStringLiteral("WertungAlle")));
    EXPECT_FALSE(columnsOf(after, QStringLiteral("Veranstaltung")).contains(QStringLiteral("Untertitel")));
}

TEST_F(StartupTest, UpgradeBackupHoldsWhatIsStillInTheWriteAheadLog) {
    const QString db = createStandardDatabase();
    makeOldSchema(db, false);
    // Another connection commits a row and stays open, so the row lives only in the -wal file.
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(db).constData(), &other), SQLITE_OK);
    // With automatic checkpoints off, this connection does not move the committed row into the
    // main file by itself.
    sqlite3_exec(other, "pragma wal_autocheckpoint=0; insert into Person (Nachname) values ('Nur im Log')",
                 nullptr, nullptr, nullptr);
    // Checks the premise: with an empty log, even a plain copy of the main file would pass.
    ASSERT_GT(QFileInfo(db + QStringLiteral("-wal")).size(), 0);
    startDataModule();
    stopDataModule();
    // Closed only after the start and stop, because closing the last connection would write the
    // log back into the database and delete it.
    sqlite3_close(other);
    ASSERT_EQ(backups().size(), 1);
    // Only the backup file itself, without any log beside it.
    const QString copy = path(QStringLiteral("Daten/") + backups()[0]);
    // Under another name in another folder no -wal file can supply the row, so it has to be in the
    // backup itself.
    const QString alone = path(QStringLiteral("allein.add"));
    QFile::copy(copy, alone);
    Database backup;
    backup.open(alone);
    EXPECT_EQ(queryColumn(backup, QStringLiteral("select Nachname from Person order by id")),
              QStringList({"Alt", "Nur im Log"}));
}

TEST_F(StartupTest, ColumnThatNoBatchAddsStopsTheStartWithTheEngineText) {
    const QString db = createStandardDatabase();
    {
        Database old;
        old.open(db);
        // Grundbeitrag1 is part of the script's schema but of neither batch, so an upgrade cannot
        // bring it back and the start fails on this table.
        old.exec(QStringLiteral("alter table Veranstaltung drop column Grundbeitrag1"));
    }
    try {
        startDataModule();
        FAIL();
    } catch (const SqlError& e) {
        // Compared as a whole: the text stands alone, without the „Problem beim Datenbank-Update?“
        // heading that a failing upgrade step gets.
        EXPECT_EQ(e.text(), QStringLiteral("Die Tabelle „Veranstaltung“ hat kein Feld „Grundbeitrag1“."));
    }
    // The module outlives the failed start, so its tables can still be asked: those opened before
    // the failure stay open, and later ones were never reached.
    EXPECT_TRUE(dm().tbl_Gruppe.isOpen());  // opened before the failing table
    EXPECT_FALSE(dm().tbl_MailParams.isOpen());
}

TEST_F(StartupTest, FolderFromIniWithOrWithoutTrailingSeparatorGivesTheSamePath) {
    const QString db = createStandardDatabase();
    const QString folder = QFileInfo(db).absolutePath();
    const QString alias = db + QStringLiteral(";D");
    // Both spellings name the same folder. Path and alias are compared as plain text, so a doubled
    // separator would show up in either.
    for (const QString& value : {folder, folder + '/'}) {
        writeFile(QStringLiteral("kw.ini"), "[Datenbank]\r\nPfad=" + value.toUtf8() + "\r\n");
        Tdm& dm = startDataModule();
        EXPECT_EQ(dm.Db.path(), db);
        EXPECT_EQ(IniFile(path(QStringLiteral("ads.ini")))
                      .readString(QStringLiteral("Databases"), QStringLiteral("Kranzlwett"), {}),
                  alias);
        // The setting is read at the start, so the module has to stop before the next pass writes
        // kw.ini again.
        stopDataModule();
    }
}

TEST_F(StartupTest, EmptyPathSettingMeansTheStandardLocation) {
    writeFile(QStringLiteral("kw.ini"), "[Datenbank]\nPfad=\n");
    startDataModule();
    // The start creates its database in the Daten folder here, as it does on a first start.
    EXPECT_EQ(dm().Db.path(), path(QStringLiteral("Daten/Kranzlwett.add")));
}

TEST_F(StartupTest, FolderWithoutDatabaseIsAnErrorAndNothingIsCreated) {
    writeFile(QStringLiteral("kw.ini"),
              "[Datenbank]\nPfad=" + path(QStringLiteral("Anderswo")).toUtf8() + "\n");
    // The folder itself exists, so what the start has to complain about is the database missing
    // from it.
    QDir().mkpath(path(QStringLiteral("Anderswo")));
    EXPECT_THROW(startDataModule(), SqlError);
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("Anderswo/Kranzlwett.add"))));
    // Falling back to the standard place would be wrong too: the user would get a new, empty
    // database and take the old data for lost.
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("Daten"))));
}

TEST_F(StartupTest, AliasFileKeepsOtherAliasesAndSections) {
    const QByteArray before =
        "[Databases]\r\nAndere=C:\\x\\y.add;D\r\nKranzlwett=alt\r\n\r\n[Sonst]\r\nA=1\r\n";
    writeFile(QStringLiteral("ads.ini"), before);
    startDataModule();
    // Only the value behind Kranzlwett= may change. Comparing the whole file as bytes also covers
    // the line ends, the blank line, the other alias and the other section.
    QByteArray expected = before;
    expected.replace("Kranzlwett=alt",
                     "Kranzlwett=" + path(QStringLiteral("Daten/Kranzlwett.add;D")).toUtf8());
    EXPECT_EQ(readFile(QStringLiteral("ads.ini")), expected);
}

TEST_F(StartupTest, UnusableDatabaseFilesAreRefusedByNameAndLeftAlone) {
    const QString db = path(QStringLiteral("Daten/Kranzlwett.add"));
    // SQLite alone would open the zero-byte file as an empty database and the other program's file
    // without complaint, so these two refusals need a check by the start itself.
    const struct {
        const char* what;
        std::function<void()> prepare;
        const char* message;
    } cases[] = {
        {"no database",
         [&] { writeFile(QStringLiteral("Daten/Kranzlwett.add"), "Das ist Text, keine Datenbank."); },
         "ist keine KranzlwettEx-Datenbank oder ist beschädigt"},
        {"zero bytes", [&] { writeFile(QStringLiteral("Daten/Kranzlwett.add"), QByteArray()); },
         "ist keine KranzlwettEx-Datenbank oder ist beschädigt"},
        {"another program's database",
         [&] {
             // sqlite3_open creates the file but not the folder above it.
             QDir().mkpath(path(QStringLiteral("Daten")));
             sqlite3* other = nullptr;
             sqlite3_open(QFile::encodeName(db).constData(), &other);
             sqlite3_exec(other, "create table Adressen (Name text); insert into Adressen values ('x')",
                          nullptr, nullptr, nullptr);
             sqlite3_close(other);
         },
         "ist keine KranzlwettEx-Datenbank oder ist beschädigt"},
        {"damaged",
         [&] {
             createStandardDatabase();
             QFile f(db);
             f.open(QIODevice::ReadWrite);
             // SQLite's file header takes the first 100 bytes. It stays whole, so the file still
             // passes for a database and the damage shows when its pages are read.
             f.seek(100);
             f.write(QByteArray(4000, '\x5a'));
         },
         "ist beschädigt"},
        {"read-only",
         [&] {
             createStandardDatabase();
             QFile::setPermissions(db, QFileDevice::ReadOwner);
         },
         "ist schreibgeschützt"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QDir(path(QStringLiteral("Daten"))).removeRecursively();
        c.prepare();
        if (std::string(c.what) == "read-only" && QFileInfo(db).isWritable())
            continue;  // root may write anyway
        // Taken after prepare and before the start, so the comparison below shows any byte that
        // the refused start wrote.
        const QByteArray bytes = readFile(QStringLiteral("Daten/Kranzlwett.add"));
        try {
            startDataModule();
            FAIL();
        } catch (const SqlError& e) {
            EXPECT_TRUE(e.text().contains(QString::fromUtf8(c.message))) << e.text().toStdString();
            EXPECT_TRUE(e.text().contains(db)) << e.text().toStdString();
        }
        stopDataModule();
        EXPECT_EQ(readFile(QStringLiteral("Daten/Kranzlwett.add")), bytes);
        // Looking into a file that is then refused must not leave a log beside it either.
        EXPECT_FALSE(QFileInfo::exists(db + QStringLiteral("-wal")));
        // Gives back the write permission that the read-only case took away, so that the file can
        // be removed afterwards.
        QFile::setPermissions(db, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
}

TEST_F(StartupTest, SecondRunningCopyIsRefused) {
    startDataModule();
    Tdm second(path());
    try {
        // Called directly, because startDataModule would act on the fixture's own module rather
        // than on this second one.
        second.DataModuleCreate();
        FAIL();
    } catch (const SqlError& e) {
        EXPECT_TRUE(e.text().contains(QStringLiteral("bereits in einem anderen laufenden KranzlwettEx")))
            << e.text().toStdString();
    }
    // The refusal must not disturb the copy that is already running.
    EXPECT_TRUE(dm().tbl_Veranstaltung.isOpen());
}

TEST_F(StartupTest, FirstStartIsWholeOrLeavesNothing) {
    const QString script = QString::fromUtf8(readFile(QStringLiteral("GenerateDb.sql")));
    const QList<ScriptRunner::Part> statements = ScriptRunner::parts(script);
    // Guards the loop below: if the script were split into a few parts only, hardly any breaking
    // point would be tried.
    ASSERT_GT(statements.size(), 40);
    QList<QPair<QString, QByteArray>> broken{
        {QStringLiteral("missing"), QByteArray()},
        {QStringLiteral("unclosed comment"), ("/* ohne Ende\n" + script).toUtf8()},
        {QStringLiteral("cut short"), script.left(script.size() / 2).toUtf8()},
    };
    // Broken at each statement in turn.
    for (const ScriptRunner::Part& part : statements) {
        // Putting a stray word before the statement makes it a syntax error while the statements
        // ahead of it still run, so the start has a half-built database to clear away.
        const qsizetype at = script.indexOf(part.text);
        broken << qMakePair(QStringLiteral("line %1").arg(part.line),
                            (script.left(at) + QStringLiteral("kaputt ") + script.mid(at)).toUtf8());
    }
    for (const auto& [what, content] : broken) {
        SCOPED_TRACE(what.toStdString());
        // The script of the pass before has to go even if none follows: empty content means that
        // no file is written, which is the "missing" case.
        QFile::remove(path(QStringLiteral("GenerateDb.sql")));
        if (!content.isEmpty())
            writeFile(QStringLiteral("GenerateDb.sql"), content);
        try {
            startDataModule();
            // ADD_FAILURE records the error and goes on, unlike FAIL, so the remaining scripts are
            // still tried.
            ADD_FAILURE() << "started";
        } catch (const SqlError& e) {
            EXPECT_TRUE(e.text().contains(QStringLiteral("GenerateDb.sql"))) << e.text().toStdString();
            EXPECT_TRUE(e.text().contains(QStringLiteral("nicht angelegt"))) << e.text().toStdString();
            if (what.startsWith(QLatin1String("line "))) {
                EXPECT_TRUE(e.text().contains(QStringLiteral("Zeile ") + what.mid(5)))
                    << e.text().toStdString();
            }
        }
        stopDataModule();
        // Nothing under the final name, and nothing left over beside it.
        EXPECT_EQ(QDir(path(QStringLiteral("Daten"))).entryList(QDir::Files), QStringList());
    }
    // After all the failed attempts the whole script must still work in the same folder, which
    // shows that none of them left anything in the way.
    writeFile(QStringLiteral("GenerateDb.sql"), script.toUtf8());
    startDataModule();
    EXPECT_TRUE(dm().tbl_MailSent.isOpen());
}
