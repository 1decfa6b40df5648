/*
 * Hands files to the Linux desktop through Qt and the D-Bus session bus. Opening goes to a
 * replacement program if one was set, otherwise to QDesktopServices. Showing a file first asks the
 * file manager service to select it, and opens the containing folder if that request gets no
 * proper reply.
 */
#include "DesktopShell.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>

namespace {
const QString kFileManager = QStringLiteral("org.freedesktop.FileManager1");

// Held in a function so that it exists at first use, whatever order static objects are created in.
std::function<bool(const QString&)>& defaultProgram() {
    static std::function<bool(const QString&)> program;
    return program;
}
}  // namespace

bool DesktopShell::openWithDefaultProgram(const QString& file) {
    const QString path = QFileInfo(file).absoluteFilePath();
    if (defaultProgram())
        return defaultProgram()(path);
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

void DesktopShell::setDefaultProgram(std::function<bool(const QString& file)> program) {
    defaultProgram() = std::move(program);
}

void DesktopShell::showInFileManager(const QString& file) {
    const QFileInfo info(file);
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (bus.isConnected() && bus.interface() && bus.interface()->isServiceRegistered(kFileManager)) {
        QDBusMessage call =
            QDBusMessage::createMethodCall(kFileManager, QStringLiteral("/org/freedesktop/FileManager1"),
                                           kFileManager, QStringLiteral("ShowItems"));
        call << QStringList{QUrl::fromLocalFile(info.absoluteFilePath()).toString()} << QString();
        // Blocks the caller for up to 3000 ms; an error or a timeout falls through to opening the
        // folder.
        if (bus.call(call, QDBus::Block, 3000).type() == QDBusMessage::ReplyMessage)
            return;
    }
    QDesktopServices::openUrl(QUrl::fromLocalFile(info.absolutePath()));
}
