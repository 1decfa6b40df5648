#pragma once

#include <QString>

class QPagedPaintDevice;

// The sheet to pin up at the entrance: the event's title, the QR code of the address, the address.
void paintQrSheet(QPagedPaintDevice& device, const QString& title, const QString& url);
