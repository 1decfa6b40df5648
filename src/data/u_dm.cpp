#include "u_dm.h"

#include "MailStore.h"
#include "platform/desktop/IniFile.h"
#include "platform/sql/SqlError.h"

#include <QBuffer>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QScopeGuard>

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
    "order by vr.Nr,r.Nachname,r.Vorname,v.Bezeichnung";

const char* const kVerstVerein =
    "select COALESCE(v.Bezeichnung,v.Ort) as Vereinsname,v.id,v.Ansprechpartner,v.EMail\n"
    "from Verein v, Veranstaltung_Verein vv\n"
    "where v.id=vv.Verein_id and vv.Veranstaltung_id=:Veranstaltung_id\n"
    "order by 1";

const char* const kGrpRicht =
    "select r.*,v.Bezeichnung as Verein,gr.Nr,gr.id as GR_id\n"
    "from Gruppe_Richter gr,Richter r \n"
    "left outer join Verein v on (r.Verein_id=v.id)\n"
    "where r.id=gr.Richter_id \n"
    "and gr.Gruppe_id=:Gruppe_id\n"
    "order by gr.Nr,r.Nachname,r.Vorname,v.Bezeichnung";

const char* const kRichtWert =
    "select r.*,gr.Nr\n"
    "from Gruppe_Richter gr,Richter r \n"
    "where r.id=gr.Richter_id \n"
    "and gr.Gruppe_id=:Gruppe_id\n"
    "order by gr.Nr,r.Nachname,r.Vorname";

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
                                      "Zahlungstermin"});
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
    return QDir(programFolder).filePath(QStringLiteral("kw.ini"));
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

void Tdm::createDatabase(const QString& path) {
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder))
        throw SqlError(QStringLiteral("Der Ordner „%1“ kann nicht angelegt werden.")
                           .arg(QDir::toNativeSeparators(folder)));
    Database::create(path);
    Db.open(path);
    const auto disconnect = qScopeGuard([this] { Db.close(); });
    QFile script(QDir(m_programFolder).filePath(QStringLiteral("GenerateDb.sql")));
    if (!script.open(QIODevice::ReadOnly))
        throw SqlError(QStringLiteral("Die Datei „%1“ kann nicht gelesen werden: %2")
                           .arg(QDir::toNativeSeparators(script.fileName()), script.errorString()));
    qry_CreateDb.setSql(QString::fromUtf8(script.readAll()));
    qry_CreateDb.execSql();
}

void Tdm::DataModuleCreate() {
    const QString folderSetting = databaseFolderSetting(m_programFolder);
    const QString path = databasePath(m_programFolder, folderSetting);
    // A database is only ever created at the standard location.
    if (folderSetting == QLatin1String("Lokal") && !QFileInfo::exists(path))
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

    qry.setSql(QStringLiteral("select * from Veranstaltung"));
    qry.open();
    if (!qry.hasField(QStringLiteral("Untertitel")))
        upgradeBatch2();

    MailStore::widenPasswordColumn(Db);
    for (Table* table :
         {&tbl_Rittern, &tbl_Gruppe, &tbl_Teilnehmer, &tbl_Veranstaltung, &tbl_MailParams, &tbl_MailSent})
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
    const QString backup = Db.path() + QStringLiteral(".bak-") +
                           QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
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
    for (Table* table :
         {&tbl_Veranstaltung, &tbl_Gruppe, &tbl_GruppeDisplay, &tbl_Teilnehmer, &tbl_TeilnehmerNr,
          &tbl_Person, &tbl_Verein, &tbl_VereinVeranstalter, &tbl_Richter, &tbl_Veranstaltung_Richter,
          &tbl_Veranstaltung_Verein, &tbl_Gruppe_Richter, &tbl_Wertung, &tbl_Rittern, &tbl_Teilnehmer_Rittern,
          &tbl_tmpMedallienspiegel, &tbl_MailParams, &tbl_MailSent})
        table->close();
    qry.close();
    qry_CreateDb.close();
    Db.close();
}

// --- services ---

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
