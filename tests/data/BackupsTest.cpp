#include "ProgramFolderFixture.h"
#include "data/u_dm.h"
#include "platform/sql/Database.h"
#include "platform/sql/SqlError.h"
#include "platform/sql/Statement.h"

#include <sqlite3.h>
#include <QDir>
#include <QFile>
#include <atomic>
#include <thread>

namespace {

class BackupsTest : public ProgramFolderTest {
  protected:
    BackupsTest() { startDataModule(); }
    QStringList automatic() const {
        return QDir(dm().backupFolder())
            .entryList({QStringLiteral("Kranzlwett *.add")}, QDir::Files, QDir::Name);
    }
    Tdm& dm() const { return const_cast<BackupsTest*>(this)->ProgramFolderTest::dm(); }
    // The rows of a query on a database file of its own.
    static QString rows(const QString& file, const QString& sql) {
        Database db;
        db.open(file);
        Statement statement(db, QStringLiteral("select group_concat(x, ',') from (%1)").arg(sql));
        return statement.step() ? statement.value(0).toString() : QString();
    }
};

TEST_F(BackupsTest, BackupIsCompleteAndConsistentWhileAnotherConnectionWrites) {
    exec("insert into Veranstaltung (Bezeichnung) values ('Gau')");
    exec("update Veranstaltung set Bezeichnung='Gau umbenannt'");  // still in the write-ahead log
    ASSERT_GT(QFileInfo(dm().Db.path() + "-wal").size(), 0);

    std::atomic<bool> stop = false;
    std::thread writer([&] {
        sqlite3* other = nullptr;
        sqlite3_open(QFile::encodeName(dm().Db.path()).constData(), &other);
        sqlite3_busy_timeout(other, 5000);
        for (int i = 0; !stop; ++i)
            sqlite3_exec(other, "insert into Person (Nachname) values ('Schreiber')", nullptr, nullptr,
                         nullptr);
        sqlite3_close(other);
    });
    const QString target = path(QStringLiteral("Sicherung Gau.add"));
    dm().backupTo(target);
    stop = true;
    writer.join();

    EXPECT_EQ(rows(target, "select integrity_check as x from pragma_integrity_check"), QStringLiteral("ok"));
    EXPECT_EQ(rows(target, "select Bezeichnung as x from Veranstaltung"), QStringLiteral("Gau umbenannt"));
    EXPECT_FALSE(QFileInfo::exists(target + "-wal"));
}

TEST_F(BackupsTest, AutomaticBackupsKeepTheLastThirtyWithinOneGigabyte) {
    QDir().mkpath(dm().backupFolder());
    const auto old = [&](int n, qint64 size) {
        QFile file(
            QDir(dm().backupFolder())
                .filePath(QStringLiteral("Kranzlwett 2020-01-01 00-00-00-%1.add").arg(n, 3, 10, QChar('0'))));
        file.open(QIODevice::WriteOnly);
        file.resize(size);  // sparse: no disk is used
    };
    for (int n = 0; n < 31; ++n) old(n, 1024);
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
    old(1, qint64(600) << 20);
    old(2, qint64(600) << 20);
    dm().backupAfterChange();
    dm().waitForBackups();
    kept = automatic();
    ASSERT_EQ(kept.size(), 3);
    EXPECT_EQ(kept.first(), QStringLiteral("Kranzlwett 2020-01-01 00-00-00-002.add"));
}

TEST_F(BackupsTest, RestoreBringsBackTheBackupAndKeepsTheCurrentState) {
    exec("insert into Veranstaltung (Bezeichnung) values ('Vorher')");
    const QString saved = path(QStringLiteral("gesichert.add"));
    dm().backupTo(saved);
    exec("update Veranstaltung set Bezeichnung='Nachher'");

    dm().restoreBackup(saved);
    dm().tbl_Veranstaltung.first();
    EXPECT_EQ(dm().tbl_Veranstaltung.value("Bezeichnung").toString(), QStringLiteral("Vorher"));
    ASSERT_EQ(automatic().size(), 1);
    EXPECT_EQ(rows(QDir(dm().backupFolder()).filePath(automatic()[0]),
                   "select Bezeichnung as x from Veranstaltung"),
              QStringLiteral("Nachher"));
    exec("update Veranstaltung set Bezeichnung='Weiter'");  // the restored database works

    // A file that is not ours is refused and nothing changes.
    const QString foreign = path(QStringLiteral("fremd.add"));
    sqlite3* other = nullptr;
    sqlite3_open(QFile::encodeName(foreign).constData(), &other);
    sqlite3_exec(other, "create table Adressen (Name text)", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    try {
        dm().restoreBackup(foreign);
        FAIL();
    } catch (const SqlError& e) {
        EXPECT_TRUE(e.text().contains(QStringLiteral("keine Datensicherung von KranzlwettEx")))
            << e.text().toStdString();
    }
    EXPECT_EQ(scalar("select Bezeichnung from Veranstaltung").toString(), QStringLiteral("Weiter"));
}

TEST_F(BackupsTest, NormalEndLeavesTheDatabaseFileCompleteOnItsOwn) {
    exec("insert into Veranstaltung (Bezeichnung) values ('Gau')");
    const QString file = dm().Db.path();
    stopDataModule();
    EXPECT_LE(QFileInfo(file + "-wal").size(), 0);
    const QString alone = path(QStringLiteral("allein.add"));
    QFile::copy(file, alone);
    EXPECT_EQ(rows(alone, "select Bezeichnung as x from Veranstaltung"), QStringLiteral("Gau"));
}

}  // namespace
