#pragma once

#include <QString>

// What the desktop does with a file the program wrote: open it with its default program, or show
// it selected in the file manager.
class DesktopShell {
  public:
    // False when no program could be started for the file.
    static bool openWithDefaultProgram(const QString& file);
    // Asks the desktop's file manager to show the file selected; without one, opens its folder.
    static void showInFileManager(const QString& file);
};
