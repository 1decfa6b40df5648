/*
 * Encodes the text with libqrencode and copies its modules into a one-bit image; when encoding
 * fails, the image returned is null.
 */
#include "QrCode.h"

#include <qrencode.h>

QImage qrCode(const QString& text) {
    const QByteArray data = text.toUtf8();
    QRcode* code = QRcode_encodeString8bit(data.constData(), 0, QR_ECLEVEL_M);
    if (!code)
        return {};
    // Four white modules on each side: a code of 25 modules gives an image of 33 pixels.
    constexpr int kQuiet = 4;
    const int size = code->width + 2 * kQuiet;
    QImage image(size, size, QImage::Format_Mono);
    image.setColor(0, qRgb(255, 255, 255));
    image.setColor(1, qRgb(0, 0, 0));
    image.fill(0);
    for (int y = 0; y < code->width; ++y)
        for (int x = 0; x < code->width; ++x)
            if (code->data[y * code->width + x] & 1)
                image.setPixel(x + kQuiet, y + kQuiet, 1);
    QRcode_free(code);
    return image;
}
