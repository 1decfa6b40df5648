/*
 * Lists the files set aside in one message, each indented on its own line, and leaves the files
 * themselves alone.
 */
#include "SetAsideNotice.h"

#include "Dialogs.h"
#include "platform/desktop/ProgramFolder.h"

#include <QDir>

void showSetAsideNotice(QWidget* parent, const ProgramFolder& folder) {
    if (folder.setAside().isEmpty())
        return;
    QStringList files;
    for (const QString& relative : folder.setAside())
        files.append(QStringLiteral("  ") + QDir::toNativeSeparators(relative));
    // Both placeholders are filled by one arg call, so a "%2" within a file name is not replaced.
    Dialogs::information(
        parent,
        QStringLiteral("Mit dieser Programmversion kamen neuere Fassungen von Dateien, die Sie geändert "
                       "haben:\n%1\n\nIhre Fassungen bleiben in Gebrauch. Die neueren liegen im Ordner "
                       "„%2“; um eine zu übernehmen, kopieren Sie sie an die Stelle Ihrer Fassung.")
            .arg(files.join(QLatin1Char('\n')), QDir::toNativeSeparators(folder.setAsideFolder())));
}
