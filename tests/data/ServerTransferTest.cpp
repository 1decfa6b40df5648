/*
 * Checks the copy of a whole database from the local file to the server and back. Each test starts
 * with a new, empty server database, makes a local file with makeLocal and hands both to
 * ServerTransfer. Row contents are compared through rowsOf, which reads a table from either engine
 * in the same columns and order. Beside the full transfer the tests cover refused ones, which must
 * leave the server as it was, an older file, which must stay unchanged itself, and the way back
 * into a file that the program can start on.
 */
#include "EventFixture.h"
#include "PgCluster.h"
#include "ProgramFolderFixture.h"
#include "data/DatabaseFile.h"
#include "data/ServerTransfer.h"
#include "data/u_dm.h"
#include "platform/sql/Database.h"
#include "platform/sql/Engine.h"
#include "platform/sql/Query.h"
#include "platform/sql/SqlError.h"
#include "platform/sql/Statement.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <algorithm>

namespace {

using Rows = QList<QVariantList>;

// Every row of a table in a fixed order, each value as the engine gives it back.
// The rows of `table` in the columns the file has: the server gives a table without a key of its
// own one more.
Rows rowsOf(const Database& db, const QString& table, const Database& file) {
    QStringList columns;
    // The file decides which columns are read, while the names are quoted by the engine that runs
    // the select.
    for (const Engine::Column& column : file.engine().columns(table))
        columns << db.engine().quoteName(column.name);
    Statement select(db, QStringLiteral("select %1 from %2")
                             .arg(columns.join(QLatin1Char(',')), db.engine().quoteName(table)));
    Rows rows;
    while (select.step()) {
        QVariantList row;
        for (int i = 0; i < select.columnCount(); ++i) row << select.value(i);
        rows << row;
    }
    // The text key only settles the order; the rows that are returned keep their values as read.
    const auto key = [](const QVariantList& row) {
        QStringList texts;
        for (const QVariant& value : row) texts << value.toString();
        return texts.join(QLatin1Char('|'));
    };
    // Sorted here and not in SQL, since two engines may order the same text differently.
    std::sort(rows.begin(), rows.end(),
              [&](const QVariantList& a, const QVariantList& b) { return key(a) < key(b); });
    return rows;
}

qint64 rowCount(const Database& db, const QString& table) {
    Statement count(db, QStringLiteral("select count(*) from %1").arg(db.engine().quoteName(table)));
    // A count gives one row even for an empty table, so a single step is enough.
    count.step();
    return count.int64(0);
}

class ServerTransferTest : public ProgramFolderTest {
  protected:
    ServerTransferTest() : files(path()), transfer(files) {
        // A database of its own for every test, so rows of one test cannot refuse the transfer of
        // another.
        server.connectServer(PgCluster::shared().createDatabase());
    }

    // A local database of the current version at the file's place, with a finished event and the
    // values that are easiest to lose: milliseconds, NULL, blank text, a logical.
    void makeLocal() {
        Database db;
        Query script(db);
        files.create(db, script);
        db.open(files.path());
        event = EventFixture::build(db, 3, 24);
        Statement journal(db,
                          QStringLiteral("insert into MarkJournal (Gruppe_id, OldValue, NewValue, ChangedAt, "
                                         "Computer, PlacesNoted) values (?, NULL, 8.5, ?, '', ?)"));
        journal.bind(1, event.groupId);
        journal.bind(2, QDateTime(QDate(2026, 5, 16), QTime(14, 3, 7, 125)));
        journal.bind(3, true);
        journal.exec();
    }

    // SQLite keeps its own tables under names beginning with sqlite; they are left out of the
    // list.
    static QStringList localTables(const Database& db) {
        QStringList names;
        Statement find(db,
                       QStringLiteral("select name from sqlite_master where type='table' and name not like "
                                      "'sqlite%'"));
        while (find.step()) names << find.value(0).toString();
        return names;
    }

    // Declared before transfer, which is constructed from it: members are initialised in the order
    // of their declaration.
    DatabaseFile files;
    ServerTransfer transfer;
    Database server;
    EventFixture event;
};

TEST_F(ServerTransferTest, EveryTableArrivesWithItsIdsAndValues) {
    makeLocal();
    const ServerTransfer::Counts counts = transfer.toServer(files.path(), server);

    Database local;
    local.open(files.path());
    const QStringList tables = localTables(local);
    ASSERT_EQ(counts.size(), tables.size());
    for (const ServerTransfer::Arrived& arrived : counts) {
        SCOPED_TRACE(arrived.table.toStdString());
        EXPECT_EQ(arrived.rows, rowCount(local, arrived.table));
        EXPECT_EQ(rowsOf(server, arrived.table, local), rowsOf(local, arrived.table, local));
    }
    const QString summary = ServerTransfer::summary(counts);
    EXPECT_TRUE(summary.contains(QStringLiteral("Wertung: %1 Zeilen").arg(rowCount(local, "Wertung"))))
        << summary.toStdString();
    // The line break belongs to the check: without it "1 Zeilen" would match as well.
    EXPECT_TRUE(summary.contains(QStringLiteral("MarkJournal: 1 Zeile\n")));

    // The emblem and the journal's values came in their types, not as text.
    Statement logo(server, QStringLiteral("select Logo from Verein where id=?"));
    logo.bind(1, event.clubId);
    ASSERT_TRUE(logo.step());
    EXPECT_EQ(logo.value(0).typeId(), QMetaType::QByteArray);
    EXPECT_GT(logo.value(0).toByteArray().size(), 100);
    Statement journal(server,
                      QStringLiteral("select ChangedAt, OldValue, Computer, PlacesNoted from MarkJournal"));
    ASSERT_TRUE(journal.step());
    EXPECT_EQ(journal.value(0), QVariant(QDateTime(QDate(2026, 5, 16), QTime(14, 3, 7, 125))));
    EXPECT_TRUE(journal.value(1).isNull());
    // Empty text and NULL must stay apart: OldValue arrives as NULL, Computer as text of length 0.
    EXPECT_EQ(journal.value(2), QVariant(QString()));
    EXPECT_FALSE(journal.value(2).isNull());
    EXPECT_EQ(journal.value(3), QVariant(true));

    // New rows on the server are numbered after the copied ones.
    Statement highestMark(local, QStringLiteral("select max(id) from Wertung"));
    highestMark.step();
    // The copied rows brought their ids along. Unless the server's numbering is moved past them,
    // this insert without an id could meet one already in use.
    server.exec(QStringLiteral("insert into Wertung (Teilnehmer_id) values (1)"));
    EXPECT_EQ(server.lastInsertId(), highestMark.int64(0) + 1);
}

TEST_F(ServerTransferTest, ARefusedTransferChangesNothingOnTheServer) {
    makeLocal();
    writeFile(QStringLiteral("Brief.add"), "Liebe Vereinsmitglieder");
    struct Case {
        const char* name;
        std::function<QString()> source;  // prepares the server, gives the file
        const char* message;
    } cases[] = {
        {"server holds rows",
         [&] {
             // After this transfer the server has persons but, with the next statement, no marks.
             // A second transfer that wrote anything into Wertung would show below, where 0 rows
             // are expected.
             transfer.toServer(files.path(), server);
             server.exec(QStringLiteral("delete from Wertung"));
             return files.path();
         },
         "Die Datenbank auf dem Server enthält schon Daten"},
        {"no database of ours", [&] { return path(QStringLiteral("Brief.add")); },
         "ist keine Datensicherung von KranzlwettEx"},
        // Last: it changes the local file. The schema made on the empty server goes again as well.
        {"file of a newer version",
         [&] {
             Database db;
             db.open(files.path());
             db.exec(QStringLiteral("alter table Verein add column Wappenfarbe char(20)"));
             return files.path();
         },
         "Die Tabelle „Verein“ kann nicht übertragen werden: dort fehlt ihre Spalte „Wappenfarbe“."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Connected before source is called, because the sources work on the server of this case.
        server.connectServer(PgCluster::shared().createDatabase());
        const QString source = c.source();
        // Taken after the source has prepared the server and before the transfer that must fail.
        const QStringList tablesBefore = server.engine().tables();
        // A server without tables has no Person to count.
        const qint64 personsBefore = tablesBefore.isEmpty() ? 0 : rowCount(server, QStringLiteral("Person"));
        try {
            transfer.toServer(source, server);
            // Records the failure without leaving the test, so the state of the server is still
            // checked.
            ADD_FAILURE() << "not refused";
        } catch (const SqlError& e) {
            EXPECT_TRUE(e.text().contains(QString::fromUtf8(c.message))) << e.text().toStdString();
            EXPECT_TRUE(e.text().endsWith(QStringLiteral("Auf dem Server wurde nichts verändert.")));
        }
        // For a server that was empty this means that no table of a started transfer is left.
        EXPECT_EQ(server.engine().tables(), tablesBefore);
        if (!tablesBefore.isEmpty()) {
            EXPECT_EQ(rowCount(server, QStringLiteral("Person")), personsBefore);
            EXPECT_EQ(rowCount(server, QStringLiteral("Wertung")), 0);
        }
    }
}

TEST_F(ServerTransferTest, AnOlderFileIsUpgradedOnACopyAndStaysAsItWas) {
    makeLocal();
    {
        Database db;
        db.open(files.path());
        // The last statement moves the write-ahead log into the file and empties it. The bytes
        // read below then hold the three changes, and a later checkpoint has nothing left to
        // write.
        for (const char* change : {"alter table Veranstaltung drop column MarkMin",
                                   "alter table Veranstaltung drop column MarkMax", "drop table EntryLog",
                                   "pragma wal_checkpoint(TRUNCATE)"})
            db.exec(QString::fromLatin1(change));
    }
    const QStringList folderBefore = QDir(QFileInfo(files.path()).absolutePath()).entryList(QDir::Files);
    const QByteArray before = readFile(QStringLiteral("Daten/Kranzlwett.add"));

    transfer.toServer(files.path(), server);
    EXPECT_EQ(readFile(QStringLiteral("Daten/Kranzlwett.add")), before);
    // No working copy and no journal file may stay beside the original.
    EXPECT_EQ(QDir(QFileInfo(files.path()).absolutePath()).entryList(QDir::Files), folderBefore);
    Statement range(server, QStringLiteral("select MarkMin, MarkMax from Veranstaltung where id=?"));
    range.bind(1, event.eventId);
    ASSERT_TRUE(range.step());
    // The dropped columns are there again on the server, filled with 0 and 10 by the upgrade.
    EXPECT_EQ(range.value(0), QVariant(0.0));
    EXPECT_EQ(range.value(1), QVariant(10.0));
}

TEST_F(ServerTransferTest, TheServersDataBecomeAFileTheProgramOpens) {
    makeLocal();
    transfer.toServer(files.path(), server);
    const QString target = path(QStringLiteral("Sicherung/Server.add"));
    QDir().mkpath(path(QStringLiteral("Sicherung")));
    // The target exists already with other content, which the transfer has to replace.
    writeFile(QStringLiteral("Sicherung/Server.add"), "alt");
    const ServerTransfer::Counts counts = transfer.toFile(server, target);
    EXPECT_EQ(QDir(path(QStringLiteral("Sicherung"))).entryList(QDir::Files), QStringList{"Server.add"});
    for (const ServerTransfer::Arrived& arrived : counts) {
        SCOPED_TRACE(arrived.table.toStdString());
        EXPECT_EQ(arrived.rows, rowCount(server, arrived.table));
    }

    // The laptop program starts on it and shows the event with its marks.
    writeFile(QStringLiteral("kw.ini"),
              "[Datenbank]\nPfad=" + path(QStringLiteral("Sicherung")).toUtf8() + "\n");
    // The program is pointed to a folder and expects the file name Kranzlwett.add there, so the
    // file is renamed before the data module starts.
    QFile::rename(target, path(QStringLiteral("Sicherung/Kranzlwett.add")));
    Tdm& dm = startDataModule();
    ASSERT_FALSE(dm.Db.isServer());
    ASSERT_TRUE(dm.tbl_Veranstaltung.locate({QStringLiteral("id")}, {event.eventId}));
    EXPECT_EQ(dm.tbl_Veranstaltung.value(QStringLiteral("Bezeichnung")).toString(),
              QStringLiteral("61. Gaupreisplatteln"));
    for (const char* table : {"Wertung", "Teilnehmer", "Teilnehmer_Rittern", "tmpMedallienspiegel"}) {
        SCOPED_TRACE(table);
        EXPECT_EQ(rowsOf(dm.Db, QString::fromLatin1(table), dm.Db),
                  rowsOf(server, QString::fromLatin1(table), dm.Db));
    }
}

}  // namespace
