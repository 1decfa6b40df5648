/*
 * Starts the printed reports of the competition. The print methods gather variables, from current
 * table rows or from their arguments, and hand them with a template name to run, which drives the
 * shared runner up to the preview. Result notes and the medal table are written before run,
 * because the report is built inside it.
 */
#include "PrintActions.h"

#include "data/CompetitionFacts.h"
#include "data/u_dm.h"
#include "platform/report/widgets/ReportRunner.h"
#include "scoring/GroupStatus.h"
#include "ui/Dialogs.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>

PrintActions::PrintActions(Tdm& dm, ReportRunner& runner) : m_dm(dm), m_runner(runner) {}

QString PrintActions::numberedTemplate(const QString& programFolder, const QString& stem, int rounds) {
    const QDir folder(QDir(programFolder).filePath(QStringLiteral("Report")));
    if (rounds > 1) {
        // Stem PreisrichterWertung with 2 rounds tries PreisrichterWertung2.fr3. Without that
        // file, or with 1 round or less, the path of PreisrichterWertung.fr3 is returned without a
        // check that it exists.
        const QString numbered = folder.filePath(QStringLiteral("%1%2.fr3").arg(stem).arg(rounds));
        if (QFileInfo::exists(numbered))
            return numbered;
    }
    return folder.filePath(stem + QStringLiteral(".fr3"));
}

QString PrintActions::templatePath(const QString& name) const {
    return QDir(m_dm.programFolder()).filePath(QStringLiteral("Report/") + name);
}

// Expects the bare file name, as templatePath puts the Report folder in front.
void PrintActions::run(const QString& name, const QVariantMap& variables) {
    m_runner.loadFromFile(templatePath(name));
    m_runner.setShowPrintDialog(true);
    for (auto it = variables.begin(); it != variables.end(); ++it) m_runner.setVariable(it.key(), it.value());
    m_runner.prepareReport();
    m_runner.setOutlineVisible(false);
    m_runner.showPreview();
}

void PrintActions::printGroupResult() {
    const QVariant group = m_dm.tbl_Gruppe.value(QStringLiteral("id"));
    // Has to precede run, which builds the report at once.
    storeResultNote(m_dm, group.toInt());
    run(QStringLiteral("ErgebnisGruppe.fr3"), {{QStringLiteral("Gruppe_id"), group}});
}

void PrintActions::printOverallResult() {
    const QVariant event = m_dm.tbl_Veranstaltung.value(QStringLiteral("id"));
    storeResultNotes(m_dm, event.toInt());
    run(QStringLiteral("GesamtErgebnis.fr3"), {{QStringLiteral("Veranstaltung_id"), event}});
}

void PrintActions::printJournal(int eventId, int groupId) {
    // Event 0 becomes a null value, while group 0 is passed on as the number 0.
    run(QStringLiteral("Änderungsprotokoll.fr3"),
        {{QStringLiteral("Veranstaltung_id"), eventId > 0 ? QVariant(eventId) : QVariant()},
         {QStringLiteral("Gruppe_id"), groupId}});
}

void PrintActions::printStartList() {
    run(QStringLiteral("StartlisteGruppe.fr3"),
        {{QStringLiteral("Gruppe_id"), m_dm.tbl_Gruppe.value(QStringLiteral("id"))},
         {QStringLiteral("Durchgang"), 1}});
}

void PrintActions::printSpecialList() {
    // Checked before the medal table is rebuilt, so without the template nothing is changed.
    if (!QFileInfo::exists(templatePath(QStringLiteral("Sonderliste.fr3")))) {
        Dialogs::information(QApplication::activeWindow(),
                             QStringLiteral("Es ist keine Sonder-Liste hinterlegt."));
        return;
    }
    m_dm.procMedallienspiegel();
    run(QStringLiteral("Sonderliste.fr3"),
        {{QStringLiteral("Veranstaltung_id"), m_dm.tbl_Veranstaltung.value(QStringLiteral("id"))}});
}

void PrintActions::printJudgesMarks() {
    run(QStringLiteral("RichterWertungenAlleGruppen.fr3"),
        {{QStringLiteral("Veranstaltung_id"), m_dm.tbl_Veranstaltung.value(QStringLiteral("id"))}});
}

void PrintActions::printScoreSheet(int groupId, int round) {
    // numberedTemplate returns a full path; it is cut to the file name because run adds the folder
    // again.
    run(QFileInfo(numberedTemplate(m_dm.programFolder(), QStringLiteral("PreisrichterWertung"),
                                   roundsOfGroup(m_dm, groupId)))
            .fileName(),
        {{QStringLiteral("Gruppe_id"), groupId}, {QStringLiteral("Durchgang"), round}});
}

void PrintActions::printTieBreakSheet(int groupId, int place, int repetition) {
    // Chosen by rounds like the score sheet: a group of 3 rounds gets
    // PreisrichterWertungRittern3.fr3 if that exists.
    run(QFileInfo(numberedTemplate(m_dm.programFolder(), QStringLiteral("PreisrichterWertungRittern"),
                                   roundsOfGroup(m_dm, groupId)))
            .fileName(),
        {{QStringLiteral("Gruppe_id"), groupId},
         {QStringLiteral("Wiederholung"), repetition},
         {QStringLiteral("Platz"), place}});
}
