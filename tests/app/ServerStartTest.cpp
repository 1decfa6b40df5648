/*
 * Starts the program on a database server named in kw.ini and checks what it leaves on disk and
 * says to the user. A test writes kw.ini first and starts the data module or the whole program
 * afterwards, since the connection is taken from that file at the start. The settings are then
 * read back from the files, not from the running program. Dialog answers and the key folder are
 * process-wide, so the fixture sets them up before a start and takes them back at the end.
 */
#include "PgCluster.h"
#include "ProgramFolderFixture.h"
#include "app/Program.h"
#include "data/DatabaseFile.h"
#include "data/u_dm.h"
#include "platform/desktop/IniFile.h"
#include "platform/desktop/PasswordProtection.h"
#include "platform/sql/Statement.h"
#include "ui/Dialogs.h"

#include <QStandardPaths>

namespace {

// kw.ini naming a database server: the start on it, the password kept out of kw.ini, and the local
// file offered when the server gives no connection.
class ServerStartTest : public ProgramFolderTest {
  protected:
    ServerStartTest() {
        QStandardPaths::setTestModeEnabled(true);
        // The key for protected passwords lies in the test's own folder, so a run does not touch
        // the user's key. It has to be set before the first start, which may already protect a
        // password.
        PasswordProtection::setUserKeyFolder(path(QStringLiteral("key")));
        Dialogs::startScript();
    }
    ~ServerStartTest() override {
        Dialogs::stopScript();
        PasswordProtection::setUserKeyFolder(QString());
    }
    void useServer(const QString& connection) {
        // Replaces the whole file, so a Passwort entry from an earlier start is gone as well.
        writeFile(QStringLiteral("kw.ini"), "[Datenbank]\nServer=" + connection.toUtf8() + '\n');
    }
    QString setting(const QString& key) {
        return IniFile(path(QStringLiteral("kw.ini"))).readString(QStringLiteral("Datenbank"), key, {});
    }
};

TEST_F(ServerStartTest, AnEmptyServerDatabaseGetsTheSchemaAndKeepsItsDataOverARestart) {
    useServer(PgCluster::shared().createDatabase());
    startDataModule();
    ASSERT_TRUE(dm().Db.isServer());
    exec(QStringLiteral("insert into Verein (Ort, Bezeichnung) values ('Ruhpolding', 'GTEV')"));
    // The second start meets a database that already has its tables; it must take them as they are
    // and keep the row.
    stopDataModule();

    startDataModule();
    EXPECT_EQ(scalar(QStringLiteral("select Ort from Verein")).toString(), QStringLiteral("Ruhpolding"));
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("Daten/Kranzlwett.add"))));

    // Column names come back as the program spells them (grid headers, exports, the designer's data
    // tree show them), though the server folds them to lower case.
    Statement names(
        dm().Db, QStringLiteral("select *, count(*) over () as AnzahlVereine, Ort as \"ORT\" from Verein"));
    QStringList columns;
    for (int i = 0; i < names.columnCount(); ++i) columns << names.columnName(i);
    // Three ways to a name: a column from the star, an alias without quotes, which the server
    // folds, and a quoted alias. The last must stay ORT and not turn into the column's own
    // spelling Ort.
    EXPECT_TRUE(columns.contains(QLatin1String("Bezeichnung"))) << columns.join(',').toStdString();
    EXPECT_TRUE(columns.contains(QLatin1String("AnzahlVereine")));
    EXPECT_TRUE(columns.contains(QLatin1String("ORT")));
}

TEST_F(ServerStartTest, APasswordInTheConnectionStringMovesProtectedOutOfIt) {
    const QString connection = PgCluster::shared().createDatabase();
    // The password is geh eim's: the blank forces the quotes in the connection string, and the
    // apostrophe inside needs a backslash.
    useServer(connection + QStringLiteral(" password='geh eim\\'s'"));
    startDataModule();
    EXPECT_TRUE(dm().Db.isServer());

    const QString kwIni = QString::fromUtf8(readFile(QStringLiteral("kw.ini")));
    EXPECT_FALSE(kwIni.contains(QLatin1String("geh eim"))) << kwIni.toStdString();
    // The rest must equal the original string exactly, without even the blank that stood before
    // the password.
    EXPECT_EQ(setting(QStringLiteral("Server")), connection);
    EXPECT_TRUE(PasswordProtection::isProtected(setting(QStringLiteral("Passwort"))));
    // Report templates reach the server through the program's connection; the alias names it without
    // the password.
    const QString alias = IniFile(path(QStringLiteral("ads.ini")))
                              .readString(QStringLiteral("Databases"), QStringLiteral("Kranzlwett"), {});
    EXPECT_TRUE(alias.endsWith(QLatin1String(";S"))) << alias.toStdString();
    EXPECT_FALSE(alias.contains(QLatin1String("password")));
    // Put together again for connecting, the string carries the password quoted and escaped as it
    // was typed.
    EXPECT_TRUE(DatabaseFile(path()).serverConnection().endsWith(QLatin1String("password='geh eim\\'s'")));
}

TEST_F(ServerStartTest, AnUnreachableServerIsNamedAndTheLocalFileOffered) {
    // A host given as a path means a folder with the server's socket. This one does not exist, so
    // the connection fails without any network.
    const QString unreachable =
        QStringLiteral("host=%1 dbname=kranzlwett user=kw").arg(path(QStringLiteral("nowhere")));
    struct Case {
        QMessageBox::StandardButton answer;
        bool onFile;
    };
    for (const Case c : {Case{QMessageBox::Yes, true}, Case{QMessageBox::No, false}}) {
        useServer(unreachable);
        // A fresh script for each answer, so that texts.first() is the question of this round.
        Dialogs::stopScript();
        Dialogs::startScript();
        Dialogs::setNextAnswer(c.answer);
        // Lives for one round of the loop, so the second start does not meet a database still open
        // from the first.
        Program program(path());
        const QStringList texts = Dialogs::texts();
        ASSERT_FALSE(texts.isEmpty());
        EXPECT_TRUE(texts.first().contains(QLatin1String("Der Datenbankserver ist nicht erreichbar")));
        EXPECT_TRUE(texts.first().contains(QStringLiteral("Datenbank „kranzlwett“")))
            << texts.first().toStdString();
        EXPECT_TRUE(texts.first().contains(path(QStringLiteral("nowhere")))) << texts.first().toStdString();
        EXPECT_TRUE(texts.first().endsWith(QLatin1String("Mit der lokalen Datenbankdatei starten?")));
        EXPECT_EQ(program.dm.Db.isOpen(), c.onFile);
        if (c.onFile)
            EXPECT_EQ(program.dm.Db.path(), path(QStringLiteral("Daten/Kranzlwett.add")));
        else
            EXPECT_EQ(texts.last(), QStringLiteral("Ohne Datenbank kann nicht gearbeitet werden."));
    }
}

}  // namespace
