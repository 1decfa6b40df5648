/*
 * Holds the program's one database connection with the tables and queries that the windows share.
 * The constructor only describes them: field lists, links, calculated fields, SQL and callbacks.
 * DataModuleCreate() then connects or opens the database, upgrades it, starts the link to the
 * other seats and opens the tables, in that order; DataModuleDestroy() closes everything again
 * with the connection last. Checks, judge numbers, pictures, event copies and backups are handed
 * on to helper classes, most of which work on this object.
 */
#include "u_dm.h"

#include "Backups.h"
#include "DataChecks.h"
#include "DatabaseFile.h"
#include "JudgeNumbers.h"
#include "MailStore.h"
#include "NullAsZero.h"
#include "Pictures.h"
#include "SchemaUpgrade.h"
#include "SeatLink.h"
#include "platform/sql/SqlError.h"

namespace {

// The outer join keeps participants whose person has no club. A club without a Bezeichnung appears
// under its Ort, and any Geschlecht other than 1, NULL included, reads 'w'. Opening the query
// needs :Gruppe_id.
const char* const kGrpTeiln =
    "select t.Nr,t.Abgesagt,p.Nachname,p.Vorname,CASE WHEN p.Geschlecht=1 THEN 'm' ELSE 'w' END as "
    "Geschlecht,\n"
    "COALESCE(v.Bezeichnung,v.Ort) as Verein,p.id,p.Jahrgang,t.Wertung,t.WertungAlle as "
    "Alle,t.Platz,t.Rittern\n"
    "from Gruppe g, Teilnehmer t, Person p left outer join Verein v on (p.Verein_id=v.id)\n"
    "where g.id=t.Gruppe_id and t.Person_id=p.id and \n"
    "g.id=:Gruppe_id\n"
    "order by t.Platz,t.Nr";

// Judges of one event by their number there; those with equal numbers follow by name. The
// collation "german" must be known to the connection, on a file as on a server, or the statement
// fails.
const char* const kVerstRicht =
    "select vr.Nr,r.*,COALESCE(v.Bezeichnung,v.Ort) as Verein\n"
    "from Veranstaltung_Richter vr,Richter r \n"
    "left outer join Verein v on (r.Verein_id=v.id)\n"
    "where r.id=vr.Richter_id\n"
    "and vr.Veranstaltung_id=:Veranstaltung_id\n"
    "order by vr.Nr,r.Nachname collate german,r.Vorname collate german,v.Bezeichnung collate german";

// Sorted by the same expression that is shown, so a club without a Bezeichnung takes its place by
// its Ort.
const char* const kVerstVerein =
    "select COALESCE(v.Bezeichnung,v.Ort) as Vereinsname,v.id,v.Ansprechpartner,v.EMail\n"
    "from Verein v, Veranstaltung_Verein vv\n"
    "where v.id=vv.Verein_id and vv.Veranstaltung_id=:Veranstaltung_id\n"
    "order by COALESCE(v.Bezeichnung,v.Ort) collate german";

// r.* already brings the judge's id, so the id of the Gruppe_Richter row gets a name of its own,
// GR_id. Code that changes the assignment and not the judge needs that one.
const char* const kGrpRicht =
    "select r.*,v.Bezeichnung as Verein,gr.Nr,gr.id as GR_id\n"
    "from Gruppe_Richter gr,Richter r \n"
    "left outer join Verein v on (r.Verein_id=v.id)\n"
    "where r.id=gr.Richter_id \n"
    "and gr.Gruppe_id=:Gruppe_id\n"
    "order by gr.Nr,r.Nachname collate german,r.Vorname collate german,v.Bezeichnung collate german";

// The id in r.* has to stay in the result: the afterScroll callback set in the constructor uses it
// to find the judge in tbl_Richter.
const char* const kRichtWert =
    "select r.*,gr.Nr\n"
    "from Gruppe_Richter gr,Richter r \n"
    "where r.id=gr.Richter_id \n"
    "and gr.Gruppe_id=:Gruppe_id\n"
    "order by gr.Nr,r.Nachname collate german,r.Vorname collate german";

// Number and name form one text: 5, "Meier" and "Anna" give "5 Meier Anna". Nr is selected once
// more as a number because sorting the text would put 10 before 2. Participants with Abgesagt set
// do not appear.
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

}  // namespace

// No database is open yet at this point. The callbacks set here run later, when rows are shown,
// posted or scrolled, and so check for themselves whether the tables they look into are open.
Tdm::Tdm(const QString& programFolder, QObject* parent)
    : QObject(parent),
      m_programFolder(programFolder),
      m_backups(std::make_unique<Backups>(*this)),
      m_seats(std::make_unique<SeatLink>(Db)) {
    tbl_Veranstaltung.setIndexName(QStringLiteral("DATUMDESC"));
    tbl_Veranstaltung.setFixedFields({"id", "Bezeichnung", "Untertitel", "Datum", "AnzRichter", "AnzRitter",
                                      "Ort", "Verein_id", "Auswertung", "ListenMitNamen", "Notiz",
                                      "Grundbeitrag", "Grundbeitrag1", "Locked", "Bankverbindung",
                                      "Zahlungstermin", "MarkMin", "MarkMax"});
    // Shows the Bezeichnung of the tbl_Verein row whose id equals the event's Verein_id.
    tbl_Veranstaltung.addLookupField(QStringLiteral("Veranstalter"), 50, QStringLiteral("Verein_id"),
                                     &tbl_Verein, QStringLiteral("id"), QStringLiteral("Bezeichnung"));

    tbl_Gruppe.setIndexName(QStringLiteral("VERANSTALTUNGSORT"));
    // tbl_Gruppe holds only the groups of the current event and follows when tbl_Veranstaltung
    // moves. tbl_GruppeDisplay has no such link.
    tbl_Gruppe.setMasterLink(&tbl_Veranstaltung, QStringLiteral("id"), QStringLiteral("Veranstaltung_id"));
    tbl_GruppeDisplay.setIndexName(QStringLiteral("SORT"));

    // A new group goes after the event's last one; the first group of an event gets 0.
    const auto gruppeBeforePost = [this](Table& table) {
        // Edited groups keep their place; only inserted ones get a Sort value.
        if (table.state() != Cursor::State::Insert)
            return;
        const QVariant event = table.value(QStringLiteral("Veranstaltung_id"));
        Query maxSort(Db);
        // With Sort values 0, 1 and 4 the new group gets 5. For an event without groups Max() is
        // NULL, NULL + 1 stays NULL, and intOrZero() makes it 0. The query is local, so the shared
        // ones are not disturbed.
        maxSort.setSql(
            QStringLiteral("select Max(Sort)+1 from Gruppe where Veranstaltung_id=%1").arg(intOrZero(event)));
        maxSort.open();
        table.setValue(QStringLiteral("Sort"), intOrZero(maxSort.valueAt(0, 0)));
    };
    // Groups can be inserted through either table, so both carry the same rule.
    tbl_Gruppe.beforePost = gruppeBeforePost;
    tbl_GruppeDisplay.beforePost = gruppeBeforePost;
    tbl_Gruppe.afterScroll = [this](Cursor&) { emit GruppeAfterScroll(); };

    tbl_TeilnehmerNr.setFixedFields({"id", "Person_id", "Gruppe_id", "Nr"});
    // Found by lookup, so showing the rows leaves the current person and club where they are.
    tbl_TeilnehmerNr.addCalculatedField(QStringLiteral("Name"), 40, [this](const CursorRow& row) {
        const QVariant person = row.value(QStringLiteral("Person_id"));
        // The id is looked up first to tell a missing person from one with empty names: the former
        // gives no value, the latter would give a lone blank.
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
        // Two steps: from the participant to the person's Verein_id, then from that to the club's
        // Ort. A person without a club leaves the field empty.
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
        // A Bezeichnung that is NULL or holds only blanks gives way to the Ort.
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
    // Keeps tbl_Richter on the judge whose row is current in this query. An empty result has no
    // current row, its recNo() is negative, and tbl_Richter then stays where it is.
    qry_RichtWert.afterScroll = [this](Cursor& judges) {
        if (tbl_Richter.isOpen() && judges.recNo() >= 0)
            tbl_Richter.locate({QStringLiteral("id")}, {judges.value(QStringLiteral("id"))});
    };
    // The same text in two queries, so that two groups can be open side by side, each with its own
    // :Gruppe_id.
    qry_DispGrpAktuell.setSql(text(kDispGrp));
    qry_DispGrpVorbereiten.setSql(text(kDispGrp));
}

Tdm::~Tdm() {
    // Runs while the members still exist: tables, seat link and backups all depend on Db and have
    // to be finished before it is destroyed.
    DataModuleDestroy();
}

QString Tdm::kwIniPath(const QString& programFolder) {
    return DatabaseFile::kwIniPath(programFolder);
}

// Opens the configured server only for Source::Configured; any other source uses the database file
// even when a server is set up. An SqlError from a step leaves the function at once, with the
// later steps undone.
void Tdm::DataModuleCreate(Source source) {
    const DatabaseFile file(m_programFolder);
    m_seatName = file.seatName();
    if (file.isServer() && source == Source::Configured) {
        Db.connectServer(file.serverConnection());
        file.writeAlias(Db);
        // Precedes the check below, so an empty server database has its tables by then.
        file.prepareServer(Db, qry_CreateDb);
        try {
            Db.requireTables(coreTables());
        } catch (const SqlError& e) {
            // The text of the caught error is put in as the name of the missing table.
            throw SqlError(
                QStringLiteral("Die Datenbank auf dem Server ist keine KranzlwettEx-Datenbank: die "
                               "Tabelle „%1“ fehlt.")
                    .arg(e.text()));
        }
    } else {
        // On the first start the file has to be made before Db.open() can look for the core tables
        // in it.
        if (file.isFirstStart())
            file.create(Db, qry_CreateDb);
        file.writeAlias(Db);
        Db.open(file.path(), coreTables());
    }
    // Before any table is open, so that no table the upgrade alters is open while it runs.
    SchemaUpgrade::run(Db, qry);
    MailStore::widenPasswordColumn(Db);
    // Comes after the upgrade, when the tables that the change triggers belong to have their
    // current form.
    m_seats->start();
    // The tables that lookups read, such as tbl_Verein and tbl_Person, open ahead of
    // tbl_Veranstaltung below, whose Veranstalter field needs tbl_Verein.
    for (Table* table : {&tbl_Richter, &tbl_Person, &tbl_Wertung, &tbl_Veranstaltung_Verein, &tbl_Verein,
                         &tbl_Teilnehmer_Rittern, &tbl_Veranstaltung_Richter, &tbl_Gruppe_Richter,
                         &tbl_VereinVeranstalter, &tbl_Rittern})
        table->open();

    for (Table* table :
         {&tbl_Rittern, &tbl_Gruppe, &tbl_Teilnehmer, &tbl_Veranstaltung, &tbl_MailParams, &tbl_MailSent})
        table->open();
    m_backups->removeLeftovers();

    ig_scNew = 16384 + 'N';
    ig_scEdit = 16384 + 'E';
    ig_scDelete = 8192 + 46;  // VK_DELETE
    ig_scSave = 122;          // VK_F11
    ig_scCancel = 27;         // VK_ESCAPE
    ig_scSearch = 114;        // VK_F3
}

// The order matters: the tables close first, then the seat link stops polling, then running
// backups are awaited, and only then does the connection close. Closing Db earlier would take it
// away from those that still use it.
void Tdm::DataModuleDestroy() {
    for (Table* table : {&tbl_Veranstaltung, &tbl_Gruppe, &tbl_GruppeDisplay, &tbl_Teilnehmer,
                         &tbl_TeilnehmerNr, &tbl_Person, &tbl_Verein, &tbl_VereinVeranstalter, &tbl_Richter,
                         &tbl_Veranstaltung_Richter, &tbl_Veranstaltung_Verein, &tbl_Gruppe_Richter,
                         &tbl_Wertung, &tbl_Rittern, &tbl_Teilnehmer_Rittern, &tbl_MailParams, &tbl_MailSent})
        table->close();
    m_seats->stop();
    qry.close();
    qry_CreateDb.close();
    // Waits for backups still running, so that none is cut off by the checkpoint or by closing the
    // connection.
    m_backups->waitForDone();
    // After a normal end the database file alone is complete, without its write-ahead log.
    if (Db.isOpen() && !Db.isServer()) {
        try {
            Db.exec(QStringLiteral("pragma wal_checkpoint(TRUNCATE)"));
        } catch (const SqlError&) {
            // Another program reads the file: the engine checkpoints when the last one closes.
        }
    }
    Db.close();
}

// The checks from here to procUpdateRichterNrGruppe() each create their helper for the one call,
// so nothing is carried over from one call to the next.
bool Tdm::funcGruppeWertungenNeu(int gruppeId) {
    return DataChecks(*this).groupHasNoMarkRows(gruppeId);
}

bool Tdm::funcMitBeitraegen(int veranstaltungId) {
    return DataChecks(*this).eventChargesFees(veranstaltungId);
}

bool Tdm::funcNichtTeilnehmer(int vereinId, int veranstaltungId) {
    return DataChecks(*this).clubHasNoParticipant(vereinId, veranstaltungId);
}

void Tdm::checkMarksAreNumbers(int iGrId) {
    DataChecks(*this).checkMarksAreNumbers(iGrId);
}

bool Tdm::funcRichterNrDoppelt(int veranstaltungId, int nr) {
    return JudgeNumbers(*this).usedTwice(veranstaltungId, nr);
}

int Tdm::funcMaxRichterNr(int veranstaltungId) {
    return JudgeNumbers(*this).highest(veranstaltungId);
}

void Tdm::procUpdateRichterNrGruppe(int veranstaltungId, int richterId, int nr) {
    JudgeNumbers(*this).setInGroups(veranstaltungId, richterId, nr);
}

bool Tdm::ShowImage(Picture& picture, const QSize& size, const Cursor& dataSet, const QString& column) {
    return Pictures::show(picture, size, dataSet, column);
}

void Tdm::SaveImage(const Picture& picture, Table& dataSet, const QString& column) {
    Pictures::save(picture, dataSet, column);
}

Tdm::EventCopy Tdm::copyEvent(int sourceId, const QString& title) {
    // The leading :: is needed: inside Tdm the plain name EventCopy means the nested type that
    // this function returns.
    return ::EventCopy(*this).copy(sourceId, title);
}

QString Tdm::backupFolder() const {
    return m_backups->folder();
}

ServerTransfer::Counts Tdm::backupTo(const QString& target) {
    return m_backups->copyTo(target);
}

// Only starts the backup; waitForBackups() is the call that blocks until it has finished.
void Tdm::backupAfterChange() {
    m_backups->startAutomatic();
}

void Tdm::waitForBackups() {
    m_backups->waitForDone();
}

void Tdm::restoreBackup(const QString& source) {
    m_backups->restore(source);
}

ServerTransfer::Counts Tdm::transferToServer(const QString& source) {
    return m_backups->transferToServer(source);
}

// The list that DataModuleCreate() demands when opening a file or a server; a transfer to the
// server checks its source file against the same one.
const QStringList& Tdm::coreTables() {
    return SchemaUpgrade::coreTables();
}

// Derived from the columns of the open database, so Db has to be connected when this is called.
QMap<QString, QStringList> Tdm::backupSchema() const {
    return SchemaUpgrade::columnsOfEveryVersion(Db);
}
