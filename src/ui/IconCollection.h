#pragma once

#include <QIcon>
#include <QSize>
#include <QStringList>

// The named icons every window's buttons draw from. Each is drawn as a vector picture, so all
// three sizes stay crisp on a high-density screen, with its line art in the theme's text colour.
class IconCollection {
  public:
    enum class Size { Small, Medium, Large };
    static QSize size(Size size);
    static const QStringList& names();
    // The icon by its name; a null icon for an unknown name.
    static QIcon icon(const QString& name);
};
