/*
 * Gives report tests a folder with a filled event and copies of the report templates, and the
 * tools to read a finished PDF. SetUp starts the data module, builds the event in its database and
 * copies the templates; the functions for variables then turn the ids of that event into the
 * values a template asks for. kTemplates ties each template to one of them.
 */
#include "ReportTestSupport.h"

#include "data/u_dm.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>

void ReportTest::SetUp() {
    Tdm& dm = startDataModule();
    event = EventFixture::build(dm.Db);
    // QFile::copy doesn't create folders, so the target must exist first.
    QDir().mkpath(path(QStringLiteral("Report")));
    QDirIterator it(QStringLiteral(KW_SOURCE_DIR "/resources/Report"), {QStringLiteral("*.fr3")});
    while (it.hasNext()) {
        it.next();
        QFile::copy(it.filePath(), path(QStringLiteral("Report/") + it.fileName()));
    }
}

void ReportTest::openFixtureEvent() {
    // The event was written with SQL after the data module started, so the table has to be read
    // again before the row can be located.
    dm().tbl_Veranstaltung.refresh();
    ASSERT_TRUE(dm().tbl_Veranstaltung.locate({QStringLiteral("id")}, {event.eventId}));
    // Comes last, once the event has been found; a failed search ends the method before this.
    dm().tbl_Gruppe.refresh();
}

QString ReportTest::templatePath(const QString& name) const {
    return path(QStringLiteral("Report/") + name);
}

// Returns an empty string when the program can't start, takes longer than 60 seconds or reports an
// error. Callers can't tell this from a program that printed nothing.
QString runTool(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(60000) || process.exitCode() != 0)
        return QString();
    return QString::fromUtf8(process.readAllStandardOutput());
}

QString pdfText(const QString& file) {
    // -layout keeps columns side by side as on the page, and the last "-" sends the text to
    // standard output, where runTool reads it.
    return runTool(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), file, QStringLiteral("-")});
}

QString pdfInfo(const QString& file) {
    return runTool(QStringLiteral("pdfinfo"), {file});
}

// This and the next functions share one signature, so that kTemplates can hold any of them.
QVariantMap eventVars(const EventFixture& f) {
    return {{QStringLiteral("Veranstaltung_id"), f.eventId}};
}
// The first group dances two rounds; this asks for the first.
QVariantMap groupVars(const EventFixture& f) {
    return {{QStringLiteral("Gruppe_id"), f.groupId}, {QStringLiteral("Durchgang"), 1}};
}
QVariantMap clubVars(const EventFixture& f) {
    return {{QStringLiteral("Veranstaltung_id"), f.eventId}, {QStringLiteral("Verein_id"), f.clubId}};
}
QVariantMap idleClubVars(const EventFixture& f) {
    return {{QStringLiteral("Veranstaltung_id"), f.eventId}, {QStringLiteral("Verein_id"), f.idleClubId}};
}
QVariantMap judgeVars(const EventFixture& f) {
    return {{QStringLiteral("Richter_id"), f.judgeId},
            {QStringLiteral("Gruppe_id"), f.groupId},
            {QStringLiteral("Durchgang"), 1}};
}
// Matches the tie-break that build stores for the first group: place 1, first repetition. A first
// group with only one dancer has none.
QVariantMap tieVars(const EventFixture& f) {
    return {{QStringLiteral("Gruppe_id"), f.groupId},
            {QStringLiteral("Wiederholung"), 1},
            {QStringLiteral("Platz"), 1}};
}

// Some texts repeat data from EventFixture::build, such as the organiser's name and the name of
// judge number 1, so a change there needs the same change here. The template for clubs that don't
// take part is the one that needs the idle club.
const std::vector<TemplateCase> kTemplates = {
    {"ErgebnisGruppe.fr3", groupVars, "Ergebnisliste"},
    {"GesamtErgebnis.fr3", eventVars, "Gesamtergebnis"},
    {"StartlisteGruppe.fr3", groupVars, "1. Durchgang"},
    {"Sonderliste.fr3", eventVars, "Medaillenspiegel"},
    {"RichterWertungenAlleGruppen.fr3", eventVars, "Wertungen der Preisrichter"},
    {"PreisrichterWertung.fr3", groupVars, "Preisrichter 1: Alois Kofler"},
    {"PreisrichterWertung2.fr3", groupVars, "2. Durchgang"},
    {"PreisrichterWertung3.fr3", groupVars, "Wertungsliste"},
    {"PreisrichterWertung_einfach.fr3", groupVars, "Preisrichter: ___"},
    {"PreisrichterWertung_einfach2.fr3", groupVars, "2. Durchgang"},
    {"PreisrichterWertung_einfach3.fr3", groupVars, "Wertungsliste"},
    {"PreisrichterWertungEinzeln.fr3", judgeVars, "Preisrichter 1: Alois Kofler"},
    {"PreisrichterWertungRittern.fr3", tieVars, "Rittern um Platz 1"},
    {"PreisrichterWertungRittern2.fr3", tieVars, "Rittern um Platz 1"},
    {"PreisrichterWertungRittern3.fr3", tieVars, "Rittern um Platz 1"},
    {"Meldeliste_Verein.fr3", clubVars, "Gemeldete Teilnehmer"},
    {"Startliste_Verein.fr3", clubVars, "Startliste für GTEV D'Loisachtaler Oberau"},
    {"GesamtErgebnis_Verein.fr3", clubVars, "Gesamtergebnis für GTEV D'Loisachtaler Oberau"},
    {"StartlisteVereine.fr3", eventVars, "Startlisten je Verein"},
    {"GesamtErgebnisVereine.fr3", eventVars, "Gesamtergebnis je Verein"},
    {"Beiträge_Vereine.fr3", eventVars, "Beitragsaufstellung"},
    {"Beiträge_Verein.fr3", clubVars, "Gesamtbetrag"},
    {"Beiträge_VereinNicht.fr3", idleClubVars, "Beitrag für Nichtteilnehmer"},
    {"Änderungsprotokoll.fr3", eventVars, "Einträge: 0"},
};
