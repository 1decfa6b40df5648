#pragma once

#include <QStringList>

// The window themes: "Windows" is the platform's plain look; the others are full palettes of ours
// drawn with the Fusion style.
class Themes {
  public:
    static constexpr const char* kPlain = "Windows";
    // Every theme name once, sorted.
    static QStringList names();
    // Applies a theme to the whole program; false (and nothing changed) for an unknown name.
    static bool apply(const QString& name);
    static const QString& current();
};
