#include "app/Program.h"
#include "platform/desktop/ProgramFolder.h"
#include "ui/Application.h"
#include "ui/Themes.h"

int main(int argc, char* argv[]) {
    Application app(argc, argv);
    Application::setOrganizationName(QStringLiteral("Oxlund"));
    Application::setApplicationName(QStringLiteral("KranzlwettEx"));
    Application::loadGermanTranslations();
    Themes::apply(QStringLiteral("Amakrits"));

    Program program(ProgramFolder::resolve(Application::applicationDirPath()));
    program.frm_Main.show();
    return Application::exec();
}
