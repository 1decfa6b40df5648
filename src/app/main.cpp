#include "app/Program.h"
#include "platform/desktop/ProgramFolder.h"
#include "ui/Application.h"
#include "ui/SessionEnd.h"
#include "ui/SetAsideNotice.h"
#include "ui/Themes.h"

int main(int argc, char* argv[]) {
    Application app(argc, argv);
    Application::setOrganizationName(QStringLiteral("Oxlund"));
    Application::setApplicationName(QStringLiteral("KranzlwettEx"));
    Application::loadGermanTranslations();
    Themes::apply(QStringLiteral("Amakrits"));

    const ProgramFolder folder = ProgramFolder::resolve(Application::applicationDirPath());
    Program program(folder.path());
    // Before the window shows: a session that ends as soon as it sees the window still saves.
    SessionEnd::closeOnTerminate(&program.frm_Main);
    program.frm_Main.show();
    showSetAsideNotice(&program.frm_Main, folder);
    return Application::exec();
}
