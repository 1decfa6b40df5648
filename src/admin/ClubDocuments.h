#pragma once

#include <QString>
#include <QVariantMap>
#include <functional>

class QWidget;
class ReportRunner;
class Tdm;

// The event editor's area "Listen-Druck": the clubs' documents as previews, and the start list,
// fee statement and total result of a club written as PDF and mailed, for the marked club or for
// every club of the event in name order. The marked club is the current row of qry_VerstVerein.
class ClubDocuments {
  public:
    enum class Kind { StartList, FeeStatement, TotalResult, Confirmation, EntryForm };

    ClubDocuments(Tdm& dm, ReportRunner& runner, QWidget* window);

    // Previews; a missing template raises the runner's ReportError.
    void previewStartLists();  // "Starter-Listen"
    void previewResults();     // "Gesamtergebnisse"
    void previewRegistered();  // "Gemeldete Teilnehmer"
    // "Meldungen": what the club's returned entry forms brought, to confirm to the club.
    void previewConfirmation();
    void previewStartList();  // "Starter-Liste"
    void previewResult();     // "Gesamtergebnis"
    void previewJournal();    // "Änderungsprotokoll": the corrections of the event
    // "Beitragsaufstellungen" (all clubs) and "Beitragsaufstellung" (the marked club).
    void procBeitragsliste(bool allClubs);

    // Writes the kind's PDF for the marked club, or for every club, and lets the user check and
    // send each mail. "Mailsenden abbrechen" or the progress's cancel ends the run.
    void procMailen(Kind kind, bool allClubs);
    // Mails each club its entry form, which `write` makes for the club's name in the folder given
    // and returns the path of.
    void mailEntryForms(bool allClubs,
                        const std::function<QString(const QString& club, const QString& folder)>& write);

    // Characters a file name cannot hold become underscores.
    static QString funcDateiname(const QString& text);
    void procTextAnzeige(const QString& text);

    // Shows a written file in the file manager; a test puts its own in place.
    std::function<void(const QString&)> showInFileManager;

  private:
    struct Club {
        int id = 0;
        QString name;
        QString contact;
        QString email;
    };
    QString templatePath(const QString& name) const;
    int eventId() const;
    bool markedClub(Club& club) const;
    void preview(const QString& name, const QVariantMap& variables, bool outline, int outlineWidth = 0);
    void mailRun(Kind kind, bool allClubs, const std::function<QString(const Club&)>& document);
    // False when the user ended the run.
    bool mailClub(Kind kind, const Club& club, const QString& path);
    QString writePdf(Kind kind, const Club& club);

    Tdm& m_dm;
    ReportRunner& m_runner;
    QWidget* m_window;
};
