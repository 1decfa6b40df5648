/*
 * Settles from kw.ini where the data lies and brings a new database into being there. The
 * constructor reads the server string and the file path once, and the other methods build on these
 * two. On a server, connectServer comes first and prepareServer then fills an empty database; a
 * local file is made by createAt. Both ways run GenerateDb.sql, and scriptFailure words their
 * errors.
 */
#include "DatabaseFile.h"

#include "QuotedPath.h"
#include "SchemaUpgrade.h"
#include "platform/desktop/IniFile.h"
#include "platform/desktop/PasswordProtection.h"
#include "platform/desktop/ProgramFolder.h"
#include "platform/sql/ConnectionString.h"
#include "platform/sql/Database.h"
#include "platform/sql/Engine.h"
#include "platform/sql/Query.h"
#include "platform/sql/ScriptRunner.h"
#include "platform/sql/SqlDialect.h"
#include "platform/sql/SqlError.h"
#include "platform/sql/Statement.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QSysInfo>

namespace {

const QString kDatabaseFile = QStringLiteral("Kranzlwett.add");
const QString kStandardLocation = QStringLiteral("Lokal");
const QString kSection = QStringLiteral("Datenbank");
const QString kServerKey = QStringLiteral("Server");
const QString kPasswordKey = QStringLiteral("Passwort");

// The tables the creation script must have made before a new database takes its place.
const char* const kSchemaTables[] = {"Person",
                                     "Veranstaltung",
                                     "Gruppe",
                                     "Teilnehmer",
                                     "Richter",
                                     "Veranstaltung_Richter",
                                     "Wertung",
                                     "Rittern",
                                     "Gruppe_Richter",
                                     "Veranstaltung_Verein",
                                     "Verein",
                                     "Teilnehmer_Rittern",
                                     "tmpMedallienspiegel",
                                     "MailParams",
                                     "MailSent"};

// The empty suffix stands for the database file itself, the others for files that may lie beside
// it. Removing a file that does not exist does no harm, so this also works when nothing is there.
void removeWithCompanions(const QString& path) {
    for (const char* suffix : {"", "-wal", "-shm", "-journal", ".lock"})
        QFile::remove(path + QLatin1String(suffix));
}

bool endsWithSeparator(const QString& folder) {
    return folder.endsWith('/') || folder.endsWith('\\');
}

// "Pfad" of kw.ini; a key without a value means the standard location as well.
QString databaseFolderSetting(const QString& programFolder) {
    IniFile kw(DatabaseFile::kwIniPath(programFolder));
    const QString folder = kw.readString(kSection, QStringLiteral("Pfad"), kStandardLocation);
    return folder.isEmpty() ? kStandardLocation : folder;
}

}  // namespace

// The file path is worked out even when a server is set. "Lokal" leads to Daten/Kranzlwett.add in
// the program folder; any other value is taken as a folder, so "/srv/kw" and "/srv/kw/" both give
// "/srv/kw/Kranzlwett.add". The comparison is case-sensitive: "lokal" would be a folder name. A
// server entry of blanks counts as none.
DatabaseFile::DatabaseFile(const QString& programFolder) : m_programFolder(programFolder) {
    m_server = IniFile(kwIniPath(programFolder)).readString(kSection, kServerKey, QString()).trimmed();
    const QString folder = databaseFolderSetting(programFolder);
    m_standardLocation = folder == kStandardLocation;
    if (m_standardLocation)
        m_path = QDir(programFolder).filePath(QStringLiteral("Daten/") + kDatabaseFile);
    else
        m_path =
            endsWithSeparator(folder) ? folder + kDatabaseFile : folder + QDir::separator() + kDatabaseFile;
}

// Read from kw.ini at each call, so a changed entry takes effect without a new object. A value of
// blanks counts as none.
QString DatabaseFile::seatName() const {
    const QString seat =
        IniFile(kwIniPath(m_programFolder)).readString(kSection, QStringLiteral("Arbeitsplatz"), QString());
    return seat.trimmed().isEmpty() ? QSysInfo::machineHostName() : seat.trimmed();
}

QString DatabaseFile::kwIniPath(const QString& programFolder) {
    return ProgramFolder::settingsFile(programFolder, QStringLiteral("kw.ini"));
}

// Looks at the local file only and does not ask whether a server is set.
bool DatabaseFile::isFirstStart() const {
    return m_standardLocation && !QFileInfo::exists(m_path);
}

void DatabaseFile::writeAlias(const Database& db) const {
    IniFile ads(ProgramFolder::settingsFile(m_programFolder, QStringLiteral("ads.ini")));
    try {
        // The connection `db` really has decides, not the setting: with a server configured but
        // the local file open, the file is entered. The ending ";S" marks a server, ";D" a file.
        ads.writeString(QStringLiteral("Databases"), QStringLiteral("Kranzlwett"),
                        db.isServer() ? ConnectionString::withoutPassword(m_server) + QStringLiteral(";S")
                                      : QDir::toNativeSeparators(m_path) + QStringLiteral(";D"));
    } catch (const std::runtime_error& e) {
        // Turned into SqlError so that callers have a single error type to catch.
        throw SqlError(QString::fromStdString(e.what()));
    }
}

QString DatabaseFile::creationScript() const {
    const QString scriptPath = QDir(m_programFolder).filePath(QStringLiteral("GenerateDb.sql"));
    QFile file(scriptPath);
    if (!file.open(QIODevice::ReadOnly))
        throw SqlError(QStringLiteral("Die Datei %1 kann nicht gelesen werden: %2. Die Datenbank wurde nicht "
                                      "angelegt.")
                           .arg(quotedPath(scriptPath), file.errorString()));
    return QString::fromUtf8(file.readAll());
}

// A ScriptError carries the line of the faulty statement. Any other SqlError is worded as an
// incomplete script, which fits the table check in createAt.
SqlError DatabaseFile::scriptFailure(const SqlError& error) const {
    const QString scriptPath = QDir(m_programFolder).filePath(QStringLiteral("GenerateDb.sql"));
    if (const auto* inScript = dynamic_cast<const ScriptError*>(&error))
        return SqlError(
            QStringLiteral("Die Datei %1 enthält in Zeile %2 einen Fehler: %3 Die Datenbank wurde "
                           "nicht angelegt.")
                .arg(quotedPath(scriptPath))
                .arg(inScript->line())
                .arg(inScript->text()));
    return SqlError(QStringLiteral("Die Datei %1 ist unvollständig: %2 Die Datenbank wurde nicht angelegt.")
                        .arg(quotedPath(scriptPath), error.text()));
}

// Although const, this may rewrite kw.ini.
QString DatabaseFile::serverConnection() const {
    IniFile kw(kwIniPath(m_programFolder));
    const PasswordProtection protection = PasswordProtection::forUser();
    try {
        const QString inClear = ConnectionString::password(m_server);
        if (!inClear.isEmpty()) {
            // The protected password is written before the clear text is taken out. If the program
            // stops in between, both are there and the next call repeats the move; the other order
            // could lose the password.
            kw.writeString(kSection, kPasswordKey, protection.protect(inClear));
            kw.writeString(kSection, kServerKey, ConnectionString::withoutPassword(m_server));
        }
        const QString stored = kw.readString(kSection, kPasswordKey, QString());
        // m_server still holds the text read in the constructor, possibly with the clear password,
        // so it is stripped again before the stored one is put in.
        return ConnectionString::withPassword(ConnectionString::withoutPassword(m_server),
                                              protection.reveal(stored));
    } catch (const PasswordProtection::Error& e) {
        throw SqlError(QStringLiteral("Das Passwort für den Datenbankserver in %1 kann nicht gelesen oder "
                                      "geschützt werden: %2")
                           .arg(quotedPath(kw.path()), e.text()));
    } catch (const std::runtime_error& e) {
        throw SqlError(QString::fromStdString(e.what()));
    }
}

void DatabaseFile::connectServer(Database& db) const {
    db.connectServer(serverConnection());
    // Needs GenerateDb.sql on every connection, even when the server already has its tables.
    db.engine().learnSpellings(creationScript());
}

void DatabaseFile::prepareServer(Database& db, Query& script) const {
    const QStringList present = db.engine().tables();
    // One core table is enough to leave the database alone, so a partial schema is not completed
    // here. The names are lowered because they are compared with the engine's list.
    const bool hasSchema =
        std::any_of(SchemaUpgrade::coreTables().begin(), SchemaUpgrade::coreTables().end(),
                    [&](const QString& table) { return present.contains(table.toLower()); });
    if (hasSchema)
        return;
    const QString text = creationScript();
    try {
        // Preparation and script share one transaction, and the commit comes last: an error in
        // either leaves the block uncommitted. The script query is emptied on both ways out so
        // that it does not keep the whole creation text.
        Transaction transaction(db);
        for (const QString& statement : SqlDialect::serverPreparation()) db.exec(statement);
        script.setSql(text);
        script.execSql();
        script.setSql(QString());
        transaction.commit();
    } catch (const SqlError& e) {
        script.setSql(QString());
        throw scriptFailure(e);
    }
}

void DatabaseFile::createAt(Database& db, Query& script, const QString& path) const {
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder))
        throw SqlError(QStringLiteral("Der Ordner „%1“ kann nicht angelegt werden.")
                           .arg(QDir::toNativeSeparators(folder)));
    // Read before the database file is begun, so an unreadable script leaves no file behind.
    const QString text = creationScript();

    // The new database is made under a temporary name and takes its place only when it is whole:
    // a failure or a kill in between never leaves a half-made database under the final name.
    const QString temporary = path + QStringLiteral(".neu");
    // Remains of an attempt that was killed would stand in the way of the new file.
    removeWithCompanions(temporary);
    // Runs on every way out, and is set up before db.create so that a failed creation is cleaned
    // up too. It closes first because Windows does not delete open files. After success the
    // temporary name is already gone and there is nothing left to remove.
    const auto discard = qScopeGuard([&] {
        db.close();
        removeWithCompanions(temporary);
    });
    db.create(temporary);
    try {
        script.setSql(text);
        script.execSql();
        script.setSql(QString());
        for (const char* table : kSchemaTables) {
            // SQLite compares the name exactly here, so the script must spell each table as the
            // list does.
            Statement find(db, QStringLiteral("select 1 from sqlite_master where type='table' and name=?1"));
            find.bind(1, QLatin1String(table));
            if (!find.step())
                throw SqlError(
                    QStringLiteral("Die Tabelle „%1“ wird darin nicht angelegt.").arg(QLatin1String(table)));
        }
        // Brings everything from the write-ahead log into the main file, since only that file is
        // renamed below.
        db.exec(QStringLiteral("pragma wal_checkpoint(TRUNCATE)"));
    } catch (const SqlError& e) {
        throw scriptFailure(e);
    }
    db.close();
    // QFile::rename refuses an existing target, so a database already at `path` is not
    // overwritten.
    if (!QFile::rename(temporary, path))
        throw SqlError(
            QStringLiteral("Die neue Datenbank kann nicht unter %1 abgelegt werden.").arg(quotedPath(path)));
}
