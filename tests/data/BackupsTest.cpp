/*
 * Checks backups of the database: that a copy is whole, which automatic copies are kept, what a
 * restore accepts and what is cleaned up at a start. The tests work on real files in the test's
 * folder and judge them by opening them as databases, by their bytes or by the list of names.
 * Automatic backups run in the background, so waitForBackups() comes between asking for one and
 * looking at the folder. When the tests run on a server, checks that need the write-ahead log are
 * skipped, and the local file stands for the database path.
 */
#include "ProgramFolderFixture.h"
#include "data/BackupFolder.h"
#include "data/DatabaseFile.h"
#include "data/u_dm.h"
#include "platform/sql/Database.h"
#include "platform/sql/DatabaseBackup.h"
#include "platform/sql/SqlError.h"
#include "platform/sql/Statement.h"

#include <sqlite3.h>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <atomic>
#include <thread>

namespace {

class BackupsTest : public ProgramFolderTest {
  protected:
    BackupsTest() { startDataModule(); }
    // The pattern passes over unfinished .add.tmp files. The order is by name, which matches the
    // age only when the names carry true times.
    QStringList automatic() const {
        return QDir(dm().backupFolder())
            .entryList({QStringLiteral("Kranzlwett *.add")}, QDir::Files, QDir::Name);
    }
    // The inherited dm() is not const, but automatic() is and needs the folder from it.
    Tdm& dm() const { return const_cast<BackupsTest*>(this)->ProgramFolderTest::dm(); }
    // The rows of a query on a database file of its own.
    static QString rows(const QString& file, const QString& sql) {
        // Opens the file on a connection that ends with the function, so nothing the program holds
        // in memory can colour the result. The query has to name its column x; no rows give an
        // empty string.
        Database db;
        db.open(file);
        Statement statement(db, QStringLiteral("select group_concat(x, ',') from (%1)").arg(sql));
        return statement.step() ? statement.value(0).toString() : QString();
    }
};

TEST_F(BackupsTest, BackupIsCompleteAndConsistentWhileAnotherConnectionWrites) {
    if (testsRunOnServer())
        GTEST_SKIP() << "the write-ahead log of the database file";
    exec("insert into Veranstaltung (Bezeichnung) values ('Gau')");
    exec("update Veranstaltung set Bezeichnung='Gau umbenannt'");  // still in the write-ahead log
    // Proves that the log holds something: a plain copy of the main file could miss the new name.
    ASSERT_GT(QFileInfo(dm().Db.path() + "-wal").size(), 0);

    std::atomic<bool> stop = false;
    std::thread writer([&] {
        sqlite3* other = nullptr;
        sqlite3_open(QFile::encodeName(dm().Db.path()).constData(), &other);
        sqlite3_busy_timeout(other, 5000);
        // Without a transaction around them, the inserts commit one by one, so the database keeps
        // changing while the backup runs.
        for (int i = 0; !stop; ++i)
            sqlite3_exec(other, "insert into Person (Nachname) values ('Schreiber')", nullptr, nullptr,
                         nullptr);
        sqlite3_close(other);
    });
    const QString target = path(QStringLiteral("Sicherung Gau.add"));
    dm().backupTo(target);
    // Set after the backup has returned, so the writer is not told to stop while the copy is made.
    stop = true;
    writer.join();

    // A plain file, whole on its own: not in WAL mode (read before a connection of ours opens it).
    QFile copy(target);
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    // Bytes 18 and 19 of a SQLite file hold its write and read version: 1 for a rollback journal,
    // 2 for WAL.
    EXPECT_EQ(copy.read(20).mid(18, 2), QByteArray("\x01\x01", 2));
    copy.close();
    EXPECT_EQ(rows(target, "select integrity_check as x from pragma_integrity_check"), QStringLiteral("ok"));
    EXPECT_EQ(rows(target, "select Bezeichnung as x from Veranstaltung"), QStringLiteral("Gau umbenannt"));
    EXPECT_FALSE(QFileInfo::exists(target + "-wal"));
}

TEST_F(BackupsTest, FailedBackupLeavesAnExistingFileOfTheSameNameUntouched) {
    const QString target = path(QStringLiteral("Sicherung.add"));
    writeFile(QStringLiteral("Sicherung.add"), "gestern");
    writeFile(QStringLiteral("kaputt.add"), QByteArray(8192, 'x'));  // no database: the copy fails
    // The target holds "gestern" before the attempt. It may be replaced only once a copy is
    // complete, and the half-made .tmp beside it must go too.
    EXPECT_THROW(DatabaseBackup::copy(path(QStringLiteral("kaputt.add")), target), SqlError);
    EXPECT_EQ(readFile(QStringLiteral("Sicherung.add")), QByteArray("gestern"));
    EXPECT_FALSE(QFileInfo::exists(target + ".tmp"));
}

TEST_F(BackupsTest, AutomaticBackupsKeepTheLastThirtyWithinOneGigabyte) {
    QDir().mkpath(dm().backupFolder());
    const auto old = [&](int n, qint64 size) {
        QFile file(
            QDir(dm().backupFolder())
                .filePath(QStringLiteral("Kranzlwett 2020-01-01 00-00-00-%1.add").arg(n, 3, 10, QChar('0'))));
        file.open(QIODevice::WriteOnly);
        file.resize(size);  // sparse: no disk is used
        // File n is dated n minutes past midnight, so here the order by name is also the order by
        // age.
        file.setFileTime(QDateTime(QDate(2020, 1, 1), QTime(0, n)), QFileDevice::FileModificationTime);
    };
    for (int n = 0; n < 31; ++n) old(n, 1024);
    // With the 31 old files the new one makes 32. Two must go to leave 30, so 000 and 001
    // disappear and 002 is the first kept.
    dm().backupAfterChange();
    dm().waitForBackups();
    QStringList kept = automatic();
    ASSERT_EQ(kept.size(), 30);
    EXPECT_EQ(kept.first(), QStringLiteral("Kranzlwett 2020-01-01 00-00-00-002.add"));
    EXPECT_EQ(rows(QDir(dm().backupFolder()).filePath(kept.last()),
                   "select integrity_check as x from pragma_integrity_check"),
              QStringLiteral("ok"));

    // Two large old ones: the older no longer fits within the gigabyte.
    for (const QString& file : kept.mid(0, 29)) QFile::remove(QDir(dm().backupFolder()).filePath(file));
    // Two files of 600 MiB make about 1.26 billion bytes, more than the 1.07 billion of a
    // gigabyte. File 002 fits together with the two small real backups, file 001 does not, so
    // three remain.
    old(1, qint64(600) << 20);
    old(2, qint64(600) << 20);
    dm().backupAfterChange();
    dm().waitForBackups();
    kept = automatic();
    ASSERT_EQ(kept.size(), 3);
    EXPECT_EQ(kept.first(), QStringLiteral("Kranzlwett 2020-01-01 00-00-00-002.add"));
}

TEST_F(BackupsTest, RotationGoesByTheFilesTimesAndAlwaysKeepsTheBackupJustMade) {
    const QString folder = dm().backupFolder();
    QDir().mkpath(folder);
    const auto place = [&](const QString& name, qint64 size, const QDateTime& time) {
        QFile file(QDir(folder).filePath(name));
        file.open(QIODevice::WriteOnly);
        file.resize(size);  // sparse: no disk is used
        file.setFileTime(time, QFileDevice::FileModificationTime);
    };
    // A day back, so that the placed files are older than the backup made next, whatever their
    // names say.
    const QDateTime yesterday = QDateTime::currentDateTime().addDays(-1);
    // Names from a clock that was ahead once.
    for (int n = 0; n < 30; ++n)
        place(QStringLiteral("Kranzlwett 2099-01-01 00-00-00-%1.add").arg(n, 3, 10, QChar('0')), 1024,
              yesterday.addSecs(n));
    // Makes 31 files, one too many. Going by names, the new backup with its earlier year would be
    // the one to drop; going by times it is 000, the oldest of yesterday's.
    dm().backupAfterChange();
    dm().waitForBackups();
    QStringList kept = automatic();
    ASSERT_EQ(kept.size(), 30);
    EXPECT_FALSE(kept.contains(QStringLiteral("Kranzlwett 2099-01-01 00-00-00-000.add")));  // the oldest
    EXPECT_FALSE(kept.first().startsWith(QStringLiteral("Kranzlwett 2099")));               // the new one

    // One large file with a later name.
    for (const QString& file : kept) QFile::remove(QDir(folder).filePath(file));
    // One byte over the limit by itself, so it cannot stay beside the new backup although its name
    // sorts last.
    place(QStringLiteral("Kranzlwett 2099-12-31 23-59-59-999.add"), BackupFolder::kKeptBytes + 1, yesterday);
    dm().backupAfterChange();
    dm().waitForBackups();
    kept = automatic();
    ASSERT_EQ(kept.size(), 1);
    EXPECT_FALSE(kept.first().startsWith(QStringLiteral("Kranzlwett 2099")));

    // The backup just made stays even when it alone is over the gigabyte.
    const QString large = QStringLiteral("Kranzlwett 2000-01-01 00-00-00-000.add");
    place(large, BackupFolder::kKeptBytes + 1, yesterday);
    // The second argument names the backup just made. It stays despite its size and its older
    // time, and since it uses up the whole allowance, the backup from the step before goes.
    BackupFolder::prune(folder, QDir(folder).filePath(large));
    EXPECT_EQ(automatic(), QStringList{large});
}

TEST_F(BackupsTest, LeftoversOfInterruptedBackupsAndRestoresGoAtTheNextStart) {
    const QString folder = dm().backupFolder();
    // On a server the local file, beside which the backups lie.
    const QString database = DatabaseFile(path()).path();
    QDir().mkpath(folder);
    // Unfinished copies and their journals, in the backup folder and beside the database itself.
    const QStringList leftovers{QDir(folder).filePath("Kranzlwett 2026-01-01 10-00-00-000.add.tmp"),
                                QDir(folder).filePath("Kranzlwett 2026-01-01 10-00-00-000.add.tmp-journal"),
                                database + ".rueck", database + ".rueck.tmp-journal"};
    // Shares its name with two of the leftovers up to the ending, so a cleanup that matched too
    // widely would take it along.
    const QString ownFile = QDir(folder).filePath("Kranzlwett 2026-01-01 10-00-00-000.add");
    for (const QString& file : leftovers + QStringList{ownFile}) {
        QFile f(file);
        // Opening for writing is enough to create the file; the cleanup goes by names, so it may
        // stay empty.
        f.open(QIODevice::WriteOnly);
    }
    stopDataModule();
    startDataModule();
    for (const QString& file : leftovers) EXPECT_FALSE(QFileInfo::exists(file)) << file.toStdString();
    EXPECT_TRUE(QFileInfo::exists(ownFile));
}

TEST_F(BackupsTest, RestoreRefusesDamagedAndForeignFilesAndLeavesTheDatabaseAsItWas) {
    // Enough rows to fill more than twelve pages, which the damage below needs.
    for (int i = 0; i < 400; ++i)
        exec(QStringLiteral("insert into Person (Nachname, Vorname) values ('Huber %1', 'Sepp')").arg(i));
    const QString damaged = path(QStringLiteral("beschädigt.add"));
    dm().backupTo(damaged);
    {
        QFile file(damaged);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_GT(file.size(), 12 * 4096);
        // Counted from 0, so page 5 starts at byte 20480. The first page with the file header
        // stays intact: the file still opens as a database, and the damage shows only when its
        // content is checked.
        for (int page : {5, 8, 11}) {  // three pages of random bytes
            file.seek(qint64(page) * 4096);
            QByteArray noise(4096, Qt::Uninitialized);
            for (char& c : noise) c = char(std::rand());
            file.write(noise);
        }
    }
    // Our table names, other columns.
    const QString lookalike = path(QStringLiteral("ähnlich.add"));
    {
        // An intact SQLite file with the right table names, so that neither a check for damage nor
        // a look at the names is enough to turn it away.
        sqlite3* other = nullptr;
        sqlite3_open(QFile::encodeName(lookalike).constData(), &other);
        for (const QString& table : Tdm::coreTables())
            sqlite3_exec(other, QStringLiteral("create table %1 (Name text)").arg(table).toUtf8().constData(),
                         nullptr, nullptr, nullptr);
        sqlite3_close(other);
    }
    const QString foreign = path(QStringLiteral("fremd.add"));
    writeFile(QStringLiteral("fremd.add"), QByteArray(8192, 'x'));

    // Moves the log into the main file and empties it. Otherwise a later checkpoint could change
    // the bytes compared below without any restore having touched them.
    if (!testsRunOnServer())
        exec("pragma wal_checkpoint(TRUNCATE)");
    const QString database = DatabaseFile(path()).path();
    const auto bytes = [](const QString& file) {
        QFile f(file);
        // A file that is not there reads as empty, so the comparison also holds when there is no
        // local file before or after.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    const QByteArray before = bytes(database);
    const struct {
        QString file;
        QString reason;
    } cases[] = {{damaged, QStringLiteral("ist beschädigt")},
                 {lookalike, QStringLiteral("keine Datensicherung von KranzlwettEx")},
                 {foreign, QStringLiteral("keine Datensicherung von KranzlwettEx")}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        // Caught by hand because the text matters: it must name the file, give the reason and say
        // that the database is unchanged.
        try {
            dm().restoreBackup(c.file);
            ADD_FAILURE() << "restored";
        } catch (const SqlError& e) {
            EXPECT_TRUE(e.text().contains(QDir::toNativeSeparators(c.file))) << e.text().toStdString();
            EXPECT_TRUE(e.text().contains(c.reason)) << e.text().toStdString();
            EXPECT_TRUE(e.text().endsWith(QStringLiteral("Die Datenbank wurde nicht verändert.")));
        }
        EXPECT_EQ(bytes(database), before);
        // A missing log also has size 0, so both a removed and an emptied one pass.
        EXPECT_LE(QFileInfo(database + "-wal").size(), 0);
        EXPECT_FALSE(QFileInfo::exists(database + ".rueck"));
    }
    // The program's own connection must still work after three refusals and see the rows as
    // before.
    EXPECT_EQ(scalar("select count(*) from Person").toInt(), 400);
    if (!testsRunOnServer()) {
        EXPECT_EQ(column("select integrity_check as x from pragma_integrity_check"), QStringLiteral("ok"));
    }
}

TEST_F(BackupsTest, RestoreBringsBackTheBackupAndKeepsTheCurrentState) {
    exec("insert into Veranstaltung (Bezeichnung) values ('Vorher')");
    // Holds "Vorher"; the update after it makes the current state differ, so the two can be told
    // apart after the restore.
    const QString saved = path(QStringLiteral("gesichert.add"));
    dm().backupTo(saved);
    exec("update Veranstaltung set Bezeichnung='Nachher'");

    dm().restoreBackup(saved);
    dm().tbl_Veranstaltung.first();
    EXPECT_EQ(dm().tbl_Veranstaltung.value("Bezeichnung").toString(), QStringLiteral("Vorher"));
    // The one automatic backup comes from the restore itself and holds "Nachher", the state it
    // replaced, so a mistaken restore can be undone.
    ASSERT_EQ(automatic().size(), 1);
    EXPECT_EQ(rows(QDir(dm().backupFolder()).filePath(automatic()[0]),
                   "select Bezeichnung as x from Veranstaltung"),
              QStringLiteral("Nachher"));
    exec("update Veranstaltung set Bezeichnung='Weiter'");  // the restored database works

    EXPECT_EQ(scalar("select Bezeichnung from Veranstaltung").toString(), QStringLiteral("Weiter"));
}

TEST_F(BackupsTest, NormalEndLeavesTheDatabaseFileCompleteOnItsOwn) {
    if (testsRunOnServer())
        GTEST_SKIP() << "the write-ahead log of the database file";
    exec("insert into Veranstaltung (Bezeichnung) values ('Gau')");
    const QString file = dm().Db.path();
    // Closing the last connection has to bring the log into the main file.
    stopDataModule();
    EXPECT_LE(QFileInfo(file + "-wal").size(), 0);
    const QString alone = path(QStringLiteral("allein.add"));
    // Copies the main file without its log, as a user might; a row still waiting in the log would
    // be missing here.
    QFile::copy(file, alone);
    EXPECT_EQ(rows(alone, "select Bezeichnung as x from Veranstaltung"), QStringLiteral("Gau"));
}

}  // namespace
