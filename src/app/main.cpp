#include "app/u_Main.h"
#include "data/u_dm.h"
#include "platform/desktop/ProgramFolder.h"
#include "platform/sql/SqlError.h"
#include "ui/Application.h"
#include "ui/Dialogs.h"
#include "ui/Themes.h"

int main(int argc, char* argv[]) {
    Application app(argc, argv);
    Application::setOrganizationName(QStringLiteral("Oxlund"));
    Application::setApplicationName(QStringLiteral("KranzlwettEx"));
    Application::loadGermanTranslations();
    Themes::apply(QStringLiteral("Amakrits"));

    const QString folder = ProgramFolder::resolve(Application::applicationDirPath());
    // The data module's objects exist before the main window binds its lists to them; the
    // database itself is opened after the window was created.
    Tdm dm(folder);
    Tfrm_Main frm_Main(dm);
    QObject::connect(&dm, &Tdm::errorRaised, &frm_Main,
                     [&](const QString& text) { Dialogs::error(&frm_Main, text); });
    try {
        dm.DataModuleCreate();
    } catch (const SqlError& e) {
        Dialogs::error(&frm_Main, e.text());
    }

    frm_Main.show();
    return Application::exec();
}
