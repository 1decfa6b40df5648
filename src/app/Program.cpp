#include "Program.h"

#include "platform/sql/SqlError.h"
#include "ui/Dialogs.h"

Program::Program(const QString& programFolder) : dm(programFolder), frm_Main(dm) {
    QObject::connect(&dm, &Tdm::errorRaised, &frm_Main,
                     [this](const QString& text) { Dialogs::error(&frm_Main, text); });
    try {
        dm.DataModuleCreate();
        // Live results switched on last time are offered again from the start.
        frm_Main.liveResults();
    } catch (const SqlError& e) {
        Dialogs::error(&frm_Main, e.text());
    }
}
