#include "DesktopStandIn.h"

#include <QDesktopServices>

DesktopStandIn::DesktopStandIn() {
    QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "open");
}

DesktopStandIn::~DesktopStandIn() {
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
}

void DesktopStandIn::open(const QUrl& url) {
    opened << url.toLocalFile();
}
