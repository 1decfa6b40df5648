/*
 * Runs ProgramFolder::resolve against temporary folders and checks which folder the program's data
 * ends up in. The fixture points the XDG variables at a temporary home and fills a second folder
 * as if the program were installed there. With a writable program folder everything stays beside
 * the program; otherwise the shipped files are copied to the user's data folder and that copy is
 * used. The update test starts several times and edits files on both sides in between, so each
 * start builds on what the earlier one left.
 */
#include "platform/desktop/ProgramFolder.h"

#include "ProgramFolderFixture.h"
#include "data/u_dm.h"

#include <gtest/gtest.h>
#include <QFile>
#include <QTemporaryDir>

namespace {
// Creates the parent folders first, so a path in a new subfolder works, and replaces the content
// of an existing file. A failed ASSERT_TRUE leaves just this helper; the calling test goes on.
void write(const QString& path, const QByteArray& data) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(data);
}

// A file that cannot be opened reads as empty, so a comparison with some text also checks that the
// file is there.
QByteArray read(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// An installed program folder and a user whose data and config folders are fresh temporary ones.
class PerUserFolderTest : public ::testing::Test {
  protected:
    // The old values are taken in the initializer list, before the body overwrites them. The
    // environment belongs to the whole process, so without the restore in the destructor later
    // tests would point at folders that are already deleted.
    PerUserFolderTest() : m_oldData(qgetenv("XDG_DATA_HOME")), m_oldConfig(qgetenv("XDG_CONFIG_HOME")) {
        qputenv("XDG_DATA_HOME", m_home.filePath(QStringLiteral("share")).toUtf8());
        qputenv("XDG_CONFIG_HOME", m_home.filePath(QStringLiteral("config")).toUtf8());
        QFile::copy(shippedCreationScript(), installed(QStringLiteral("GenerateDb.sql")));
        write(installed(QStringLiteral("Report/ErgebnisGruppe.fr3")), "Ergebnis 1");
        write(installed(QStringLiteral("Report/Startliste.fr3")), "Start 1");
        write(installed(QStringLiteral("KranzlwettEx")), "ELF");
        QFile::setPermissions(installed(QStringLiteral("KranzlwettEx")),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    ~PerUserFolderTest() override {
        qputenv("XDG_DATA_HOME", m_oldData);
        qputenv("XDG_CONFIG_HOME", m_oldConfig);
    }

    QString installed(const QString& relative) const { return m_installed.filePath(relative); }
    QString user(const QString& relative) const {
        return QDir(ProgramFolder::userDataFolder()).filePath(relative);
    }
    // Stands for one start of the program. The false says that the program folder is not writable,
    // which has to be forced because the temporary folder really is.
    ProgramFolder start() const { return ProgramFolder::resolve(m_installed.path(), false); }

  private:
    QTemporaryDir m_home;
    QTemporaryDir m_installed;
    QByteArray m_oldData;
    QByteArray m_oldConfig;
};
}  // namespace

TEST_F(PerUserFolderTest, WritableProgramFolderKeepsEverythingBesideTheProgram) {
    const ProgramFolder folder = ProgramFolder::resolve(installed(QString()), true);
    EXPECT_FALSE(folder.perUser());
    EXPECT_EQ(QDir(folder.path()), QDir(installed(QString())));
    EXPECT_EQ(ProgramFolder::settingsFile(folder.path(), QStringLiteral("kw.ini")),
              installed(QStringLiteral("kw.ini")));
    EXPECT_FALSE(QDir(ProgramFolder::userDataFolder()).exists());

    // Writable for real: the test's own folder is; a system-wide install never is, even for root.
    EXPECT_FALSE(ProgramFolder::resolve(installed(QString())).perUser());
    EXPECT_TRUE(ProgramFolder::resolve(QStringLiteral("/usr/lib/kranzlwettex-fehlt")).perUser());
}

TEST_F(PerUserFolderTest, FirstStartCopiesShippedFilesAndTheDatabaseAndIniFilesGoToTheUsersFolders) {
    const ProgramFolder folder = start();
    ASSERT_TRUE(folder.perUser());
    EXPECT_EQ(folder.path(), ProgramFolder::userDataFolder());
    EXPECT_EQ(read(user(QStringLiteral("Report/ErgebnisGruppe.fr3"))), "Ergebnis 1");
    EXPECT_TRUE(QFileInfo(user(QStringLiteral("Report/ErgebnisGruppe.fr3"))).isWritable());
    EXPECT_FALSE(QFile::exists(user(QStringLiteral("KranzlwettEx"))));
    EXPECT_TRUE(folder.setAside().isEmpty());

    {
        // The block ends the data module before the files it wrote are checked.
        Tdm dm(folder.path());
        dm.DataModuleCreate();
    }
    // "Pfad" = "Lokal" still means "Daten" in the program folder, which is now the user's.
    EXPECT_TRUE(QFile::exists(user(QStringLiteral("Daten/Kranzlwett.add"))));
    const QString ads = QDir(ProgramFolder::userConfigFolder()).filePath(QStringLiteral("ads.ini"));
    EXPECT_TRUE(read(ads).contains("Kranzlwett.add;D")) << ads.toStdString();
    EXPECT_EQ(Tdm::kwIniPath(folder.path()),
              QDir(ProgramFolder::userConfigFolder()).filePath(QStringLiteral("kw.ini")));
    EXPECT_FALSE(QFile::exists(user(QStringLiteral("ads.ini"))));
    EXPECT_FALSE(QFile::exists(installed(QStringLiteral("ads.ini"))));
    EXPECT_FALSE(QDir(installed(QStringLiteral("Daten"))).exists());
}

TEST_F(PerUserFolderTest, AnUpdateReplacesUnchangedCopiesAndSetsNewerVersionsOfChangedOnesAside) {
    // The first start makes the copies that the update is compared with. After it one report
    // changes on the shipped side, one changes on both sides and one is new.
    start();
    write(user(QStringLiteral("Report/Startliste.fr3")), "Start mein");
    write(installed(QStringLiteral("Report/ErgebnisGruppe.fr3")), "Ergebnis 2");
    write(installed(QStringLiteral("Report/Startliste.fr3")), "Start 2");
    write(installed(QStringLiteral("Report/Neu.fr3")), "Neu 1");

    const ProgramFolder updated = start();
    EXPECT_EQ(read(user(QStringLiteral("Report/ErgebnisGruppe.fr3"))), "Ergebnis 2");
    EXPECT_EQ(read(user(QStringLiteral("Report/Neu.fr3"))), "Neu 1");
    EXPECT_EQ(read(user(QStringLiteral("Report/Startliste.fr3"))), "Start mein");
    EXPECT_EQ(updated.setAside(), QStringList{QStringLiteral("Report/Startliste.fr3")});
    EXPECT_EQ(read(QDir(updated.setAsideFolder()).filePath(QStringLiteral("Report/Startliste.fr3"))),
              "Start 2");

    // Told once: the next start with the same shipped files finds nothing new.
    EXPECT_TRUE(start().setAside().isEmpty());
    EXPECT_EQ(read(user(QStringLiteral("Report/Startliste.fr3"))), "Start mein");

    // A copy the user deleted comes back as shipped.
    QFile::remove(user(QStringLiteral("Report/Startliste.fr3")));
    start();
    // The copy comes from the present shipped file, so it is "Start 2" and neither the first
    // version nor the user's text.
    EXPECT_EQ(read(user(QStringLiteral("Report/Startliste.fr3"))), "Start 2");
}
