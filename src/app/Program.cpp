/*
 * Starts the data module behind an already built window, so that errors have a parent for their
 * boxes. A refused or failed local start ends in the constructor's catch, skipping the live
 * results.
 */
#include "Program.h"

#include "platform/sql/SqlError.h"
#include "ui/Dialogs.h"

Program::Program(const QString& programFolder) : dm(programFolder), frm_Main(dm) {
    // Connected before start(), so that errors raised while the data module is being created are
    // shown too.
    QObject::connect(&dm, &Tdm::errorRaised, &frm_Main,
                     [this](const QString& text) { Dialogs::error(&frm_Main, text); });
    try {
        start();
    } catch (const SqlError& e) {
        Dialogs::error(&frm_Main, e.text());
    }
}

void Program::start() {
    try {
        dm.DataModuleCreate();
    } catch (const ServerUnreachable& e) {
        dm.DataModuleDestroy();
        if (Dialogs::confirmation(&frm_Main,
                                  e.text() + QStringLiteral("\n\nMit der lokalen Datenbankdatei starten?"),
                                  QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes) != QMessageBox::Yes)
            throw SqlError(QStringLiteral("Ohne Datenbank kann nicht gearbeitet werden."));
        dm.DataModuleCreate(Tdm::Source::LocalFile);
    }
    // Live results switched on last time are offered again from the start.
    frm_Main.liveResults();
}
