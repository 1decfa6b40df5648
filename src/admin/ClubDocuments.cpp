/*
 * Builds an event's documents for its clubs from report templates, and either previews them or
 * writes them as PDF and mails them club by club. Mailing goes through mailRun(), which collects
 * the clubs, has a callback make each file and passes its path to mailClub(), where the user
 * checks the mail. The event and the marked club are the current rows of tbl_Veranstaltung and
 * qry_VerstVerein, so both must stand on the right row before a call. Previews and PDFs share one
 * report runner, so each use loads its template before setting variables.
 */
#include "ClubDocuments.h"

#include "data/MailStore.h"
#include "data/u_dm.h"
#include "mail/MailSend.h"
#include "mail/u_MailSenden.h"
#include "platform/desktop/DesktopShell.h"
#include "platform/mail/MailError.h"
#include "platform/report/ReportError.h"
#include "platform/report/widgets/ReportRunner.h"
#include "platform/sql/SqlError.h"
#include "scoring/GroupStatus.h"
#include "u_TextAnzeige.h"
#include "ui/Dialogs.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QProgressDialog>

namespace {

// These two are the names under which the report templates receive the ids of the event and the
// club.
const QString kEvent = QStringLiteral("Veranstaltung_id");
const QString kClub = QStringLiteral("Verein_id");
// Line feed, then carriage return: the separator of the club mails' text.
const QString kSeparator = QStringLiteral("\n\r");

// The texts that differ between the kinds of document. They are UTF-8 literals with umlauts, so
// they must be converted with QString::fromUtf8.
struct KindTexts {
    const char* templateName;
    const char* filePrefix;
    const char* subjectPrefix;
    const char* opening;
};

// The switch has no default, so a compiler can warn when a new kind is not handled. TotalResult
// leaves the switch and takes the return at the end, which also gives the function a value on
// every path.
KindTexts texts(ClubDocuments::Kind kind) {
    switch (kind) {
        case ClubDocuments::Kind::StartList:
            return {"Startliste_Verein.fr3", "Startliste ", "Startliste ",
                    "   im Anhang die Startliste fürs "};
        case ClubDocuments::Kind::FeeStatement:
            return {"Beiträge_Verein.fr3", "Beitragsaufstellung ", "Beitrag-Aufstellung ",
                    "   im Anhang die Beitragsaufstellung fürs "};
        case ClubDocuments::Kind::Confirmation:
            return {"Meldungen_Verein.fr3", "Meldungen ", "Meldungen ",
                    "   im Anhang die Bestätigung Eurer Meldungen fürs "};
        case ClubDocuments::Kind::EntryForm:
            // An entry form has no template: its file comes from the callback given to
            // mailEntryForms(), so writePdf() must not be called with this kind.
            return {nullptr, "Meldebogen ", "Meldebogen ", "   im Anhang der Meldebogen fürs "};
        case ClubDocuments::Kind::TotalResult:
            break;
    }
    return {"GesamtErgebnis_Verein.fr3", "Gesamtergebnis ", "Gesamtergebnis ",
            "   im Anhang das Gesamtergebnis vom "};
}

}  // namespace

// The data module and the runner are held by reference and must outlive this object.
ClubDocuments::ClubDocuments(Tdm& dm, ReportRunner& runner, QWidget* window)
    : showInFileManager(&DesktopShell::showInFileManager), m_dm(dm), m_runner(runner), m_window(window) {}

// Replaces nine characters one for one, so the length stays the same: "TV 1/2: Nord" becomes "TV
// 1_2_ Nord". It expects a bare name, since the separators of a path would be replaced too.
QString ClubDocuments::funcDateiname(const QString& text) {
    QString name = text;
    for (const QChar c : QStringLiteral("/\\:*?\"<>|")) name.replace(c, QLatin1Char('_'));
    return name;
}

QString ClubDocuments::templatePath(const QString& name) const {
    return QDir(m_dm.programFolder()).filePath(QStringLiteral("Report/") + name);
}

int ClubDocuments::eventId() const {
    return m_dm.tbl_Veranstaltung.value(QStringLiteral("id")).toInt();
}

// Returns false and leaves the club untouched when the query is closed or has no current row;
// callers then do nothing.
bool ClubDocuments::markedClub(Club& club) const {
    const Query& clubs = m_dm.qry_VerstVerein;
    if (!clubs.isOpen() || clubs.recNo() < 0)
        return false;
    club = {clubs.value(QStringLiteral("id")).toInt(),
            clubs.value(QStringLiteral("Vereinsname")).toString().trimmed(),
            clubs.value(QStringLiteral("Ansprechpartner")).toString().trimmed(),
            clubs.value(QStringLiteral("EMail")).toString().trimmed()};
    return true;
}

// The order matters: the variables belong to the loaded template and must be set before
// prepareReport() builds the pages from them. An outlineWidth of 0 leaves the runner's width as it
// is.
void ClubDocuments::preview(const QString& name, const QVariantMap& variables, bool outline,
                            int outlineWidth) {
    m_runner.loadFromFile(templatePath(name));
    m_runner.setShowPrintDialog(true);
    for (auto it = variables.begin(); it != variables.end(); ++it) m_runner.setVariable(it.key(), it.value());
    m_runner.prepareReport();
    m_runner.setOutlineVisible(outline);
    if (outlineWidth > 0)
        m_runner.setOutlineWidth(outlineWidth);
    m_runner.showPreview();
}

void ClubDocuments::previewStartLists() {
    preview(QStringLiteral("StartlisteVereine.fr3"), {{kEvent, eventId()}}, true, 250);
}

void ClubDocuments::previewResults() {
    // The notes must be stored before the report is built; previewResult() and writePdf() keep the
    // same order for the total result.
    storeResultNotes(m_dm, eventId());
    preview(QStringLiteral("GesamtErgebnisVereine.fr3"), {{kEvent, eventId()}}, true, 250);
}

void ClubDocuments::previewJournal() {
    preview(QStringLiteral("Änderungsprotokoll.fr3"), {{kEvent, eventId()}, {QStringLiteral("Gruppe_id"), 0}},
            false);
}

void ClubDocuments::previewRegistered() {
    if (Club club; markedClub(club))
        preview(QStringLiteral("Meldeliste_Verein.fr3"), {{kEvent, eventId()}, {kClub, club.id}}, true);
}

void ClubDocuments::previewConfirmation() {
    if (Club club; markedClub(club))
        preview(QStringLiteral("Meldungen_Verein.fr3"), {{kEvent, eventId()}, {kClub, club.id}}, false);
}

void ClubDocuments::previewStartList() {
    if (Club club; markedClub(club))
        preview(QStringLiteral("Startliste_Verein.fr3"), {{kEvent, eventId()}, {kClub, club.id}}, true);
}

void ClubDocuments::previewResult() {
    // This runs for the whole event, even if no club is marked and no preview follows.
    storeResultNotes(m_dm, eventId());
    if (Club club; markedClub(club))
        preview(QStringLiteral("GesamtErgebnis_Verein.fr3"), {{kEvent, eventId()}, {kClub, club.id}}, true);
}

void ClubDocuments::procBeitragsliste(bool allClubs) {
    if (allClubs) {
        preview(QStringLiteral("Beiträge_Vereine.fr3"), {{kEvent, eventId()}}, true, 250);
        return;
    }
    Club club;
    if (!markedClub(club))
        return;
    // The template depends on whether funcNichtTeilnehmer() holds for this club at this event.
    const QString name = m_dm.funcNichtTeilnehmer(club.id, eventId())
                             ? QStringLiteral("Beiträge_VereinNicht.fr3")
                             : QStringLiteral("Beiträge_Verein.fr3");
    preview(name, {{kEvent, eventId()}, {kClub, club.id}}, false);
}

void ClubDocuments::procTextAnzeige(const QString& text) {
    Tfrm_TextAnzeige window(text, m_window);
    window.exec();
}

// Writes the PDF into the program folder under a name made from the kind and the club, such as
// "Startliste Miesbach.pdf". The path is returned even if the export failed, so a returned path
// does not prove that the file exists.
QString ClubDocuments::writePdf(Kind kind, const Club& club) {
    const KindTexts t = texts(kind);
    const QString templateFile = templatePath(QString::fromUtf8(t.templateName));
    const QString fileName =
        funcDateiname(QString::fromUtf8(t.filePrefix) + club.name + QStringLiteral(".pdf"));
    const QString path = QDir(m_dm.programFolder()).filePath(fileName);
    if (kind == Kind::TotalResult)
        storeResultNotes(m_dm, eventId());
    // Loading and setting the variables belong together, because the fee statement needs both a
    // second time for its second copy.
    const auto load = [&] {
        m_runner.loadFromFile(templateFile);
        m_runner.setVariable(kEvent, eventId());
        m_runner.setVariable(kClub, club.id);
    };
    load();
    bool append = false;
    // With fees, the first prepareReport(true) starts a new document and the later call gets
    // false, which adds the second copy to it. In the other cases there is just the later call,
    // with true.
    if (kind == Kind::FeeStatement && m_dm.funcMitBeitraegen(eventId())) {
        // One copy for the club's books, one to send back with the payment.
        m_runner.prepareReport(true);
        load();
        append = true;
    }
    // The export must run without a dialog or a viewer opening, as it is repeated for each club in
    // a run.
    PdfExportOptions& pdf = m_runner.pdfExport();
    pdf.showDialog = false;
    pdf.backgrounds = true;
    pdf.openAfterExport = false;
    pdf.fileName = path;
    pdf.keywords = QStringLiteral("Gesamtergebnis");
    // A document of an earlier run must not go out in place of one that failed to build.
    QFile::remove(path);
    // An export error is shown here and the run goes on. Errors from loading or preparing are not
    // caught here; they reach mailRun() and end the run.
    if (m_runner.prepareReport(!append)) {
        try {
            m_runner.exportPdf();
        } catch (const ReportError& e) {
            Dialogs::error(m_window, e.text());
        }
    }
    QApplication::processEvents();
    return path;
}

// Returns false if the user closes the dialog without sending, which ends the run. A failed send
// still returns true, so that the next club gets its turn.
bool ClubDocuments::mailClub(Kind kind, const Club& club, const QString& path) {
    const KindTexts t = texts(kind);
    const MailSettings settings = MailStore(m_dm).settings();
    const QString event = m_dm.tbl_Veranstaltung.value(QStringLiteral("Bezeichnung")).toString().trimmed();
    // Gives for example "Hallo Anna,", an empty line, the opening followed by the event's name,
    // another empty line and the signature.
    const QString text = settings.anrede + QLatin1Char(' ') + club.contact + QLatin1Char(',') + kSeparator +
                         kSeparator + QString::fromUtf8(t.opening) + event + kSeparator + kSeparator +
                         settings.signatur;

    Tfrm_MailSenden dialog(m_window);
    dialog.edt_An->setText(club.email);
    dialog.edt_Name->setText(club.contact);
    dialog.edt_Von->setText(settings.from);
    // A subject from the mail settings takes precedence for every kind; otherwise it is the kind's
    // prefix and the event's name.
    dialog.edt_Betreff->setText(settings.subject.isEmpty() ? QString::fromUtf8(t.subjectPrefix) + event
                                                           : settings.subject);
    dialog.setText(text);
    // The dialog gets the bare file name for display, while the send below uses the full path.
    dialog.setAttachments({QFileInfo(path).fileName()});
    dialog.exec();
    if (!dialog.bSenden)
        return false;
    // Read back after the dialog closes, so that the user's changes are what is sent. The name
    // goes into the fallback text alone, not into the send.
    const QString to = dialog.edt_An->text();
    const QString name = dialog.edt_Name->text();
    const QString subject = dialog.edt_Betreff->text();
    const QString body = dialog.text();

    QString failure;
    try {
        QString error;
        // A failure can arrive in two ways: as text in error, reported just below, or as an
        // exception, which leads to the fallback at the end.
        procMailVersenden(m_dm, to, subject, body, path, error, m_window);
        Dialogs::message(m_window, error.isEmpty() ? QStringLiteral("Mail erfolgreich versendet.")
                                                   : QStringLiteral("Fehler beim Mailversand: ") + error);
        return true;
    } catch (const MailNotLogged& e) {
        // Sending it again by hand would give the club the mail twice.
        Dialogs::message(m_window,
                         QStringLiteral("Die Mail wurde versendet. Nur ihr Eintrag in „Gesendete Mails“ "
                                        "konnte nicht gespeichert werden: ") +
                             e.text());
        return true;
    } catch (const MailError& e) {
        failure = e.text();
    } catch (const SqlError& e) {
        failure = e.text();
    }
    // The user can still send the document by hand.
    Dialogs::message(m_window, QStringLiteral("Fehler: ") + failure);
    // Shows recipient, name, subject, body and file path as one text to copy from, then the file
    // itself to attach.
    procTextAnzeige(QStringList{to, name, subject, body, path}.join(kSeparator));
    showInFileManager(path);
    return true;
}

void ClubDocuments::procMailen(Kind kind, bool allClubs) {
    mailRun(kind, allClubs, [this, kind](const Club& club) { return writePdf(kind, club); });
}

void ClubDocuments::mailEntryForms(bool allClubs,
                                   const std::function<QString(const QString&, const QString&)>& write) {
    // The callback is captured by reference, which holds because mailRun() finishes before this
    // call returns.
    mailRun(Kind::EntryForm, allClubs,
            [this, &write](const Club& club) { return write(club.name, m_dm.programFolder()); });
}

// The clubs are copied before the first mail, so the run does not depend on the query while
// dialogs are open and events are processed.
void ClubDocuments::mailRun(Kind kind, bool allClubs, const std::function<QString(const Club&)>& document) {
    QList<Club> clubs;
    Query& list = m_dm.qry_VerstVerein;
    if (allClubs) {
        for (int row = 0; row < list.recordCount(); ++row)
            clubs.append({list.valueAt(row, QStringLiteral("id")).toInt(),
                          list.valueAt(row, QStringLiteral("Vereinsname")).toString().trimmed(),
                          list.valueAt(row, QStringLiteral("Ansprechpartner")).toString().trimmed(),
                          list.valueAt(row, QStringLiteral("EMail")).toString().trimmed()});
    } else if (Club club; markedClub(club)) {
        clubs.append(club);
    }
    if (clubs.isEmpty())
        return;

    std::unique_ptr<QProgressDialog> progress;
    if (allClubs) {
        progress = std::make_unique<QProgressDialog>(QString(), QStringLiteral("Abbrechen"), 0,
                                                     int(clubs.size()), m_window);
        progress->setObjectName(QStringLiteral("dlg_MailRun"));
        progress->setWindowTitle(QStringLiteral("An alle Vereine mailen"));
        progress->setWindowModality(Qt::WindowModal);
        // Shows the progress at once instead of after Qt's usual delay. Closing and resetting are
        // switched off so that the dialog stays until the run ends and the pointer releases it.
        progress->setMinimumDuration(0);
        progress->setAutoClose(false);
        progress->setAutoReset(false);
    }
    try {
        for (int i = 0; i < clubs.size(); ++i) {
            if (progress) {
                // Cancelling takes effect between clubs; a mail already in hand is finished first.
                if (progress->wasCanceled())
                    break;
                progress->setLabelText(
                    QStringLiteral("Verein %1 von %2: %3").arg(i + 1).arg(clubs.size()).arg(clubs[i].name));
                // The value counts the clubs already done: with three clubs it goes 0, 1, 2.
                progress->setValue(i);
            }
            // The document is made before mailClub() starts, so its file is written by the time
            // the user sees the mail.
            const bool goOn = mailClub(kind, clubs[i], document(clubs[i]));
            // Drops this club's report so that nothing of it remains in the shared runner for the
            // next one; the error path below does the same.
            m_runner.clear();
            QApplication::processEvents();
            if (!goOn)
                break;
        }
    } catch (const ReportError& e) {
        m_runner.clear();
        Dialogs::error(m_window, e.text());
    }
}
