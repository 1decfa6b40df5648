#include "ReportTestSupport.h"
#include "data/u_dm.h"
#include "platform/report/ReportEngine.h"

#include <QDir>

namespace {

struct TemplateCase {
    const char* file;
    QVariantMap (*variables)(const EventFixture&);
    const char* expected;  // a text the first page must show
};

QVariantMap eventVars(const EventFixture& f) {
    return {{QStringLiteral("Veranstaltung_id"), f.eventId}};
}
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
QVariantMap tieVars(const EventFixture& f) {
    return {{QStringLiteral("Gruppe_id"), f.groupId},
            {QStringLiteral("Wiederholung"), 1},
            {QStringLiteral("Platz"), 1}};
}

const TemplateCase kTemplates[] = {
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
};

class TemplatesTest : public ReportTest {};

// Every shipped template runs on the fixture event, gives pages with the event's header and
// footer, and exports to a PDF whose text shows them. KW_REPORT_OUTPUT keeps the PDFs there, to
// look at them.
TEST_F(TemplatesTest, EveryTemplateRendersTheEventOnA4) {
    ReportEngine engine(dm().Db, path());
    engine.setPrintTime(QDateTime(QDate(2026, 5, 16), QTime(18, 30)));
    const QString keep = qEnvironmentVariable("KW_REPORT_OUTPUT");
    for (const TemplateCase& c : kTemplates) {
        SCOPED_TRACE(c.file);
        engine.loadFromFile(templatePath(QString::fromUtf8(c.file)));
        const QVariantMap variables = c.variables(event);
        for (auto it = variables.begin(); it != variables.end(); ++it)
            engine.setVariable(it.key(), it.value());
        ASSERT_TRUE(engine.prepareReport()) << engine.lastError().toStdString();
        ASSERT_FALSE(engine.prepared().isEmpty());
        const QString pdf = keep.isEmpty() ? path(QStringLiteral("out.pdf"))
                                           : QDir(keep).filePath(QString::fromUtf8(c.file).replace(
                                                 QStringLiteral(".fr3"), QStringLiteral(".pdf")));
        engine.pdfExport().fileName = pdf;
        engine.exportPdf();
        const QString text = pdfText(pdf);
        EXPECT_TRUE(text.contains(QStringLiteral("61. Gaupreisplatteln"))) << text.left(400).toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("Samstag, 16. Mai 2026 in Oberau")));
        EXPECT_TRUE(text.contains(QStringLiteral("Gedruckt am 16.05.2026 um 18:30 Uhr")));
        EXPECT_TRUE(text.contains(QString::fromUtf8(c.expected))) << text.left(1500).toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("Seite 1 von %1").arg(engine.prepared().pages.size())));
        EXPECT_TRUE(pdfInfo(pdf).contains(QStringLiteral("pts (A4)")));
    }
}

}  // namespace
