#pragma once

#include "Picture.h"
#include "platform/sql/CursorModel.h"
#include "platform/sql/Database.h"
#include "platform/sql/Query.h"
#include "platform/sql/Table.h"

#include <QMap>
#include <QObject>
#include <QThreadPool>

// The data module: the one database connection, the table and query objects every window shares,
// and the operations on them. Created once at program start; it shows no window itself.
class Tdm : public QObject {
    Q_OBJECT
  public:
    explicit Tdm(const QString& programFolder, QObject* parent = nullptr);
    ~Tdm() override;

    // Finds or creates the database, publishes its alias, connects, opens the shared tables and
    // upgrades an older schema. Throws SqlError with the engine's text when an unguarded step
    // fails; the remaining steps are then skipped.
    void DataModuleCreate();
    void DataModuleDestroy();

    const QString& programFolder() const { return m_programFolder; }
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
    Table tbl_tmpMedallienspiegel{Db, QStringLiteral("tmpMedallienspiegel")};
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

    // --- services: checks and lookups, pictures in Blob columns (u_dm.cpp) ---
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
    Query qry_Rittern{Db};
    Query qry_RichtRittern{Db};
    Query qry_Diagramm{Db};
    Query qry_PersonSearch{Db};
    Query qry_VereinSearch{Db};
    Query qry_GrpWertungDa{Db};

    // The data sources that grids and data-aware controls show.
    CursorModel DS_Veranstaltung{&tbl_Veranstaltung};
    CursorModel DS_Gruppe{&tbl_Gruppe};
    CursorModel DS_GruppeDisplay{&tbl_GruppeDisplay};
    CursorModel DS_Teilnehmer{&tbl_Teilnehmer};
    CursorModel DS_TeilnehmerNr{&tbl_TeilnehmerNr};
    CursorModel DS_Person{&tbl_Person};
    CursorModel DS_Verein{&tbl_Verein};
    CursorModel DS_VereinVeranstalter{&tbl_VereinVeranstalter};
    CursorModel DS_Richter{&tbl_Richter};
    CursorModel DS_Veranstaltung_Richter{&tbl_Veranstaltung_Richter};
    CursorModel DS_Veranstaltung_Verein{&tbl_Veranstaltung_Verein};
    CursorModel DS_Gruppe_Richter{&tbl_Gruppe_Richter};
    CursorModel DS_Wertung{&tbl_Wertung};
    CursorModel DS_Rittern{&tbl_Rittern};
    CursorModel DS_Teilnehmer_Rittern{&tbl_Teilnehmer_Rittern};
    CursorModel DS_tmpMedallienspiegel{&tbl_tmpMedallienspiegel};
    CursorModel DS_MailParams{&tbl_MailParams};
    CursorModel DS_MailSent{&tbl_MailSent};
    CursorModel DSqry_GrpTeiln{&qry_GrpTeiln};
    CursorModel DSqry_VerstRicht{&qry_VerstRicht};
    CursorModel DSqry_VerstVerein{&qry_VerstVerein};
    CursorModel DSqry_GrpRicht{&qry_GrpRicht};
    CursorModel DS_RichtWert{&qry_RichtWert};
    CursorModel DS_DispGrpAktuell{&qry_DispGrpAktuell};
    CursorModel DS_DispGrpVorbereiten{&qry_DispGrpVorbereiten};
    CursorModel DSqry_WertungAnzeige{&qry_WertungAnzeige};
    CursorModel DSqry_WertungEingabe{&qry_WertungEingabe};
    CursorModel DSqry_RitternAnzeige{&qry_RitternAnzeige};
    CursorModel DSqry_RitternEingabe{&qry_RitternEingabe};
    CursorModel DSqry_Rittern{&qry_Rittern};
    CursorModel DS_RichtRittern{&qry_RichtRittern};
    CursorModel DSqry_Diagramm{&qry_Diagramm};
    CursorModel DSqry_PersonSearch{&qry_PersonSearch};
    CursorModel DSqry_VereinSearch{&qry_VereinSearch};

    // True when no mark row exists yet for any participant of the group.
    bool funcGruppeWertungenNeu(int gruppeId);
    // True when the event charges fees (base fee plus group fees above 0.01).
    bool funcMitBeitraegen(int veranstaltungId);
    // True when the club is registered for the event but has no participant in it.
    bool funcNichtTeilnehmer(int vereinId, int veranstaltungId);
    // True when the judge number is used more than once in the event.
    bool funcRichterNrDoppelt(int veranstaltungId, int nr);
    // The highest judge number of the event, 0 when none.
    int funcMaxRichterNr(int veranstaltungId);
    // Sets the number in all group assignments of the judge in the event.
    void procUpdateRichterNrGruppe(int veranstaltungId, int richterId, int nr);
    // Reads the picture of a Blob column. True when one was shown; an empty column, or one that
    // holds no readable picture, gives a white picture of `size` and False.
    bool ShowImage(Picture& picture, const QSize& size, const Cursor& dataSet, const QString& column);
    // Writes the picture, in the format it holds, into the Blob column of the data set's current
    // row, which the caller has put into edit or insert state and posts afterwards.
    void SaveImage(const Picture& picture, Table& dataSet, const QString& column);
  signals:
    // The group table moved to another group (its AfterScroll).
    void GruppeAfterScroll();

  public:
    // --- scoring operations (src/scoring/) ---
    Query qryGau{Db};
    Query qryAw{Db};
    Query qryUpdate{Db};

    // Number of judges assigned to the group.
    int funcGetAnzRichter(int iGrpId);
    // Score of a participant (bRittern false) or of a tie-break entry (true) by the seven-judge and
    // six-judge rules; both set `gewertet` of the marks.
    double funcPunkteWertung7(int iId, bool bRittern);
    double funcPunkteWertung6(int iId, bool bRittern);
    // Total of all marks of a tie-break entry.
    double funcPunkteRitternAlle(int iTeilRittern_id);
    // Scores, totals and places of the whole group, as one unit of work.
    void procAuswertung(int iGrId);
    // Places from the stored scores; only places from iAbPlatz on are written.
    void procPlaetzeEintragen(int iAbPlatz, int iGrId);
    void procSetAnzeigeAlle(int iId, int iId1);
    // Result and total of one tie-break entry.
    void procAuswertenRittern(int iTeilnehmer_Rittern_id);
    // Rebuilds tmpMedallienspiegel for the current event.
    void procMedallienspiegel();

    // Refuses a mark of the group, or of its tie-breaks, that is no finite number (left by an
    // older program): the German error names the participant and the judge.
    void checkMarksAreNumbers(int iGrId);

    // --- event copy ---
    struct EventCopy {
        qint64 id = 0;              // the new event
        QString failedGroupScript;  // the group inserts with their values, when they failed
    };
    // Copies the event row with a new title, unlocked, and its groups, committed once: a kill
    // leaves no copy or a whole one. When the groups cannot be copied, the event copy stays
    // without groups and failedGroupScript says what was tried.
    EventCopy copyEvent(int sourceId, const QString& title);

    // --- backups (DataBackups.cpp) ---
    // The folder of the automatic backups: "Sicherung" beside the database.
    QString backupFolder() const;
    // A consistent copy of the whole database, taken while the program works on.
    void backupTo(const QString& target);
    // An automatic backup into the backup folder, after an evaluation in which marks changed and
    // before a tie-break. It runs on a connection of its own in the background; a failure is
    // reported through errorRaised. Keeps the last 30 within 1 GB.
    void backupAfterChange();
    // Waits until the background backups are done.
    void waitForBackups();
    // Replaces the database by the backup `source` after checking that it is ours; the current
    // file is kept as a backup in the backup folder first. The data module restarts on the file.
    void restoreBackup(const QString& source);

    // The tables every database of the program holds, whatever its version.
    static const QStringList& coreTables();
    // The core tables with the columns that every version of them holds: what the open database
    // has, less what an upgrade adds. A backup lacking any of them cannot take its place.
    QMap<QString, QStringList> backupSchema() const;

  signals:
    // An error that no caller waits for (a background backup). The text is for an error box.
    void errorRaised(const QString& text);

  private:
    void createDatabase(const QString& path);
    void upgrade();
    // Removes what interrupted backups and restores left behind.
    void removeBackupLeftovers();

    QString m_programFolder;
    QThreadPool m_backups;  // one background backup at a time
};
