#pragma once

#include "platform/sql/Database.h"
#include "platform/sql/Query.h"
#include "platform/sql/Table.h"

#include <QObject>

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
    // The database file in use, as worked out from "Pfad" of kw.ini.
    QString databasePath() const;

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

signals:
    // A guarded step failed; the start-up went on. The text is for an error box.
    void errorRaised(const QString& text);

private:
    void createDatabase(const QString& path);
    void backupBeforeUpgrade();
    void upgradeBatch1();
    void upgradeBatch2();

    QString m_programFolder;
    bool m_backedUp = false;
};
