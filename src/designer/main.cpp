#include "data/DatabaseFile.h"
#include "platform/desktop/ProgramFolder.h"
#include "platform/report/ReportError.h"
#include "platform/report/widgets/ReportPreview.h"
#include "platform/report/widgets/ReportRunner.h"
#include "platform/sql/Database.h"
#include "platform/sql/SqlError.h"
#include "reports/u_ReportDesigner.h"
#include "ui/Application.h"
#include "ui/Dialogs.h"
#include "ui/SessionEnd.h"
#include "ui/SetAsideNotice.h"
#include "ui/Themes.h"

int main(int argc, char* argv[]) {
    Application app(argc, argv);
    Application::setOrganizationName(QStringLiteral("Oxlund"));
    Application::setApplicationName(QStringLiteral("Vorlagenwerk"));
    Application::loadGermanTranslations();
    Themes::apply(QStringLiteral("Amakrits"));

    const ProgramFolder folder = ProgramFolder::resolve(Application::applicationDirPath());
    // A file handed over by the desktop (a double-click): a template to edit or a saved report to view.
    const QStringList arguments = Application::arguments();
    const QString file = arguments.size() > 1 ? arguments.at(1) : QString();

    // A template reaches its database file through the alias it names; a database server, named in
    // kw.ini, through this connection.
    Database database;
    if (const DatabaseFile databaseFile(folder.path()); databaseFile.isServer()) {
        try {
            databaseFile.connectServer(database);
        } catch (const SqlError& e) {
            Dialogs::error(nullptr, e.text());
        }
    }
    if (file.endsWith(QStringLiteral(".kwbericht"), Qt::CaseInsensitive)) {
        ReportRunner report(database, folder.path(), nullptr);
        try {
            report.loadPrepared(file);
        } catch (const ReportError& e) {
            Dialogs::error(nullptr, e.text());
            return 1;
        }
        // Made after loading, so that it opens at the size of the report's pages.
        ReportPreview preview(report);
        preview.show();
        return Application::exec();
    }

    Tfrm_ReportDesigner window(Tfrm_ReportDesigner::Variant::Standalone, database, folder.path());
    SessionEnd::closeOnTerminate(&window);
    window.show();
    showSetAsideNotice(&window, folder);
    if (!file.isEmpty())
        window.openTemplate(file);
    return Application::exec();
}
