/*
 * Leads the user through the making of entry forms: which forms, which closing date, then the
 * target. The answers and the current event's data are gathered in one EntryFormFile, which the
 * mail run, the loop over the clubs or the single file then completes with a club and writes. A
 * cancelled or refused answer ends the run before anything is written.
 */
#include "EntryFormRun.h"

#include "ClubDocuments.h"
#include "data/EntryImport.h"
#include "data/u_dm.h"
#include "platform/desktop/EntryFormFile.h"
#include "platform/sql/SqlError.h"
#include "ui/Dialogs.h"

#include <QDir>
#include <stdexcept>

// These texts are both the labels of the choice and the values run() compares the answer with, so
// they must stay distinct from each other.
const QString EntryFormRun::kMarkedClub = QStringLiteral("für den markierten Verein");
const QString EntryFormRun::kEachClub = QStringLiteral("für jeden Verein einen eigenen");
const QString EntryFormRun::kAllClubs = QStringLiteral("einen für alle Vereine (mit Vereinsspalte)");
const QString EntryFormRun::kMailMarkedClub = QStringLiteral("für den markierten Verein, per Mail");
const QString EntryFormRun::kMailEachClub =
    QStringLiteral("für jeden Verein einen, per Mail an alle Vereine");

namespace {

const QString kCaption = QStringLiteral("Meldebogen erstellen");
const QString kXlsx = QStringLiteral("Excel-Arbeitsmappe (*.xlsx)");
const QString kOds = QStringLiteral("OpenDocument-Tabelle (*.ods)");

QString fileName(const QString& club, const QString& suffix) {
    // Both values go into one arg() call, so a club name that itself contains "%2" is not filled
    // in a second time.
    return ClubDocuments::funcDateiname(QStringLiteral("Meldebogen %1.%2").arg(club, suffix));
}

}  // namespace

void EntryFormRun::run() {
    const Query& marked = m_dm.qry_VerstVerein;
    // An open query without a current row has a negative recNo() and counts as no marked club.
    const bool hasMarked = marked.isOpen() && marked.recNo() >= 0;
    const QString how = Dialogs::choice(m_window, kCaption, QStringLiteral("Welche Meldebögen?"),
                                        {kMarkedClub, kEachClub, kAllClubs, kMailMarkedClub, kMailEachClub});
    if (how.isEmpty())
        return;
    // The mail choice needs the mark as well: mailEntryForms() is told only whether all clubs are
    // meant, not which one.
    if ((how == kMarkedClub || how == kMailMarkedClub) && !hasMarked) {
        Dialogs::error(m_window,
                       QStringLiteral("Bitte zuerst den Verein markieren, für den der Meldebogen ist."));
        return;
    }
    QString closing;
    if (!Dialogs::inputQuery(m_window, kCaption,
                             QStringLiteral("Meldeschluss (TT.MM.JJJJ, leer für keinen):"), closing))
        return;
    EntryFormFile form;
    form.closingDate = QDate::fromString(closing.trimmed(), QStringLiteral("dd.MM.yyyy"));
    // Blank input also gives an invalid date, which is kept and stands for no closing date. Only
    // text that is no real day, such as the 31st of February, is refused.
    if (!closing.trimmed().isEmpty() && !form.closingDate.isValid()) {
        Dialogs::error(m_window, QStringLiteral("„%1“ ist kein Datum (TT.MM.JJJJ).").arg(closing.trimmed()));
        return;
    }
    const Table& events = m_dm.tbl_Veranstaltung;
    form.eventTitle = events.value(QStringLiteral("Bezeichnung")).toString().trimmed();
    form.eventDate = events.value(QStringLiteral("Datum")).toDate();
    const int eventId = events.value(QStringLiteral("id")).toInt();
    QStringList clubs;
    // The database is read before a target is asked for, so a failing query ends the run with its
    // own text and leaves no file behind.
    try {
        EntryImport import(m_dm.Db, eventId);
        form.groups = import.groupNames();
        clubs = import.clubNames();
    } catch (const SqlError& error) {
        Dialogs::error(m_window, error.text());
        return;
    }

    try {
        if (how == kMailMarkedClub || how == kMailEachClub) {
            if (m_documents)
                m_documents->mailEntryForms(
                    how == kMailEachClub, [&form](const QString& club, const QString& folder) {
                        // A copy for each call keeps one club's name out of the shared form.
                        EntryFormFile clubForm = form;
                        clubForm.clubName = club;
                        const QString path = QDir(folder).filePath(fileName(club, QStringLiteral("xlsx")));
                        clubForm.write(path);
                        return path;
                    });
            return;
        }
        if (how == kEachClub) {
            const QString format =
                Dialogs::choice(m_window, kCaption, QStringLiteral("In welchem Format?"), {kXlsx, kOds});
            if (format.isEmpty())
                return;
            const QString folder = Dialogs::folderName(m_window, kCaption, QString());
            if (folder.isEmpty())
                return;
            // The same form is reused and only the club name changes. If one write throws, the
            // loop ends and the files written before it stay in the folder.
            for (const QString& club : clubs) {
                form.clubName = club;
                form.write(QDir(folder).filePath(fileName(club, format == kOds ? "ods" : "xlsx")));
            }
            Dialogs::information(m_window, QStringLiteral("%1 Meldebögen geschrieben in „%2“.")
                                               .arg(clubs.size())
                                               .arg(QDir::toNativeSeparators(folder)));
            return;
        }
        // Either the list of clubs or the single club name is filled, never both; forAllClubs() is
        // asked below to pick the suggested file name.
        if (how == kAllClubs)
            form.clubs = clubs;
        else
            form.clubName = marked.value(QStringLiteral("Vereinsname")).toString().trimmed();
        QString filter;
        QString path = Dialogs::saveFileName(
            m_window, kCaption,
            fileName(form.forAllClubs() ? QStringLiteral("alle Vereine") : form.clubName,
                     QStringLiteral("xlsx")),
            kXlsx + QStringLiteral(";;") + kOds, &filter);
        if (path.isEmpty())
            return;
        // A typed .xlsx or .ods wins over the selected filter. Other names get the filter's suffix
        // appended: "Liste.neu" becomes "Liste.neu.ods" with the OpenDocument filter and
        // "Liste.neu.xlsx" otherwise.
        if (!path.endsWith(QStringLiteral(".xlsx"), Qt::CaseInsensitive) &&
            !path.endsWith(QStringLiteral(".ods"), Qt::CaseInsensitive))
            path += filter == kOds ? QStringLiteral(".ods") : QStringLiteral(".xlsx");
        form.write(path);
    } catch (const std::runtime_error& error) {
        Dialogs::error(m_window, QStringLiteral("Der Meldebogen kann nicht geschrieben werden: ") +
                                     QString::fromUtf8(error.what()));
    }
}
