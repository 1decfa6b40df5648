#pragma once

#include "EventCopy.h"
#include "Picture.h"
#include "ServerTransfer.h"
#include "platform/sql/CursorModel.h"
#include "platform/sql/Database.h"
#include "platform/sql/Query.h"
#include "platform/sql/Table.h"

#include <QMap>
#include <QObject>
#include <memory>

class Backups;
class SeatLink;

// The data module: the one database connection, the table and query objects every window shares,
// and the operations on them. Created once at program start; it shows no window itself. The work
// itself is done by the classes beside it (DatabaseFile, SchemaUpgrade, Backups, EventCopy,
// Pictures, DataChecks, JudgeNumbers) and by the scoring; the operations here hand it to them.
class Tdm : public QObject {
    Q_OBJECT
  public:
    explicit Tdm(const QString& programFolder, QObject* parent = nullptr);
    ~Tdm() override;

    enum class Source { Configured, LocalFile };
    // Finds or creates the database, publishes its alias, connects, opens the shared tables and
    // upgrades an older schema. Throws SqlError with the engine's text when an unguarded step
    // fails; the remaining steps are then skipped; ServerUnreachable when kw.ini names a database
    // server that gives no connection. `LocalFile` starts on the file even then.
    void DataModuleCreate(Source source = Source::Configured);
    void DataModuleDestroy();

    const QString& programFolder() const { return m_programFolder; }
    // The seat the journal of marks names, from kw.ini when the data module started.
    const QString& seatName() const { return m_seatName; }
    // What links this seat to the others on a database server.
    SeatLink& seats() { return *m_seats; }

    // The settings file beside the program.
    QString kwIniPath() const { return kwIniPath(m_programFolder); }
    static QString kwIniPath(const QString& programFolder);

    // --- connection, tables and queries ---
    Database Db;
    Query qry_CreateDb{Db};
    Query qry{Db};

    Table tbl_Veranstaltung{Db, QStringLiteral("Veranstaltung")};
    Table tbl_Gruppe{Db, QStringLiteral("Gruppe")};
    Table tbl_GruppeDisplay{Db, QStringLiteral("Gruppe")};
    Table tbl_Teilnehmer{Db, QStringLiteral("Teilnehmer")};
    Table tbl_TeilnehmerNr{Db, QStringLiteral("Teilnehmer")};
    Table tbl_Person{Db, QStringLiteral("Person")};
    Table tbl_Verein{Db, QStringLiteral("Verein")};
    Table tbl_VereinVeranstalter{Db, QStringLiteral("Verein")};
    Table tbl_Richter{Db, QStringLiteral("Richter")};
    Table tbl_Veranstaltung_Richter{Db, QStringLiteral("Veranstaltung_Richter")};
    Table tbl_Veranstaltung_Verein{Db, QStringLiteral("Veranstaltung_Verein")};
    Table tbl_Gruppe_Richter{Db, QStringLiteral("Gruppe_Richter")};
    Table tbl_Wertung{Db, QStringLiteral("Wertung")};
    Table tbl_Rittern{Db, QStringLiteral("Rittern")};
    Table tbl_Teilnehmer_Rittern{Db, QStringLiteral("Teilnehmer_Rittern")};
    Table tbl_MailParams{Db, QStringLiteral("MailParams")};
    Table tbl_MailSent{Db, QStringLiteral("MailSent")};

    // --- shortcut key codes: virtual key plus 16384 Ctrl, 8192 Shift, 32768 Alt ---
    quint16 ig_scNew = 0;
    quint16 ig_scEdit = 0;
    quint16 ig_scDelete = 0;
    quint16 ig_scSave = 0;
    quint16 ig_scCancel = 0;
    quint16 ig_scSearch = 0;

    // True while the scoreboard window exists.
    bool bMonitorCreated = false;

    // Queries with a fixed text, opened by the windows that show them.
    Query qry_GrpTeiln{Db};
    Query qry_VerstRicht{Db};
    Query qry_VerstVerein{Db};
    Query qry_GrpRicht{Db};
    Query qry_RichtWert{Db};
    Query qry_DispGrpAktuell{Db};
    Query qry_DispGrpVorbereiten{Db};
    // Queries whose text the windows set.
    Query qry_WertungAnzeige{Db};
    Query qry_WertungEingabe{Db};
    Query qry_RitternAnzeige{Db};
    Query qry_RitternEingabe{Db};
    Query qry_RichtRittern{Db};
    Query qry_Diagramm{Db};
    Query qry_PersonSearch{Db};
    Query qry_VereinSearch{Db};
    Query qry_GrpWertungDa{Db};

    // The data sources that grids and data-aware controls show.
    CursorModel DS_Veranstaltung{&tbl_Veranstaltung};
    CursorModel DS_Gruppe{&tbl_Gruppe};
    CursorModel DS_TeilnehmerNr{&tbl_TeilnehmerNr};
    CursorModel DS_Richter{&tbl_Richter};
    CursorModel DS_MailSent{&tbl_MailSent};
    CursorModel DSqry_GrpTeiln{&qry_GrpTeiln};
    CursorModel DSqry_VerstRicht{&qry_VerstRicht};
    CursorModel DSqry_VerstVerein{&qry_VerstVerein};
    CursorModel DSqry_GrpRicht{&qry_GrpRicht};
    CursorModel DS_RichtWert{&qry_RichtWert};
    CursorModel DSqry_WertungAnzeige{&qry_WertungAnzeige};
    CursorModel DSqry_RitternAnzeige{&qry_RitternAnzeige};
    CursorModel DS_RichtRittern{&qry_RichtRittern};
    CursorModel DSqry_PersonSearch{&qry_PersonSearch};
    CursorModel DSqry_VereinSearch{&qry_VereinSearch};

    // --- checks and lookups (DataChecks, JudgeNumbers) ---
    bool funcGruppeWertungenNeu(int gruppeId);
    bool funcMitBeitraegen(int veranstaltungId);
    bool funcNichtTeilnehmer(int vereinId, int veranstaltungId);
    void checkMarksAreNumbers(int iGrId);
    bool funcRichterNrDoppelt(int veranstaltungId, int nr);
    int funcMaxRichterNr(int veranstaltungId);
    void procUpdateRichterNrGruppe(int veranstaltungId, int richterId, int nr);

    // --- pictures in Blob columns (Pictures) ---
    bool ShowImage(Picture& picture, const QSize& size, const Cursor& dataSet, const QString& column);
    void SaveImage(const Picture& picture, Table& dataSet, const QString& column);

    // --- event copy (EventCopy) ---
    using EventCopy = CopiedEvent;
    EventCopy copyEvent(int sourceId, const QString& title);

    // --- backups (Backups) ---
    QString backupFolder() const;
    // On a server it says how many rows of each table the file holds.
    ServerTransfer::Counts backupTo(const QString& target);
    // After an evaluation in which marks changed and before a tie-break.
    void backupAfterChange();
    void waitForBackups();
    void restoreBackup(const QString& source);
    // Copies a local database file into the empty server database the program works on.
    ServerTransfer::Counts transferToServer(const QString& source);

    // --- schema (SchemaUpgrade) ---
    static const QStringList& coreTables();
    // A backup lacking any of these tables and columns cannot take the database's place.
    QMap<QString, QStringList> backupSchema() const;

  signals:
    // The group table moved to another group (its AfterScroll).
    void GruppeAfterScroll();

  public:
    // --- scoring operations, defined in src/scoring/ ---
    Query qryAw{Db};
    Query qryUpdate{Db};

    // ParticipantScore
    int funcGetAnzRichter(int iGrpId);
    double funcPunkteWertung7(int iId, bool bRittern);
    double funcPunkteWertung6(int iId, bool bRittern);
    double funcPunkteRitternAlle(int iTeilRittern_id);
    // GroupEvaluation
    void procAuswertung(int iGrId);
    void procPlaetzeEintragen(int iAbPlatz, int iGrId);
    void procSetAnzeigeAlle(int iId, int iId1);
    // TieBreak
    void procAuswertenRittern(int iTeilnehmer_Rittern_id);
    // MedalTable
    void procMedallienspiegel();

  signals:
    // An error that no caller waits for (a background backup). The text is for an error box.
    void errorRaised(const QString& text);

  private:
    QString m_programFolder;
    QString m_seatName;
    std::unique_ptr<Backups> m_backups;
    std::unique_ptr<SeatLink> m_seats;
};
