#include "u_dm.h"

#include "platform/desktop/IniFile.h"
#include "platform/sql/SqlError.h"

#include <QDateTime>
#include <QDir>
#include <QFile>

namespace {

const QString kDatabaseFile = QStringLiteral("Kranzlwett.add");

const char* const kBatch1 =
    "alter table Teilnehmer add column WertungAlle double;\n"
    "alter table Gruppe add column Durchgaenge integer;\n"
    "alter table Rittern add column Durchgang integer;\n"
    "alter table Veranstaltung add column Locked logical;\n"
    "CREATE TABLE tmpMedallienspiegel (Veranstaltung_id Integer,Verein_id Integer,\n"
    "Platz1 Integer,Platz2 Integer,Platz3 Integer,Anzahl Integer,Punkte Integer);\n"
    "Create Index Punkte on tmpMedallienspiegel (Punkte DESC);\n"
    "Drop Index Teilnehmer.Wertung;\n"
    "Create Index Wertung on Teilnehmer (Wertung,WertungAlle,Rittern DESC);\n";

const char* const kBatch2 =
    "alter table Veranstaltung add column Untertitel char(50);\n"
    "alter table Veranstaltung add column Grundbeitrag double;\n"
    "alter table Gruppe add column Gebuehr double;\n"
    "alter table Veranstaltung_Richter add column Nr integer;\n"
    "alter table Gruppe_Richter add column Nr integer;\n"
    "alter table Teilnehmer add column Abgesagt logical;\n"
    "alter table Teilnehmer add column AnzeigeAlle logical;\n"
    "Create Index Abgesagt on Teilnehmer (Abgesagt);\n";

bool endsWithSeparator(const QString& folder) { return folder.endsWith('/') || folder.endsWith('\\'); }

}  // namespace

Tdm::Tdm(const QString& programFolder, QObject* parent) : QObject(parent), m_programFolder(programFolder) {
    tbl_Veranstaltung.setIndexName(QStringLiteral("DATUMDESC"));
    tbl_Veranstaltung.setFixedFields({"id", "Bezeichnung", "Untertitel", "Datum", "AnzRichter", "AnzRitter", "Ort",
                                      "Verein_id", "Auswertung", "ListenMitNamen", "Notiz", "Grundbeitrag",
                                      "Grundbeitrag1", "Locked", "Bankverbindung", "Zahlungstermin"});
    tbl_Veranstaltung.addLookupField(QStringLiteral("Veranstalter"), 50, QStringLiteral("Verein_id"), &tbl_Verein,
                                     QStringLiteral("id"), QStringLiteral("Bezeichnung"));

    tbl_Gruppe.setIndexName(QStringLiteral("VERANSTALTUNGSORT"));
    tbl_Gruppe.setMasterLink(&tbl_Veranstaltung, QStringLiteral("id"), QStringLiteral("Veranstaltung_id"));
    tbl_GruppeDisplay.setIndexName(QStringLiteral("SORT"));

    tbl_TeilnehmerNr.setFixedFields({"id", "Person_id", "Gruppe_id", "Nr"});
    tbl_Verein.setFixedFields({"id", "Ort", "Bezeichnung", "Logo", "Ansprechpartner", "EMail"});
    tbl_Richter.setFixedFields({"id", "Nachname", "Vorname", "Verein_id", "EMail"});
    tbl_Richter.addLookupField(QStringLiteral("Verein"), 50, QStringLiteral("Verein_id"), &tbl_Verein,
                               QStringLiteral("id"), QStringLiteral("Bezeichnung"));
}

Tdm::~Tdm() { DataModuleDestroy(); }

namespace {
// "Pfad" of kw.ini; a key without a value means the standard location as well.
QString databaseFolderSetting(const QString& programFolder) {
    IniFile kw(QDir(programFolder).filePath(QStringLiteral("kw.ini")));
    const QString folder = kw.readString(QStringLiteral("Datenbank"), QStringLiteral("Pfad"), QStringLiteral("Lokal"));
    return folder.isEmpty() ? QStringLiteral("Lokal") : folder;
}
}  // namespace

QString Tdm::databasePath() const {
    const QString folder = databaseFolderSetting(m_programFolder);
    if (folder == QLatin1String("Lokal"))
        return QDir(m_programFolder).filePath(QStringLiteral("Daten/") + kDatabaseFile);
    return endsWithSeparator(folder) ? folder + kDatabaseFile : folder + QDir::separator() + kDatabaseFile;
}

void Tdm::createDatabase(const QString& path) {
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder))
        throw SqlError(QStringLiteral("Der Ordner „%1“ kann nicht angelegt werden.").arg(QDir::toNativeSeparators(folder)));
    Database::create(path);
    Db.open(path);
    QFile script(QDir(m_programFolder).filePath(QStringLiteral("GenerateDb.sql")));
    if (!script.open(QIODevice::ReadOnly)) {
        Db.close();
        throw SqlError(QStringLiteral("Die Datei „%1“ kann nicht gelesen werden: %2")
                           .arg(QDir::toNativeSeparators(script.fileName()), script.errorString()));
    }
    qry_CreateDb.setSql(QString::fromUtf8(script.readAll()));
    try {
        qry_CreateDb.execSql();
    } catch (const SqlError&) {
        Db.close();
        throw;
    }
    Db.close();
}

void Tdm::DataModuleCreate() {
    const QString path = databasePath();
    // A database is only ever created at the standard location.
    if (databaseFolderSetting(m_programFolder) == QLatin1String("Lokal") && !QFileInfo::exists(path))
        createDatabase(path);

    IniFile ads(QDir(m_programFolder).filePath(QStringLiteral("ads.ini")));
    try {
        ads.writeString(QStringLiteral("Databases"), QStringLiteral("Kranzlwett"),
                        QDir::toNativeSeparators(path) + QStringLiteral(";D"));
    } catch (const std::runtime_error& e) {
        throw SqlError(QString::fromStdString(e.what()));
    }

    Db.open(path);
    m_backedUp = false;
    for (Table* table : {&tbl_Richter, &tbl_Person, &tbl_Wertung, &tbl_Veranstaltung_Verein, &tbl_Verein,
                         &tbl_Teilnehmer_Rittern, &tbl_Veranstaltung_Richter, &tbl_Gruppe_Richter,
                         &tbl_VereinVeranstalter, &tbl_Rittern})
        table->open();

    if (!tbl_Rittern.hasField(QStringLiteral("Durchgang")))
        upgradeBatch1();

    qry.close();
    qry.setSql(QStringLiteral("select * from Veranstaltung"));
    qry.open();
    if (!qry.hasField(QStringLiteral("Untertitel")))
        upgradeBatch2();

    for (Table* table : {&tbl_Rittern, &tbl_Gruppe, &tbl_Teilnehmer, &tbl_Veranstaltung, &tbl_MailParams, &tbl_MailSent})
        table->open();

    ig_scNew = 16384 + 'N';
    ig_scEdit = 16384 + 'E';
    ig_scDelete = 8192 + 46;  // VK_DELETE
    ig_scSave = 122;          // VK_F11
    ig_scCancel = 27;         // VK_ESCAPE
    ig_scSearch = 114;        // VK_F3
}

void Tdm::backupBeforeUpgrade() {
    if (m_backedUp)
        return;
    // Move what the write-ahead log holds into the file, so the copy has all of it.
    Db.exec(QStringLiteral("pragma wal_checkpoint(TRUNCATE)"));
    const QString backup =
        Db.path() + QStringLiteral(".bak-") + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    if (!QFile::copy(Db.path(), backup))
        throw SqlError(QStringLiteral("Vor dem Datenbank-Update konnte keine Sicherung „%1“ angelegt werden; "
                                      "die Datenbank wurde nicht verändert.")
                           .arg(QDir::toNativeSeparators(backup)));
    m_backedUp = true;
}

void Tdm::upgradeBatch1() {
    tbl_Rittern.close();
    qry.close();
    backupBeforeUpgrade();
    qry.setSql(QString::fromLatin1(kBatch1));
    qry.execSql();
}

void Tdm::upgradeBatch2() {
    tbl_Veranstaltung_Richter.close();
    tbl_Gruppe_Richter.close();
    qry.close();
    qry.setSql(QString());
    try {
        backupBeforeUpgrade();
        qry.setSql(QString::fromLatin1(kBatch2));
        qry.execSql();
    } catch (const SqlError& e) {
        emit errorRaised(QStringLiteral("Problem beim Datenbank-Update?\n\r") + e.text());
    }
    tbl_Veranstaltung_Richter.open();
    tbl_Gruppe_Richter.open();
}

void Tdm::DataModuleDestroy() {
    for (Table* table : {&tbl_Veranstaltung, &tbl_Gruppe, &tbl_GruppeDisplay, &tbl_Teilnehmer, &tbl_TeilnehmerNr,
                         &tbl_Person, &tbl_Verein, &tbl_VereinVeranstalter, &tbl_Richter, &tbl_Veranstaltung_Richter,
                         &tbl_Veranstaltung_Verein, &tbl_Gruppe_Richter, &tbl_Wertung, &tbl_Rittern,
                         &tbl_Teilnehmer_Rittern, &tbl_tmpMedallienspiegel, &tbl_MailParams, &tbl_MailSent})
        table->close();
    qry.close();
    qry_CreateDb.close();
    Db.close();
}
