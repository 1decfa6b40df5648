#include "u_dm.h"

#include "MailStore.h"
#include "platform/desktop/IniFile.h"
#include "platform/desktop/ProgramFolder.h"
#include "platform/sql/DatabaseBackup.h"
#include "platform/sql/ScriptRunner.h"
#include "platform/sql/SqlError.h"
#include "platform/sql/SqlText.h"
#include "platform/sql/Statement.h"

#include <QBuffer>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QScopeGuard>

namespace {

const QString kDatabaseFile = QStringLiteral("Kranzlwett.add");

// One step of the two upgrade batches, applied only when its effect is missing.
struct UpgradeStep {
    enum Kind { Column, Table, Index } kind;
    const char* table;
    const char* name;  // the column, table or index the step makes
    const char* sql;
};

// Batch 1, then batch 2, in their statements' order. Batch 1 replaces the ranking index of
// Teilnehmer by one over the three ranking keys, descending; the step drops the old one first.
const UpgradeStep kUpgradeSteps[] = {
    {UpgradeStep::Column, "Teilnehmer", "WertungAlle",
     "alter table Teilnehmer add column WertungAlle double"},
    {UpgradeStep::Column, "Gruppe", "Durchgaenge", "alter table Gruppe add column Durchgaenge integer"},
    {UpgradeStep::Column, "Rittern", "Durchgang", "alter table Rittern add column Durchgang integer"},
    {UpgradeStep::Column, "Veranstaltung", "Locked", "alter table Veranstaltung add column Locked logical"},
    {UpgradeStep::Table, "tmpMedallienspiegel", "tmpMedallienspiegel",
     "CREATE TABLE tmpMedallienspiegel (Veranstaltung_id Integer,Verein_id Integer,\n"
     "Platz1 Integer,Platz2 Integer,Platz3 Integer,Anzahl Integer,Punkte Integer)"},
    {UpgradeStep::Index, "tmpMedallienspiegel", "Punkte",
     "Create Index Punkte on tmpMedallienspiegel (Punkte DESC)"},
    {UpgradeStep::Index, "Teilnehmer", "Wertung",
     "Create Index Wertung on Teilnehmer (Wertung,WertungAlle,Rittern DESC)"},
    {UpgradeStep::Column, "Veranstaltung", "Untertitel",
     "alter table Veranstaltung add column Untertitel char(50)"},
    {UpgradeStep::Column, "Veranstaltung", "Grundbeitrag",
     "alter table Veranstaltung add column Grundbeitrag double"},
    {UpgradeStep::Column, "Gruppe", "Gebuehr", "alter table Gruppe add column Gebuehr double"},
    {UpgradeStep::Column, "Veranstaltung_Richter", "Nr",
     "alter table Veranstaltung_Richter add column Nr integer"},
    {UpgradeStep::Column, "Gruppe_Richter", "Nr", "alter table Gruppe_Richter add column Nr integer"},
    {UpgradeStep::Column, "Teilnehmer", "Abgesagt", "alter table Teilnehmer add column Abgesagt logical"},
    {UpgradeStep::Column, "Teilnehmer", "AnzeigeAlle",
     "alter table Teilnehmer add column AnzeigeAlle logical"},
    {UpgradeStep::Index, "Teilnehmer", "Abgesagt", "Create Index Abgesagt on Teilnehmer (Abgesagt)"},
    // Ours, beyond the two batches. The range a plausible mark lies in; existing events get 0 to 10.
    {UpgradeStep::Column, "Veranstaltung", "MarkMin",
     "alter table Veranstaltung add column MarkMin double default 0"},
    {UpgradeStep::Column, "Veranstaltung", "MarkMax",
     "alter table Veranstaltung add column MarkMax double default 10"},
    // Tables of their own, so that the tables above keep their columns.
    {UpgradeStep::Table, "MarkJournal", "MarkJournal",
     "CREATE TABLE MarkJournal (id AutoInc,Veranstaltung_id Integer,Gruppe_id Integer,Kind Char(10),\n"
     "Teilnehmer_id Integer,Richter_id Integer,Durchgang Integer,Teilnehmer_Rittern_id Integer,\n"
     "MarkId Integer,OldValue Double,NewValue Double,ChangedAt TimeStamp,Computer Char(60),\n"
     "UserName Char(60),PlacesNoted Logical)"},
    {UpgradeStep::Index, "MarkJournal", "Gruppe_id", "Create Index Gruppe_id on MarkJournal (Gruppe_id)"},
    {UpgradeStep::Index, "MarkJournal", "Veranstaltung_id",
     "Create Index Veranstaltung_id on MarkJournal (Veranstaltung_id)"},
    {UpgradeStep::Index, "MarkJournal", "MarkId", "Create Index MarkId on MarkJournal (MarkId)"},
    {UpgradeStep::Table, "ReplacedTieBreak", "ReplacedTieBreak",
     "CREATE TABLE ReplacedTieBreak (Teilnehmer_Rittern_id Integer,ReplacedAt TimeStamp)"},
    {UpgradeStep::Index, "ReplacedTieBreak", "Teilnehmer_Rittern_id",
     "Create Index Teilnehmer_Rittern_id on ReplacedTieBreak (Teilnehmer_Rittern_id)"},
    {UpgradeStep::Table, "GroupResultNote", "GroupResultNote",
     "CREATE TABLE GroupResultNote (Gruppe_id Integer,Note Char(80))"},
    {UpgradeStep::Index, "GroupResultNote", "Gruppe_id",
     "Create Index Gruppe_id on GroupResultNote (Gruppe_id)"},
    // The judge analysis as last worked out, for the template "Richteranalyse".
    {UpgradeStep::Table, "JudgeAnalysisRow", "JudgeAnalysisRow",
     "CREATE TABLE JudgeAnalysisRow (Pos Integer,Nr Char(6),Richter Char(62),Verein Char(70),\n"
     "Wertungen Char(8),Mittel Char(12),Abweichung Char(12),Gestrichen Char(12),Rang Char(20),\n"
     "EigenerVerein Char(30),AndereVereine Char(30))"},
    {UpgradeStep::Table, "JudgeAnalysisInfo", "JudgeAnalysisInfo",
     "CREATE TABLE JudgeAnalysisInfo (Umfang Char(200),Grundlage Char(200),Erlaeuterung Memo,Diagramm Blob)"},
    // What the clubs' returned entry forms brought, for the confirmation "Meldungen".
    {UpgradeStep::Table, "EntryLog", "EntryLog",
     "CREATE TABLE EntryLog (id AutoInc,Veranstaltung_id Integer,Verein_id Integer,Gruppe_id Integer,\n"
     "Person_id Integer,Nachname Char(30),Vorname Char(30),Jahrgang Integer,Gruppe Char(50),Result Char(20),\n"
     "Note Char(200),FileName Char(100),Line Integer,ReadAt TimeStamp)"},
    {UpgradeStep::Index, "EntryLog", "Veranstaltung_id",
     "Create Index Veranstaltung_id on EntryLog (Veranstaltung_id,Verein_id)"},
};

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

QString nativeQuoted(const QString& path) {
    return QStringLiteral("„%1“").arg(QDir::toNativeSeparators(path));
}

void removeWithCompanions(const QString& path) {
    for (const char* suffix : {"", "-wal", "-shm", "-journal", ".lock"})
        QFile::remove(path + QLatin1String(suffix));
}

bool endsWithSeparator(const QString& folder) {
    return folder.endsWith('/') || folder.endsWith('\\');
}

const char* const kGrpTeiln =
    "select t.Nr,t.Abgesagt,p.Nachname,p.Vorname,CASE WHEN p.Geschlecht=1 THEN 'm' ELSE 'w' END as "
    "Geschlecht,\n"
    "COALESCE(v.Bezeichnung,v.Ort) as Verein,p.id,p.Jahrgang,t.Wertung,t.WertungAlle as "
    "Alle,t.Platz,t.Rittern\n"
    "from Gruppe g, Teilnehmer t, Person p left outer join Verein v on (p.Verein_id=v.id)\n"
    "where g.id=t.Gruppe_id and t.Person_id=p.id and \n"
    "g.id=:Gruppe_id\n"
    "order by t.Platz,t.Nr";

const char* const kVerstRicht =
    "select vr.Nr,r.*,COALESCE(v.Bezeichnung,v.Ort) as Verein\n"
    "from Veranstaltung_Richter vr,Richter r \n"
    "left outer join Verein v on (r.Verein_id=v.id)\n"
    "where r.id=vr.Richter_id\n"
    "and vr.Veranstaltung_id=:Veranstaltung_id\n"
    "order by vr.Nr,r.Nachname collate german,r.Vorname collate german,v.Bezeichnung collate german";

const char* const kVerstVerein =
    "select COALESCE(v.Bezeichnung,v.Ort) as Vereinsname,v.id,v.Ansprechpartner,v.EMail\n"
    "from Verein v, Veranstaltung_Verein vv\n"
    "where v.id=vv.Verein_id and vv.Veranstaltung_id=:Veranstaltung_id\n"
    "order by 1 collate german";

const char* const kGrpRicht =
    "select r.*,v.Bezeichnung as Verein,gr.Nr,gr.id as GR_id\n"
    "from Gruppe_Richter gr,Richter r \n"
    "left outer join Verein v on (r.Verein_id=v.id)\n"
    "where r.id=gr.Richter_id \n"
    "and gr.Gruppe_id=:Gruppe_id\n"
    "order by gr.Nr,r.Nachname collate german,r.Vorname collate german,v.Bezeichnung collate german";

const char* const kRichtWert =
    "select r.*,gr.Nr\n"
    "from Gruppe_Richter gr,Richter r \n"
    "where r.id=gr.Richter_id \n"
    "and gr.Gruppe_id=:Gruppe_id\n"
    "order by gr.Nr,r.Nachname collate german,r.Vorname collate german";

const char* const kDispGrp =
    "select TRIM(CAST(t.Nr AS TEXT))||' '||TRIM(COALESCE(p.Nachname,''))||' '||TRIM(p.Vorname) as Name,\n"
    "COALESCE(v.Bezeichnung,v.Ort) as Verein,t.Nr\n"
    "from Gruppe g, Teilnehmer t, Person p left outer join Verein v on (p.Verein_id=v.id)\n"
    "where g.id=t.Gruppe_id and t.Person_id=p.id and Abgesagt=False and \n"
    "g.id=:Gruppe_id\n"
    "order by t.Nr";

QString text(const char* sql) {
    return QString::fromUtf8(sql);
}

// Reads an id or number; NULL reads as 0.
int toInt(const QVariant& value) {
    return value.isNull() ? 0 : value.toInt();
}

}  // namespace

Tdm::Tdm(const QString& programFolder, QObject* parent) : QObject(parent), m_programFolder(programFolder) {
    tbl_Veranstaltung.setIndexName(QStringLiteral("DATUMDESC"));
    tbl_Veranstaltung.setFixedFields({"id", "Bezeichnung", "Untertitel", "Datum", "AnzRichter", "AnzRitter",
                                      "Ort", "Verein_id", "Auswertung", "ListenMitNamen", "Notiz",
                                      "Grundbeitrag", "Grundbeitrag1", "Locked", "Bankverbindung",
                                      "Zahlungstermin", "MarkMin", "MarkMax"});
    tbl_Veranstaltung.addLookupField(QStringLiteral("Veranstalter"), 50, QStringLiteral("Verein_id"),
                                     &tbl_Verein, QStringLiteral("id"), QStringLiteral("Bezeichnung"));

    tbl_Gruppe.setIndexName(QStringLiteral("VERANSTALTUNGSORT"));
    tbl_Gruppe.setMasterLink(&tbl_Veranstaltung, QStringLiteral("id"), QStringLiteral("Veranstaltung_id"));
    tbl_GruppeDisplay.setIndexName(QStringLiteral("SORT"));

    // A new group goes after the event's last one; the first group of an event gets 0.
    const auto gruppeBeforePost = [this](Table& table) {
        if (table.state() != Cursor::State::Insert)
            return;
        const QVariant event = table.value(QStringLiteral("Veranstaltung_id"));
        Query maxSort(Db);
        maxSort.setSql(
            QStringLiteral("select Max(Sort)+1 from Gruppe where Veranstaltung_id=%1").arg(toInt(event)));
        maxSort.open();
        table.setValue(QStringLiteral("Sort"), toInt(maxSort.valueAt(0, 0)));
    };
    tbl_Gruppe.beforePost = gruppeBeforePost;
    tbl_GruppeDisplay.beforePost = gruppeBeforePost;
    tbl_Gruppe.afterScroll = [this](Cursor&) { emit GruppeAfterScroll(); };

    tbl_TeilnehmerNr.setFixedFields({"id", "Person_id", "Gruppe_id", "Nr"});
    // Found by lookup, so showing the rows leaves the current person and club where they are.
    tbl_TeilnehmerNr.addCalculatedField(QStringLiteral("Name"), 40, [this](const CursorRow& row) {
        const QVariant person = row.value(QStringLiteral("Person_id"));
        if (!tbl_Person.isOpen() || person.isNull() ||
            tbl_Person.lookup(QStringLiteral("id"), person, QStringLiteral("id")).isNull())
            return QVariant();
        return QVariant(
            tbl_Person.lookup(QStringLiteral("id"), person, QStringLiteral("Nachname")).toString() +
            QLatin1Char(' ') +
            tbl_Person.lookup(QStringLiteral("id"), person, QStringLiteral("Vorname")).toString());
    });
    tbl_TeilnehmerNr.addCalculatedField(QStringLiteral("Verein"), 50, [this](const CursorRow& row) {
        const QVariant person = row.value(QStringLiteral("Person_id"));
        if (!tbl_Person.isOpen() || person.isNull())
            return QVariant();
        const QVariant club = tbl_Person.lookup(QStringLiteral("id"), person, QStringLiteral("Verein_id"));
        if (club.isNull() || !tbl_Verein.isOpen())
            return QVariant();
        return tbl_Verein.lookup(QStringLiteral("id"), club, QStringLiteral("Ort"));
    });

    // A club's whole history holds hundreds of thousands of persons: the search reads the rows it shows.
    qry_PersonSearch.setPageSize(500);

    tbl_Verein.setFixedFields({"id", "Ort", "Bezeichnung", "Logo", "Ansprechpartner", "EMail"});
    tbl_Verein.addCalculatedField(QStringLiteral("Verein"), 30, [](const CursorRow& row) {
        const QVariant name = row.value(QStringLiteral("Bezeichnung"));
        return name.toString().trimmed().isEmpty() ? row.value(QStringLiteral("Ort")) : name;
    });
    tbl_Richter.setFixedFields({"id", "Nachname", "Vorname", "Verein_id", "EMail"});
    tbl_Richter.addLookupField(QStringLiteral("Verein"), 50, QStringLiteral("Verein_id"), &tbl_Verein,
                               QStringLiteral("id"), QStringLiteral("Bezeichnung"));

    qry_GrpTeiln.setSql(text(kGrpTeiln));
    qry_VerstRicht.setSql(text(kVerstRicht));
    qry_VerstVerein.setSql(text(kVerstVerein));
    qry_GrpRicht.setSql(text(kGrpRicht));
    qry_RichtWert.setSql(text(kRichtWert));
    qry_RichtWert.afterScroll = [this](Cursor& judges) {
        if (tbl_Richter.isOpen() && judges.recNo() >= 0)
            tbl_Richter.locate({QStringLiteral("id")}, {judges.value(QStringLiteral("id"))});
    };
    qry_DispGrpAktuell.setSql(text(kDispGrp));
    qry_DispGrpVorbereiten.setSql(text(kDispGrp));
}

Tdm::~Tdm() {
    DataModuleDestroy();
}

QString Tdm::kwIniPath(const QString& programFolder) {
    return ProgramFolder::settingsFile(programFolder, QStringLiteral("kw.ini"));
}

namespace {
// "Pfad" of kw.ini; a key without a value means the standard location as well.
QString databaseFolderSetting(const QString& programFolder) {
    IniFile kw(Tdm::kwIniPath(programFolder));
    const QString folder =
        kw.readString(QStringLiteral("Datenbank"), QStringLiteral("Pfad"), QStringLiteral("Lokal"));
    return folder.isEmpty() ? QStringLiteral("Lokal") : folder;
}

QString databasePath(const QString& programFolder, const QString& folderSetting) {
    if (folderSetting == QLatin1String("Lokal"))
        return QDir(programFolder).filePath(QStringLiteral("Daten/") + kDatabaseFile);
    return endsWithSeparator(folderSetting) ? folderSetting + kDatabaseFile
                                            : folderSetting + QDir::separator() + kDatabaseFile;
}
}  // namespace

const QStringList& Tdm::coreTables() {
    static const QStringList tables{"Person",  "Veranstaltung", "Gruppe",  "Teilnehmer",
                                    "Richter", "Wertung",       "Rittern", "Verein"};
    return tables;
}

QMap<QString, QStringList> Tdm::backupSchema() const {
    QMap<QString, QStringList> schema;
    const DatabaseBackup::Schema present = DatabaseBackup::schemaOf(Db.handle());
    for (auto it = present.begin(); it != present.end(); ++it) {
        if (!coreTables().contains(it.key(), Qt::CaseInsensitive))
            continue;
        QStringList columns = it.value();
        for (const UpgradeStep& step : kUpgradeSteps)
            if (step.kind == UpgradeStep::Column &&
                it.key().compare(QLatin1String(step.table), Qt::CaseInsensitive) == 0)
                columns.removeIf([&](const QString& column) {
                    return column.compare(QLatin1String(step.name), Qt::CaseInsensitive) == 0;
                });
        schema.insert(it.key(), columns);
    }
    return schema;
}

void Tdm::createDatabase(const QString& path) {
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder))
        throw SqlError(QStringLiteral("Der Ordner „%1“ kann nicht angelegt werden.")
                           .arg(QDir::toNativeSeparators(folder)));
    const QString scriptPath = QDir(m_programFolder).filePath(QStringLiteral("GenerateDb.sql"));
    QFile script(scriptPath);
    if (!script.open(QIODevice::ReadOnly))
        throw SqlError(QStringLiteral("Die Datei %1 kann nicht gelesen werden: %2. Die Datenbank wurde nicht "
                                      "angelegt.")
                           .arg(nativeQuoted(scriptPath), script.errorString()));
    const QString text = QString::fromUtf8(script.readAll());

    // The new database is made under a temporary name and takes its place only when it is whole:
    // a failure or a kill in between never leaves a half-made database under the final name.
    const QString temporary = path + QStringLiteral(".neu");
    removeWithCompanions(temporary);
    const auto discard = qScopeGuard([&] {
        Db.close();
        removeWithCompanions(temporary);
    });
    Db.create(temporary);
    try {
        qry_CreateDb.setSql(text);
        qry_CreateDb.execSql();
        qry_CreateDb.setSql(QString());
        for (const char* table : kSchemaTables) {
            Statement find(Db, QStringLiteral("select 1 from sqlite_master where type='table' and name=?1"));
            find.bind(1, QLatin1String(table));
            if (!find.step())
                throw SqlError(
                    QStringLiteral("Die Tabelle „%1“ wird darin nicht angelegt.").arg(QLatin1String(table)));
        }
        Db.exec(QStringLiteral("pragma wal_checkpoint(TRUNCATE)"));
    } catch (const ScriptError& e) {
        throw SqlError(QStringLiteral("Die Datei %1 enthält in Zeile %2 einen Fehler: %3 Die Datenbank wurde "
                                      "nicht angelegt.")
                           .arg(nativeQuoted(scriptPath))
                           .arg(e.line())
                           .arg(e.text()));
    } catch (const SqlError& e) {
        throw SqlError(
            QStringLiteral("Die Datei %1 ist unvollständig: %2 Die Datenbank wurde nicht angelegt.")
                .arg(nativeQuoted(scriptPath), e.text()));
    }
    Db.close();
    if (!QFile::rename(temporary, path))
        throw SqlError(QStringLiteral("Die neue Datenbank kann nicht unter %1 abgelegt werden.")
                           .arg(nativeQuoted(path)));
}

void Tdm::DataModuleCreate() {
    const QString folderSetting = databaseFolderSetting(m_programFolder);
    const QString path = databasePath(m_programFolder, folderSetting);
    // A database is only ever created at the standard location.
    if (folderSetting == QLatin1String("Lokal") && !QFileInfo::exists(path))
        createDatabase(path);

    IniFile ads(ProgramFolder::settingsFile(m_programFolder, QStringLiteral("ads.ini")));
    try {
        ads.writeString(QStringLiteral("Databases"), QStringLiteral("Kranzlwett"),
                        QDir::toNativeSeparators(path) + QStringLiteral(";D"));
    } catch (const std::runtime_error& e) {
        throw SqlError(QString::fromStdString(e.what()));
    }

    Db.open(path, coreTables());
    // Before any table is open, so that no table the upgrade alters is open while it runs.
    upgrade();
    MailStore::widenPasswordColumn(Db);
    for (Table* table : {&tbl_Richter, &tbl_Person, &tbl_Wertung, &tbl_Veranstaltung_Verein, &tbl_Verein,
                         &tbl_Teilnehmer_Rittern, &tbl_Veranstaltung_Richter, &tbl_Gruppe_Richter,
                         &tbl_VereinVeranstalter, &tbl_Rittern})
        table->open();

    for (Table* table :
         {&tbl_Rittern, &tbl_Gruppe, &tbl_Teilnehmer, &tbl_Veranstaltung, &tbl_MailParams, &tbl_MailSent})
        table->open();
    removeBackupLeftovers();

    ig_scNew = 16384 + 'N';
    ig_scEdit = 16384 + 'E';
    ig_scDelete = 8192 + 46;  // VK_DELETE
    ig_scSave = 122;          // VK_F11
    ig_scCancel = 27;         // VK_ESCAPE
    ig_scSearch = 114;        // VK_F3
}

namespace {

bool stepDone(Database& db, const UpgradeStep& step) {
    const QString table = QLatin1String(step.table);
    switch (step.kind) {
        case UpgradeStep::Column: {
            Statement info(
                db, QStringLiteral("select 1 from pragma_table_info(?1) where name=?2 collate nocase"));
            info.bind(1, table);
            info.bind(2, QLatin1String(step.name));
            return info.step();
        }
        case UpgradeStep::Table: {
            Statement find(
                db,
                QStringLiteral("select 1 from sqlite_master where type='table' and name=?1 collate nocase"));
            find.bind(1, table);
            return find.step();
        }
        case UpgradeStep::Index: {
            // Done when the index exists over the columns and in the direction the step gives.
            const QString sql = QString::fromLatin1(step.sql);
            const QString expected = sql.mid(sql.indexOf('(') + 1).chopped(1);
            const bool descending = expected.contains(QLatin1String("DESC"));
            QStringList columns = QString(expected).remove(QStringLiteral(" DESC")).split(',');
            Statement info(
                db,
                QStringLiteral("select name, desc from pragma_index_xinfo(?1) where key=1 order by seqno"));
            info.bind(1, ScriptRunner::indexName(table, QLatin1String(step.name)));
            QStringList present;
            bool allDescending = true;
            while (info.step()) {
                present << info.value(0).toString();
                allDescending = allDescending && info.int64(1) == 1;
            }
            return present.join(',').compare(columns.join(','), Qt::CaseInsensitive) == 0 &&
                   (!descending || allDescending);
        }
    }
    return false;
}

}  // namespace

void Tdm::upgrade() {
    QList<const UpgradeStep*> missing;
    for (const UpgradeStep& step : kUpgradeSteps)
        if (!stepDone(Db, step))
            missing << &step;
    if (missing.isEmpty())
        return;

    // One backup per upgrade, taken before anything changes.
    const QString backup = Db.path() + QStringLiteral(".bak-") +
                           QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    try {
        Db.exec(QStringLiteral("pragma wal_checkpoint(TRUNCATE)"));
        DatabaseBackup::copy(Db.path(), backup);
    } catch (const SqlError& e) {
        throw SqlError(
            QStringLiteral("Vor dem Datenbank-Update konnte keine Sicherung %1 angelegt werden; die "
                           "Datenbank wurde nicht verändert.\n%2")
                .arg(nativeQuoted(backup), e.text()));
    }

    Transaction transaction(Db);
    for (const UpgradeStep* step : missing) {
        try {
            if (step->kind == UpgradeStep::Index) {
                Db.exec(
                    QStringLiteral("drop index if exists \"%1\"")
                        .arg(ScriptRunner::indexName(QLatin1String(step->table), QLatin1String(step->name))));
            }
            qry.execSql(QString::fromLatin1(step->sql));
        } catch (const SqlError& e) {
            throw SqlError(QStringLiteral("Problem beim Datenbank-Update?\n\r"
                                          "Der Schritt für die Tabelle „%1“ in %2 ist misslungen: %3\n"
                                          "Die Datenbank wurde nicht verändert.")
                               .arg(QLatin1String(step->table), nativeQuoted(Db.path()), e.text()));
        }
    }
    transaction.commit();
}

void Tdm::DataModuleDestroy() {
    for (Table* table :
         {&tbl_Veranstaltung, &tbl_Gruppe, &tbl_GruppeDisplay, &tbl_Teilnehmer, &tbl_TeilnehmerNr,
          &tbl_Person, &tbl_Verein, &tbl_VereinVeranstalter, &tbl_Richter, &tbl_Veranstaltung_Richter,
          &tbl_Veranstaltung_Verein, &tbl_Gruppe_Richter, &tbl_Wertung, &tbl_Rittern, &tbl_Teilnehmer_Rittern,
          &tbl_tmpMedallienspiegel, &tbl_MailParams, &tbl_MailSent})
        table->close();
    qry.close();
    qry_CreateDb.close();
    m_backups.waitForDone();
    // After a normal end the database file alone is complete, without its write-ahead log.
    if (Db.isOpen()) {
        try {
            Db.exec(QStringLiteral("pragma wal_checkpoint(TRUNCATE)"));
        } catch (const SqlError&) {
            // Another program reads the file: the engine checkpoints when the last one closes.
        }
    }
    Db.close();
}

// --- services ---

void Tdm::checkMarksAreNumbers(int iGrId) {
    // A stored infinity compares equal to 9e999; "not a number" the engine never stores.
    Query marks(Db);
    marks.setSql(
        QStringLiteral("select t.Nr, p.Nachname, p.Vorname, r.Nachname, r.Vorname from Wertung w\n"
                       "join Teilnehmer t on t.id=w.Teilnehmer_id left join Person p on p.id=t.Person_id\n"
                       "left join Richter r on r.id=w.Richter_id\n"
                       "where t.Gruppe_id=%1 and abs(w.Wertung)=9e999\n"
                       "union all\n"
                       "select t.Nr, p.Nachname, p.Vorname, r.Nachname, r.Vorname from Rittern w\n"
                       "join Teilnehmer_Rittern tr on tr.id=w.Teilnehmer_Rittern_id\n"
                       "join Teilnehmer t on t.id=tr.Teilnehmer_id left join Person p on p.id=t.Person_id\n"
                       "left join Richter r on r.id=w.Richter_id\n"
                       "where t.Gruppe_id=%1 and abs(w.Wertung)=9e999")
            .arg(iGrId));
    marks.open();
    if (marks.isEmpty())
        return;
    const auto name = [&](int last, int first) {
        return (marks.valueAt(0, last).toString() + ' ' + marks.valueAt(0, first).toString()).trimmed();
    };
    throw SqlError(
        QStringLiteral("Die Wertung des Richters „%1“ für den Teilnehmer Nr. %2 „%3“ ist keine gültige "
                       "Zahl. Bitte die Wertung neu eingeben und dann noch einmal auswerten.")
            .arg(name(3, 4), marks.valueAt(0, 0).toString(), name(1, 2)));
}

namespace {

// A value as it would stand in the statement text, for the record of a failed group copy.
QString literal(const QVariant& value) {
    if (value.isNull())
        return QStringLiteral("NULL");
    if (value.typeId() == QMetaType::QString)
        return '\'' + value.toString().replace('\'', QLatin1String("''")) + '\'';
    if (value.typeId() == QMetaType::Double)
        return sqlNumber(value.toDouble());
    return value.toString();
}

}  // namespace

Tdm::EventCopy Tdm::copyEvent(int sourceId, const QString& title) {
    EventCopy copy;
    Transaction unit(Db);
    // The event row with all its columns but the id, which the engine gives anew.
    QStringList columns;
    {
        Statement info(Db, QStringLiteral("select name from pragma_table_info('Veranstaltung')"));
        while (info.step())
            if (const QString name = info.value(0).toString();
                name.compare(QLatin1String("id"), Qt::CaseInsensitive))
                columns << name;
    }
    qry.execSql(QStringLiteral("insert into Veranstaltung (%1) select %1 from Veranstaltung where id=%2")
                    .arg(columns.join(','))
                    .arg(sourceId));
    copy.id = qry.lastAutoInc();
    if (copy.id == 0)
        throw SqlError(
            QStringLiteral("Die Veranstaltung wurde inzwischen gelöscht und kann nicht kopiert werden."));
    qry.setSql(QStringLiteral("update Veranstaltung set Bezeichnung=:Bezeichnung, Locked=False where id=%1")
                   .arg(copy.id));
    qry.setParam(QStringLiteral("Bezeichnung"), title);
    qry.execSql();

    // One insert per group, naming its columns: the column order of an upgraded table may differ.
    qry.setSql(QStringLiteral("select * from Gruppe where Veranstaltung_id=%1").arg(sourceId));
    qry.open();
    const QStringList copied{"Bezeichnung", "Plattler",    "Jahrgang", "Sort",
                             "Geschlecht",  "Durchgaenge", "Gebuehr"};
    QStringList statements;
    QVariantMap values;
    for (int row = 0; row < qry.recordCount(); ++row) {
        QStringList params;
        for (const QString& column : copied) {
            QVariant value = qry.valueAt(row, column);
            if (column == QLatin1String("Geschlecht") && value.isNull())
                value = -1;
            const QString param = QStringLiteral("%1_%2").arg(column).arg(row);
            params << ':' + param;
            values.insert(param, value);
        }
        statements << QStringLiteral("insert into Gruppe (%1,Veranstaltung_id,Notiz) values (%2,%3,NULL);")
                          .arg(copied.join(','), params.join(','))
                          .arg(copy.id);
    }
    qry.close();
    if (!statements.isEmpty()) {
        qry.setSql(statements.join('\n'));
        for (auto it = values.cbegin(); it != values.cend(); ++it) qry.setParam(it.key(), it.value());
        try {
            qry.execSql();  // a unit of its own: when it fails, no group of it stays
        } catch (const SqlError&) {
            QString script = statements.join('\n');
            // Longest names first, so that ":Sort_1" is never replaced inside ":Sort_10".
            QStringList names = values.keys();
            std::sort(names.begin(), names.end(),
                      [](const QString& a, const QString& b) { return a.size() > b.size(); });
            for (const QString& name : names) script.replace(':' + name, literal(values.value(name)));
            copy.failedGroupScript = script;
        }
        qry.setSql(QString());
    }
    unit.commit();
    return copy;
}

bool Tdm::funcGruppeWertungenNeu(int gruppeId) {
    return toInt(qry_GrpWertungDa.firstValue(QStringLiteral("select Count(w.id)\n"
                                                            "from Teilnehmer t, Wertung w\n"
                                                            "where t.id=w.Teilnehmer_id and\n"
                                                            "t.Gruppe_id=%1")
                                                 .arg(gruppeId))) == 0;
}

bool Tdm::funcMitBeitraegen(int veranstaltungId) {
    const QVariant fees = qry.firstValue(QStringLiteral("select v.Grundbeitrag+\n"
                                                        "(select Sum(Gebuehr) as Beitrag from Gruppe where "
                                                        "Veranstaltung_id=v.id)\n"
                                                        "as Beitrag from Veranstaltung v\n"
                                                        "where v.id=%1")
                                             .arg(veranstaltungId));
    return (fees.isNull() ? 0.0 : fees.toDouble()) > 0.01;
}

bool Tdm::funcNichtTeilnehmer(int vereinId, int veranstaltungId) {
    // Persons without a club are left out of the list of participating clubs: a NULL there would
    // make "not in" unknown for every club.
    qry.setSql(QStringLiteral("select ve.id from Veranstaltung v, Verein ve, Veranstaltung_Verein vv\n"
                              "where v.id=vv.Veranstaltung_id and vv.Verein_id=ve.id and v.Id=%1\n"
                              "and not ve.id in\n"
                              "(select p.Verein_id from Gruppe g,Person p,Teilnehmer t\n"
                              "where g.id=t.Gruppe_id and p.id=t.Person_id and g.Veranstaltung_id=%1 "
                              "and p.Verein_id is not null)\n"
                              "and ve.id=%2")
                   .arg(veranstaltungId)
                   .arg(vereinId));
    qry.open();
    return !qry.isEmpty();
}

bool Tdm::funcRichterNrDoppelt(int veranstaltungId, int nr) {
    return toInt(qry.firstValue(QStringLiteral("select count(*) from Veranstaltung_Richter where Nr=%1\n"
                                               "and Veranstaltung_id=%2")
                                    .arg(nr)
                                    .arg(veranstaltungId))) >= 2;
}

int Tdm::funcMaxRichterNr(int veranstaltungId) {
    return toInt(qry.firstValue(QStringLiteral("select Max(Nr)\n"
                                               "from Veranstaltung_Richter\n"
                                               "where Veranstaltung_id=%1")
                                    .arg(veranstaltungId)));
}

void Tdm::procUpdateRichterNrGruppe(int veranstaltungId, int richterId, int nr) {
    qry.execSql(QStringLiteral("update Gruppe_Richter set Nr=%1\n"
                               "from Gruppe g\n"
                               "where g.id=Gruppe_Richter.Gruppe_id and g.Veranstaltung_id=%2\n"
                               "and Richter_id=%3")
                    .arg(nr)
                    .arg(veranstaltungId)
                    .arg(richterId));
}

bool Tdm::ShowImage(Picture& picture, const QSize& size, const Cursor& dataSet, const QString& column) {
    const QByteArray bytes = dataSet.value(column).toByteArray();
    if (!bytes.isEmpty()) {
        const QImage image = QImage::fromData(bytes);
        QByteArray png;
        QBuffer buffer(&png);
        if (!image.isNull() && buffer.open(QIODevice::WriteOnly) && image.save(&buffer, "PNG")) {
            picture = Picture{image, png};
            return true;
        }
    }
    // No picture, or none that can be read: a blank white one, so nothing of a previous row stays.
    QImage blank(size.isValid() && !size.isEmpty() ? size : QSize(1, 1), QImage::Format_RGB32);
    blank.fill(Qt::white);
    QByteArray bmp;
    QBuffer buffer(&bmp);
    buffer.open(QIODevice::WriteOnly);
    blank.save(&buffer, "BMP");
    picture = Picture{blank, bmp};
    return false;
}

void Tdm::SaveImage(const Picture& picture, Table& dataSet, const QString& column) {
    const auto stream = dataSet.blobStream(column, QIODevice::WriteOnly);
    stream->write(picture.data);
    stream->close();
}
