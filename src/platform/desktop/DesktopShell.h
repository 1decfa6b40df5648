#pragma once

#include <QString>
#include <functional>

// What the desktop does with a file the program wrote: open it with its default program, or show
// it selected in the file manager.
class DesktopShell {
  public:
    // False when no program could be started for the file.
    static bool openWithDefaultProgram(const QString& file);
    // Asks the desktop's file manager to show the file selected; without one, opens its folder.
    static void showInFileManager(const QString& file);
    // Takes the place of the desktop's default programs, as a test's stand-in does: it receives
    // the file and says whether a program opened it. An empty one gives the desktop back.
    static void setDefaultProgram(std::function<bool(const QString& file)> program);
};
