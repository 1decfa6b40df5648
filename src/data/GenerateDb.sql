// KranzlwettEx database: creates every table with its indexes.
// Read once, when a new database is created in the folder "Daten".

// Table Person
CREATE TABLE Person ( 
      id AutoInc,
      Nachname Char( 30 ),
      Vorname Char( 30 ),
      YktAdrId Integer,
      Geschlecht Integer,
      Jahrgang Integer,
      Verein_id Integer) IN DATABASE;
EXECUTE PROCEDURE sp_CreateIndex90('Person','Person.adi','ID','id','',2051,512,'');
EXECUTE PROCEDURE sp_CreateIndex90('Person','Person.adi','NACHNAME','Nachname','',2,512,'');
EXECUTE PROCEDURE sp_CreateIndex90('Person','Person.adi','VORNAME','Vorname','',2,512,'');
EXECUTE PROCEDURE sp_CreateIndex90('Person','Person.adi','YKTADRID','YktAdrId','',2,512,'');
EXECUTE PROCEDURE sp_CreateIndex90('Person','Person.adi','VEREIN_ID','Verein_id','',2,512,'');

// Table Veranstaltung
CREATE TABLE Veranstaltung ( 
      id AutoInc,
      Bezeichnung Char( 50 ),
      Untertitel Char( 50 ),
      Datum Date,
      AnzRichter Integer,
      AnzRitter Integer,
      Ort Char( 50 ),
      Verein_id Integer,
      Auswertung Char( 15 ),
      ListenMitNamen Logical,
      Notiz Memo,
      Grundbeitrag Double,
      Grundbeitrag1 Double,
      Locked Logical,
      Bankverbindung Char( 150 ),
      Zahlungstermin Date,
      MarkMin Double default 0,
      MarkMax Double default 10) IN DATABASE;
EXECUTE PROCEDURE sp_CreateIndex90('Veranstaltung','Veranstaltung.adi','ID','id','',2051,512,'');
EXECUTE PROCEDURE sp_CreateIndex90('Veranstaltung','Veranstaltung.adi','BEZEICHNUNG','Bezeichnung','',2,512,'');
EXECUTE PROCEDURE sp_CreateIndex90('Veranstaltung','Veranstaltung.adi','DATUM','Datum','',2,512,'');
EXECUTE PROCEDURE sp_CreateIndex90('Veranstaltung','Veranstaltung.adi','DATUMDESC','Datum','',10,512,'');

// Table Gruppe
CREATE TABLE Gruppe ( 
      id AutoInc,
      Bezeichnung Char( 50 ),
      Plattler Char( 100 ),
      Jahrgang Char( 100 ),
      Veranstaltung_id Integer,
      Notiz Memo,
      Sort Integer,
      Geschlecht Integer,
      Durchgaenge Integer,
      Gebuehr Double) IN DATABASE;
EXECUTE PROCEDURE sp_CreateIndex90('Gruppe','Gruppe.adi','ID','id','',2051,512,'');
EXECUTE PROCEDURE sp_CreateIndex90('Gruppe','Gruppe.adi','BEZEICHNUNG','Bezeichnung','',2,512,'');
EXECUTE PROCEDURE sp_CreateIndex90('Gruppe','Gruppe.adi','VERANSTALTUNG_ID','Veranstaltung_id','',2,512,'');
EXECUTE PROCEDURE sp_CreateIndex90('Gruppe','Gruppe.adi','SORT','Sort','',2,512,'');
EXECUTE PROCEDURE sp_CreateIndex90('Gruppe','Gruppe.adi','VERANSTALTUNGSORT','Veranstaltung_id;Sort','',2,512,'');

// Table Teilnehmer
CREATE TABLE Teilnehmer ( 
      id AutoInc,
      Person_id Integer,
      Gruppe_id Integer,
      Nr Integer,
      Platz Integer,
      Wertung Double( 0 ),
      WertungAlle Double( 0 ),
      AnzeigeAlle Logical,
      Rittern Double( 0 ),
      Abgesagt Logical) IN DATABASE;
EXECUTE PROCEDURE sp_CreateIndex90('Teilnehmer','Teilnehmer.adi','ID','id','',2051,512,'');
EXECUTE PROCEDURE sp_CreateIndex90('Teilnehmer','Teilnehmer.adi','PERSONEN_ID','Person_id','',2,512,'');
EXECUTE PROCEDURE sp_CreateIndex90('Teilnehmer','Teilnehmer.adi','GRUPPE_ID','Gruppe_id','',2,512,'');
EXECUTE PROCEDURE sp_CreateIndex90('Teilnehmer','Teilnehmer.adi','NR','Nr','',2,512,'');
EXECUTE PROCEDURE sp_CreateIndex90('Teilnehmer','Teilnehmer.adi','PLATZ','Platz','',2,512,'');
EXECUTE PROCEDURE sp_CreateIndex90('Teilnehmer','Teilnehmer.adi','WERTUNG','Wertung;WertungAlle;Rittern','',10,512,'');
EXECUTE PROCEDURE sp_CreateIndex90('Teilnehmer','Teilnehmer.adi','ABGESAGT','Abgesagt','',2,512,'');

// Table Richter
CREATE TABLE Richter ( 
      id AutoInc,
      Nachname Char( 30 ),
      Vorname Char( 30 ),
      Verein_id Integer,
      EMail Char( 120 )) IN DATABASE;
EXECUTE PROCEDURE sp_CreateIndex90('Richter','Richter.adi','NACHNAME','Nachname','',2,512,'');
EXECUTE PROCEDURE sp_CreateIndex90('Richter','Richter.adi','VORNAME','Vorname','',2,512,'');
EXECUTE PROCEDURE sp_CreateIndex90('Richter','Richter.adi','VEREIN','Verein_id','',2,512,'');

// Table Veranstaltung_Richter
CREATE TABLE Veranstaltung_Richter ( 
      id AutoInc,
      Veranstaltung_id Integer,
      Richter_id Integer,
      Nr Integer) IN DATABASE;
EXECUTE PROCEDURE sp_CreateIndex90('Veranstaltung_Richter','Veranstaltung_Richter.adi','ID','id','',2051,512,'');
EXECUTE PROCEDURE sp_CreateIndex90('Veranstaltung_Richter','Veranstaltung_Richter.adi','NR','nr','',2,512,'');
EXECUTE PROCEDURE sp_CreateIndex90('Veranstaltung_Richter','Veranstaltung_Richter.adi','VERANSTALTUNG_ID','Veranstaltung_id','',2,512,'');
EXECUTE PROCEDURE sp_CreateIndex90('Veranstaltung_Richter','Veranstaltung_Richter.adi','RICHTER_ID','Richter_id','',2,512,'');

// Table Wertung
CREATE TABLE Wertung ( 
      id AutoInc,
      Richter_id Integer,
      Teilnehmer_id Integer,
      Durchgang Integer,
      Wertung Double( 0 ),
      gewertet Logical) IN DATABASE;
EXECUTE PROCEDURE sp_CreateIndex90('Wertung','Wertung.adi','ID','id','',2051,512,'');
EXECUTE PROCEDURE sp_CreateIndex90('Wertung','Wertung.adi','RICHTER_ID','Richter_id','',2,512,'');
EXECUTE PROCEDURE sp_CreateIndex90('Wertung','Wertung.adi','DURCHGANG','Durchgang','',2,512,'');
EXECUTE PROCEDURE sp_CreateIndex90('Wertung','Wertung.adi','WERTUNG','Wertung','',2,512,'');
EXECUTE PROCEDURE sp_CreateIndex90('Wertung','Wertung.adi','TEILNEHMER_ID','Teilnehmer_id','',2,512,'');

// Table Rittern
CREATE TABLE Rittern ( 
      id AutoInc,
      Teilnehmer_Rittern_id Integer,
      Richter_id Integer,
      Wertung Double( 0 ),
      Durchgang Integer,
      gewertet Logical) IN DATABASE;
EXECUTE PROCEDURE sp_CreateIndex90('Rittern','Rittern.adi','ID','id','',2051,512,'');
EXECUTE PROCEDURE sp_CreateIndex90('Rittern','Rittern.adi','RICHTER_ID','Richter_id','',2,512,'');
EXECUTE PROCEDURE sp_CreateIndex90('Rittern','Rittern.adi','WERTUNG','Wertung','',2,512,'');
EXECUTE PROCEDURE sp_CreateIndex90('Rittern','Rittern.adi','TEILNEHMER_RITTERN_ID','Teilnehmer_Rittern_id','',2,512,'');

// Table Gruppe_Richter
CREATE TABLE Gruppe_Richter ( 
      id AutoInc,
      Gruppe_id Integer,
      Richter_id Integer,
      Nr Integer) IN DATABASE;
EXECUTE PROCEDURE sp_CreateIndex90('Gruppe_Richter','Gruppe_Richter.adi','ID','id','',2051,512,'');
EXECUTE PROCEDURE sp_CreateIndex90('Gruppe_Richter','Gruppe_Richter.adi','GRUPPE_ID','Gruppe_id','',2,512,'');
EXECUTE PROCEDURE sp_CreateIndex90('Gruppe_Richter','Gruppe_Richter.adi','RICHTER_ID','Richter_id','',2,512,'');

// Table Veranstaltung_Verein
CREATE TABLE Veranstaltung_Verein ( 
      id AutoInc,
      Veranstaltung_id Integer,
      Verein_id Integer) IN DATABASE;
EXECUTE PROCEDURE sp_CreateIndex90('Veranstaltung_Verein','Veranstaltung_Verein.adi','ID','id','',2051,512,'');
EXECUTE PROCEDURE sp_CreateIndex90('Veranstaltung_Verein','Veranstaltung_Verein.adi','VERANSTALTUNG_ID','Veranstaltung_id','',2,512,'');
EXECUTE PROCEDURE sp_CreateIndex90('Veranstaltung_Verein','Veranstaltung_Verein.adi','VEREIN_ID','Verein_id','',2,512,'');

// Table Verein
CREATE TABLE Verein ( 
      id AutoInc,
      Ort Char( 50 ),
      Bezeichnung Char( 70 ),
      Logo Blob,
      Ansprechpartner Char( 50 ),
      EMail Char( 100 )) IN DATABASE;
EXECUTE PROCEDURE sp_CreateIndex90('Verein','Verein.adi','ID','id','',2051,512,'');
EXECUTE PROCEDURE sp_CreateIndex90('Verein','Verein.adi','BEZEICHNUNG','Bezeichnung','',2,512,'');

// Table Teilnehmer_Rittern
CREATE TABLE Teilnehmer_Rittern ( 
      id AutoInc,
      Teilnehmer_id Integer,
      Platz Integer,
      Wiederholung Integer,
      Wertung Double( 0 ),
      WertungAlle Double) IN DATABASE;
EXECUTE PROCEDURE sp_CreateIndex90('Teilnehmer_Rittern','Teilnehmer_Rittern.adi','TEILNEHMER_ID','Teilnehmer_id','',2,512,'');
EXECUTE PROCEDURE sp_CreateIndex90('Teilnehmer_Rittern','Teilnehmer_Rittern.adi','WIEDERHOLUNG','Wiederholung','',2,512,'');
EXECUTE PROCEDURE sp_CreateIndex90('Teilnehmer_Rittern','Teilnehmer_Rittern.adi','WERTUNG','Wertung','',2,512,'');
EXECUTE PROCEDURE sp_CreateIndex90('Teilnehmer_Rittern','Teilnehmer_Rittern.adi','ID','id','',2,512,'');
EXECUTE PROCEDURE sp_ModifyTableProperty( 'Teilnehmer_Rittern','Table_Auto_Create', 'False', 'APPEND_FAIL', 'Teilnehmer_Ritternfail');
EXECUTE PROCEDURE sp_ModifyTableProperty( 'Teilnehmer_Rittern','Table_Permission_Level', '2', 'APPEND_FAIL', 'Teilnehmer_Ritternfail');
EXECUTE PROCEDURE sp_ModifyTableProperty( 'Teilnehmer_Rittern','Table_Memo_Block_Size', '8', 'APPEND_FAIL', 'Teilnehmer_Ritternfail');
EXECUTE PROCEDURE sp_ModifyTableProperty( 'Teilnehmer_Rittern','Triggers_Disabled', 'False', 'APPEND_FAIL', 'Teilnehmer_Ritternfail');
EXECUTE PROCEDURE sp_ModifyTableProperty( 'Teilnehmer_Rittern','Table_Trans_Free', 'False', 'APPEND_FAIL', 'Teilnehmer_Ritternfail');
EXECUTE PROCEDURE sp_ModifyTableProperty( 'Teilnehmer_Rittern','Table_WEB_delta', 'False', 'APPEND_FAIL', 'Teilnehmer_Ritternfail');

// Table tmpMedallienspiegel
CREATE TABLE tmpMedallienspiegel ( 
      Veranstaltung_id Integer,
      Verein_id Integer,
      Platz1 Integer,
      Platz2 Integer,
      Platz3 Integer,
      Anzahl Integer,
      Punkte Integer) IN DATABASE;
EXECUTE PROCEDURE sp_CreateIndex90('tmpMedallienspiegel','tmpMedallienspiegel.adi','PUNKTE','Punkte','',10,512,'');
EXECUTE PROCEDURE sp_ModifyTableProperty( 'tmpMedallienspiegel','Table_Auto_Create', 'False', 'APPEND_FAIL', 'tmpMedallienspiegelfail');
EXECUTE PROCEDURE sp_ModifyTableProperty( 'tmpMedallienspiegel','Table_Permission_Level', '2', 'APPEND_FAIL', 'tmpMedallienspiegelfail');
EXECUTE PROCEDURE sp_ModifyTableProperty( 'tmpMedallienspiegel','Table_Memo_Block_Size', '8', 'APPEND_FAIL', 'tmpMedallienspiegelfail');
EXECUTE PROCEDURE sp_ModifyTableProperty( 'tmpMedallienspiegel','Triggers_Disabled', 'False', 'APPEND_FAIL', 'tmpMedallienspiegelfail');
EXECUTE PROCEDURE sp_ModifyTableProperty( 'tmpMedallienspiegel','Table_Trans_Free', 'False', 'APPEND_FAIL', 'tmpMedallienspiegelfail');
EXECUTE PROCEDURE sp_ModifyTableProperty( 'tmpMedallienspiegel','Table_WEB_delta', 'False', 'APPEND_FAIL', 'tmpMedallienspiegelfail');

// Table MailParams
CREATE TABLE MailParams ( 
      Host Char( 150 ),
      From Char( 150 ),
      FromName Char( 50 ),
      Auth Logical,
      Port Integer,
      User Char( 50 ),
      Password Char( 50 ),
      Proxy Char( 150 ),
      ProxyPort Integer,
      Subject Char( 150 ),
      Anrede Char( 150 ),
      Signatur Memo,
      Priority Integer,
      UseTLS Integer,
      TLSMethod Integer,
      AuthType Integer) IN DATABASE;

// Table MailSent
CREATE TABLE MailSent ( 
      id AutoInc,
      An Char( 50 ),
      Betreff Char( 50 ),
      Text Char( 100 ),
      Datei Char( 50 ),
      Gesendet TimeStamp) IN DATABASE;
EXECUTE PROCEDURE sp_CreateIndex90('MailSent','MailSent.adi','ID','id','',2051,512,'');
EXECUTE PROCEDURE sp_CreateIndex90('MailSent','MailSent.adi','GESENDET','Gesendet','',2,512,'');

// Table MarkJournal
CREATE TABLE MarkJournal ( 
      id AutoInc,
      Veranstaltung_id Integer,
      Gruppe_id Integer,
      Kind Char( 10 ),
      Teilnehmer_id Integer,
      Richter_id Integer,
      Durchgang Integer,
      Teilnehmer_Rittern_id Integer,
      MarkId Integer,
      OldValue Double,
      NewValue Double,
      ChangedAt TimeStamp,
      Computer Char( 60 ),
      UserName Char( 60 ),
      PlacesNoted Logical,
      Seat Char( 60 )) IN DATABASE;
EXECUTE PROCEDURE sp_CreateIndex90('MarkJournal','MarkJournal.adi','ID','id','',2051,512,'');
EXECUTE PROCEDURE sp_CreateIndex90('MarkJournal','MarkJournal.adi','GRUPPE_ID','Gruppe_id','',2,512,'');
EXECUTE PROCEDURE sp_CreateIndex90('MarkJournal','MarkJournal.adi','VERANSTALTUNG_ID','Veranstaltung_id','',2,512,'');
EXECUTE PROCEDURE sp_CreateIndex90('MarkJournal','MarkJournal.adi','MARKID','MarkId','',2,512,'');

// Table ReplacedTieBreak
CREATE TABLE ReplacedTieBreak ( 
      Teilnehmer_Rittern_id Integer,
      ReplacedAt TimeStamp) IN DATABASE;
EXECUTE PROCEDURE sp_CreateIndex90('ReplacedTieBreak','ReplacedTieBreak.adi','TEILNEHMER_RITTERN_ID','Teilnehmer_Rittern_id','',2,512,'');

// Table GroupResultNote
CREATE TABLE GroupResultNote ( 
      Gruppe_id Integer,
      Note Char( 80 )) IN DATABASE;
EXECUTE PROCEDURE sp_CreateIndex90('GroupResultNote','GroupResultNote.adi','GRUPPE_ID','Gruppe_id','',2,512,'');

// Table JudgeAnalysisRow
CREATE TABLE JudgeAnalysisRow ( 
      Pos Integer,
      Nr Char( 6 ),
      Richter Char( 62 ),
      Verein Char( 70 ),
      Wertungen Char( 8 ),
      Mittel Char( 12 ),
      Abweichung Char( 12 ),
      Gestrichen Char( 12 ),
      Rang Char( 20 ),
      EigenerVerein Char( 30 ),
      AndereVereine Char( 30 )) IN DATABASE;

// Table JudgeAnalysisInfo
CREATE TABLE JudgeAnalysisInfo ( 
      Umfang Char( 200 ),
      Grundlage Char( 200 ),
      Erlaeuterung Memo,
      Diagramm Blob) IN DATABASE;

// Table EntryLog
CREATE TABLE EntryLog ( 
      id AutoInc,
      Veranstaltung_id Integer,
      Verein_id Integer,
      Gruppe_id Integer,
      Person_id Integer,
      Nachname Char( 30 ),
      Vorname Char( 30 ),
      Jahrgang Integer,
      Gruppe Char( 50 ),
      Result Char( 20 ),
      Note Char( 200 ),
      FileName Char( 100 ),
      Line Integer,
      ReadAt TimeStamp) IN DATABASE;
EXECUTE PROCEDURE sp_CreateIndex90('EntryLog','EntryLog.adi','ID','id','',2051,512,'');
EXECUTE PROCEDURE sp_CreateIndex90('EntryLog','EntryLog.adi','VERANSTALTUNG_ID','Veranstaltung_id;Verein_id','',2,512,'');
