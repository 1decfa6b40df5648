#pragma once

#include <QString>

class ReportRunner;
class Tdm;

// The main window's five print buttons, and the choice of the numbered judging and tie-break
// sheets. Each action runs on the one report runner: load, print dialog on, variables from the
// data module's current rows, prepare, preview with the outline hidden. A missing template
// raises the runner's ReportError; a template that fails while building is reported by the
// runner and the preview opens regardless.
class PrintActions {
  public:
    PrintActions(Tdm& dm, ReportRunner& runner);

    void printGroupResult();    // "Ergebnisliste der Gruppe"
    void printOverallResult();  // "Gesamtergebnis drucken"
    void printStartList();      // "Startliste drucken"
    // "Sonder-Liste ausdrucken": the medal table is rebuilt first, unless the template is missing,
    // in which case only the message "Es ist keine Sonder-Liste hinterlegt." appears.
    void printSpecialList();
    void printJudgesMarks();  // "Richter-Wertungen drucken"
    // "Änderungsprotokoll": the corrections of an event (group 0) or of one group (event 0).
    void printJournal(int eventId, int groupId);
    // "Listen für Preisrichter" of the score entry: the group's judging sheet for one round.
    void printScoreSheet(int groupId, int round);
    // "Listen für Preisrichter" of a tie-break: the sheet of one place and repetition.
    void printTieBreakSheet(int groupId, int place, int repetition);

    // "Report/<stem><rounds>.fr3" for a group of more than one round when that file exists,
    // else "Report/<stem>.fr3"; a full path in the program folder. For the judging sheets
    // ("PreisrichterWertung", "PreisrichterWertung_einfach") and, so that a group of four rounds
    // does not stop the competition, also for the tie-break sheet ("PreisrichterWertungRittern").
    static QString numberedTemplate(const QString& programFolder, const QString& stem, int rounds);

  private:
    QString templatePath(const QString& name) const;
    void run(const QString& name, const QVariantMap& variables);

    Tdm& m_dm;
    ReportRunner& m_runner;
};
