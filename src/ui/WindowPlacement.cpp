/*
 * Stores a window's placement as text and numbers in QSettings and puts it back later. save()
 * records the unmaximised rectangle together with the show state. restore() parses and checks
 * everything through usable() before it touches the window, so a false result leaves the window as
 * it was.
 */
#include "WindowPlacement.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QSettings>
#include <QWidget>
#include <memory>

namespace {

// The group opened here stays open for the object's lifetime, so callers use bare key names.
// Destroying the object writes pending changes out.
std::unique_ptr<QSettings> settingsFor(const QString& group) {
    if (group.isEmpty())
        return std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope,
                                           QStringLiteral("Oxlund"));
    auto settings =
        std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Oxlund"),
                                    QCoreApplication::applicationName());
    settings->beginGroup(group);
    return settings;
}

int pixelsPerInch(const QWidget& window) {
    const QScreen* screen = window.screen() ? window.screen() : QGuiApplication::primaryScreen();
    return screen ? qRound(screen->logicalDotsPerInch()) : 96;
}

QString fourNumbers(int a, int b, int c, int d) {
    return QStringLiteral("%1,%2,%3,%4").arg(a).arg(b).arg(c).arg(d);
}

}  // namespace

void WindowPlacement::save(const QWidget& window) const {
    auto settings = settingsFor(m_group);
    // For a maximised window this is the rectangle it returns to, not the one filling the screen.
    const QRect r = window.normalGeometry().isValid() ? window.normalGeometry() : window.geometry();
    const int showCmd = window.isMaximized() ? Maximized : window.isMinimized() ? Minimized : Normal;
    settings->setValue(QStringLiteral("ShowCmd"), showCmd);
    settings->setValue(QStringLiteral("Flags"), 0);
    settings->setValue(QStringLiteral("PixelsPerInch"), pixelsPerInch(window));
    settings->setValue(QStringLiteral("MinMaxPos"), fourNumbers(-1, -1, -1, -1));
    // The far edges are left plus width and top plus height, not QRect::right() and bottom(),
    // which are one less. Left 100 and width 800 store 900, and restore() gets 800 back.
    settings->setValue(QStringLiteral("NormPos"),
                       fourNumbers(r.left(), r.top(), r.left() + r.width(), r.top() + r.height()));
}

bool WindowPlacement::usable(const QRect& rect, int storedPpi, int currentPpi, const QList<QRect>& screens) {
    if (storedPpi != currentPpi || rect.isEmpty())
        return false;
    bool onMonitor = false, fits = false;
    for (const QRect& screen : screens) {
        // The centre decides, so a window may hang over the edge: left 1800 and width 200 has its
        // centre at 1899, still on a screen 1920 wide.
        onMonitor = onMonitor || screen.contains(rect.center());
        fits = fits || (rect.width() <= screen.width() && rect.height() <= screen.height());
    }
    return onMonitor && fits;
}

bool WindowPlacement::restore(QWidget& window) const {
    auto settings = settingsFor(m_group);
    bool ok = false;
    const int storedPpi = settings->value(QStringLiteral("PixelsPerInch")).toInt(&ok);
    const QStringList parts = settings->value(QStringLiteral("NormPos")).toString().split(',');
    // With nothing stored, the number fails to convert and the empty text splits into one part, so
    // a first run ends here.
    if (!ok || parts.size() != 4)
        return false;
    int v[4];
    for (int i = 0; i < 4; ++i) {
        v[i] = parts[i].trimmed().toInt(&ok);
        if (!ok)
            return false;
    }
    const QRect rect(QPoint(v[0], v[1]), QSize(v[2] - v[0], v[3] - v[1]));
    QList<QRect> screens;
    for (const QScreen* screen : QGuiApplication::screens()) screens << screen->geometry();
    if (!usable(rect, storedPpi, pixelsPerInch(window), screens))
        return false;
    // The rectangle goes in before the state, so that a maximised window has it to return to.
    window.setGeometry(rect);
    const int showCmd = settings->value(QStringLiteral("ShowCmd"), int(Normal)).toInt();
    // A window that was closed minimised comes back normal rather than hidden in the task bar.
    window.setWindowState(showCmd == Maximized ? Qt::WindowMaximized : Qt::WindowNoState);
    return true;
}
