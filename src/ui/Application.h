#pragma once

#include <QApplication>

// The program's application object. An error that no window handles is shown in the standard
// error box with its own text, and the program goes on. The report widgets ask through the dialogs
// service.
class Application : public QApplication {
    Q_OBJECT
  public:
    Application(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
    // Standard buttons and dialogs in German.
    static void loadGermanTranslations();
};
