#include "platform/desktop/ProgramFolder.h"
#include "platform/sql/Database.h"
#include "reports/u_ReportDesigner.h"
#include "ui/Application.h"
#include "ui/Themes.h"

int main(int argc, char* argv[]) {
    Application app(argc, argv);
    Application::setOrganizationName(QStringLiteral("Oxlund"));
    Application::setApplicationName(QStringLiteral("Vorlagenwerk"));
    Application::loadGermanTranslations();
    Themes::apply(QStringLiteral("Amakrits"));

    // No connection of its own: a template reaches its database through the alias it names.
    Database database;
    Tfrm_ReportDesigner window(Tfrm_ReportDesigner::Variant::Standalone, database,
                               ProgramFolder::resolve(Application::applicationDirPath()));
    window.show();
    return Application::exec();
}
