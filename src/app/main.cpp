#include "data/u_dm.h"
#include "platform/desktop/ProgramFolder.h"
#include "platform/sql/SqlError.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QMainWindow>
#include <QMessageBox>
#include <QTranslator>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Oxlund"));
    QApplication::setApplicationName(QStringLiteral("KranzlwettEx"));

    QTranslator qtGerman;
    if (qtGerman.load(QLocale(QLocale::German, QLocale::Germany), QStringLiteral("qtbase"), QStringLiteral("_"),
                      QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&qtGerman);

    const QString folder = ProgramFolder::resolve(QApplication::applicationDirPath());

    QMainWindow window;
    window.setWindowTitle(QStringLiteral("KranzlwettEx"));
    window.resize(1024, 700);

    Tdm dm(folder);
    QObject::connect(&dm, &Tdm::errorRaised, &window,
                     [&](const QString& text) { QMessageBox::critical(&window, QStringLiteral("Fehler"), text); });
    try {
        dm.DataModuleCreate();
    } catch (const SqlError& e) {
        QMessageBox::critical(&window, QStringLiteral("Fehler"), e.text());
    }

    window.show();
    return QApplication::exec();
}
