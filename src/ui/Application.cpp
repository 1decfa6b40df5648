/*
 * Sets up what the whole program shares: report prompts, the last stop for exceptions, and German
 * as its language.
 */
#include "Application.h"

#include "Dialogs.h"
#include "ReportDialogs.h"
#include "platform/sql/SqlError.h"

#include <QLibraryInfo>
#include <QTranslator>

Application::Application(int& argc, char** argv) : QApplication(argc, argv) {
    // Static, because the installed pointer is used after the constructor has returned.
    static ReportDialogs reportDialogs;
    ReportPrompts::install(&reportDialogs);
}

bool Application::notify(QObject* receiver, QEvent* event) {
    try {
        // Handlers run inside this call, so their exceptions are caught before they reach Qt's
        // event loop.
        return QApplication::notify(receiver, event);
    } catch (const SqlError& e) {
        Dialogs::error(activeWindow(), e.text());
    } catch (const std::exception& e) {
        Dialogs::error(activeWindow(), QString::fromUtf8(e.what()));
    }
    return false;
}

void Application::loadGermanTranslations() {
    // Installing does not copy the translator, so it must outlive this function.
    static QTranslator translator;
    if (translator.load(QLocale(QLocale::German, QLocale::Germany), QStringLiteral("qtbase"),
                        QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(&translator);
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    // The desktop's own file and colour dialogs speak the system's language; Qt's speak German.
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
}
