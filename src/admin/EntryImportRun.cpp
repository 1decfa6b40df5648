/*
 * Reads the chosen form files into one list of entries, has EntryImport work out a preview of them
 * and opens the window in which the user decides. The files are read one after the other with a
 * shared set of column answers, and each entry is tagged with its file name. Nothing is entered
 * here; that is left to the window, which works on the import object created in run().
 */
#include "EntryImportRun.h"

#include "EntryImportWindow.h"
#include "data/EntryForm.h"
#include "data/EntryImport.h"
#include "platform/desktop/TableFileReader.h"
#include "ui/Dialogs.h"

#include "platform/sql/SqlError.h"

#include <QFileInfo>
#include <algorithm>
#include <stdexcept>

namespace {

const QString kIgnore = QStringLiteral("ignorieren");

// The items stand in the order of openFields with "ignorieren" behind them, so the position of the
// answer is also the position of the field. With three open fields "ignorieren" has index 3, which
// is out of range and gives -1; an answer that is not in the list gives -1 too.
int askForColumn(QWidget* window, const QString& heading, const QList<int>& openFields) {
    QStringList items;
    for (const int field : openFields) items.append(EntryForm::fieldName(field));
    items.append(kIgnore);
    const QString chosen = Dialogs::choice(
        window, QStringLiteral("Meldungen einlesen"),
        QStringLiteral("Die Spalte „%1“ ist keinem Feld zuzuordnen. Welches Feld enthält sie?").arg(heading),
        items);
    const qsizetype index = items.indexOf(chosen);
    return index >= 0 && index < openFields.size() ? openFields[index] : -1;
}

}  // namespace

void EntryImportRun::run() {
    const QStringList paths =
        Dialogs::openFileNames(m_window, QStringLiteral("Meldungen einlesen"), QString(),
                               QStringLiteral("Meldebögen (*.xlsx *.ods *.csv)"));
    if (paths.isEmpty())
        return;
    // Created outside the loop so that the same answers are handed to the reading of each file.
    EntryForm::ColumnAnswers answers([this](const QString& heading, const QList<int>& open) {
        return askForColumn(m_window, heading, open);
    });
    QList<EntryRow> entries;
    for (const QString& path : paths) {
        try {
            QList<EntryRow> read = EntryForm::entries(TableFileReader::read(path), &answers);
            for (EntryRow& entry : read) entry.file = QFileInfo(path).fileName();
            entries += read;
        } catch (const std::runtime_error& error) {
            // The other forms are still read; this one the club must send again.
            Dialogs::error(
                m_window,
                QStringLiteral("„%1“: %2").arg(QFileInfo(path).fileName(), QString::fromUtf8(error.what())));
        }
    }
    // Reached with no entries when every file failed or held no rows; the failures have been
    // reported by then.
    if (entries.isEmpty())
        return;
    EntryImport import(m_db, m_eventId, m_clubId);
    QList<EntryPreviewRow> rows;
    try {
        rows = import.preview(entries);
    } catch (const SqlError& error) {
        Dialogs::error(m_window, error.text());
        return;
    }
    // The preview shows the rows club by club, each form in its order.
    std::stable_sort(rows.begin(), rows.end(), [](const EntryPreviewRow& a, const EntryPreviewRow& b) {
        return QString::localeAwareCompare(a.clubName, b.clubName) < 0;
    });
    // The window keeps a reference to the import object, so both live in this scope until exec()
    // returns.
    EntryImportWindow window(import, rows, m_window);
    window.exec();
}
