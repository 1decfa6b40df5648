/*
 * Records the files a test would open on the desktop, whether they arrive as file URLs or through
 * the default program, instead of starting anything.
 */
#include "DesktopStandIn.h"

#include "platform/desktop/DesktopShell.h"

#include <QDesktopServices>

DesktopStandIn::DesktopStandIn() {
    QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "open");
    DesktopShell::setDefaultProgram([this](const QString& file) {
        if (viewerMissing)
            return false;
        opened << file;
        return true;
    });
}

// Both hooks refer to this object, so they must not outlive it.
DesktopStandIn::~DesktopStandIn() {
    DesktopShell::setDefaultProgram({});
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
}

void DesktopStandIn::open(const QUrl& url) {
    opened << url.toLocalFile();
}
