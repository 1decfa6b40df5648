#pragma once

#include <QImage>
#include <QString>

// The QR code of a text (an address), black on white with the quiet zone around it, one pixel per
// module; scale it without smoothing.
QImage qrCode(const QString& text);
