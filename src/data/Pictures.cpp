/*
 * Moves pictures between Blob columns and memory. Reading turns whatever Qt can decode into PNG,
 * while saving writes the held bytes unchanged.
 */
#include "Pictures.h"

#include "platform/sql/Table.h"

#include <QBuffer>

bool Pictures::show(Picture& picture, const QSize& size, const Cursor& dataSet, const QString& column) {
    const QByteArray bytes = dataSet.value(column).toByteArray();
    if (!bytes.isEmpty()) {
        const QImage image = QImage::fromData(bytes);
        QByteArray png;
        QBuffer buffer(&png);
        if (!image.isNull() && buffer.open(QIODevice::WriteOnly) && image.save(&buffer, "PNG")) {
            picture = Picture{image, png};
            return true;
        }
    }
    // No picture, or none that can be read: a blank white one, so nothing of a previous row stays.
    QImage blank(size.isValid() && !size.isEmpty() ? size : QSize(1, 1), QImage::Format_RGB32);
    // A new QImage has uninitialised pixels, so it must be filled before it is encoded.
    blank.fill(Qt::white);
    QByteArray bmp;
    QBuffer buffer(&bmp);
    buffer.open(QIODevice::WriteOnly);
    blank.save(&buffer, "BMP");
    picture = Picture{blank, bmp};
    return false;
}

// Writes picture.data and ignores picture.image; code that changes the image has to renew the
// bytes too.
void Pictures::save(const Picture& picture, Table& dataSet, const QString& column) {
    const auto stream = dataSet.blobStream(column, QIODevice::WriteOnly);
    stream->write(picture.data);
    stream->close();
}
