/*
 * Paints one page from top to bottom: title, caption, QR code, address and hint. Each box is
 * placed from the size of the page or from the box above it, so the layout follows the paper,
 * while the fonts keep their point sizes.
 */
#include "QrSheet.h"

#include "QrCode.h"

#include <QFont>
#include <QPagedPaintDevice>
#include <QPainter>

void paintQrSheet(QPagedPaintDevice& device, const QString& title, const QString& url) {
    QPainter painter(&device);
    const QRect page = painter.viewport();
    const int margin = page.width() / 12;
    const QRect area = page.adjusted(margin, margin, -margin, -margin);

    QFont font(QStringLiteral("Liberation Sans"));
    font.setPointSizeF(26);
    font.setBold(true);
    painter.setFont(font);
    const QRect titleBox(area.left(), area.top(), area.width(), area.height() / 5);
    painter.drawText(titleBox, Qt::AlignCenter | Qt::TextWordWrap, title);

    font.setPointSizeF(16);
    font.setBold(false);
    painter.setFont(font);
    painter.drawText(QRect(area.left(), titleBox.bottom(), area.width(), area.height() / 10), Qt::AlignCenter,
                     QStringLiteral("Live-Ergebnisse auf dem Handy"));

    const QImage code = qrCode(url);
    // On a page 1200 wide the margin is 100, the area 1000 and the code 750, centred across.
    const int side = area.width() * 3 / 4;
    const QRect codeBox(area.center().x() - side / 2, titleBox.bottom() + area.height() / 8, side, side);
    // Smoothing would blur the edges between the modules when the small image is enlarged to the
    // box.
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.drawImage(codeBox, code);

    font.setPointSizeF(20);
    painter.setFont(font);
    painter.drawText(
        QRect(area.left(), codeBox.bottom() + area.height() / 30, area.width(), area.height() / 10),
        Qt::AlignCenter, url);
    font.setPointSizeF(12);
    painter.setFont(font);
    painter.drawText(QRect(area.left(), area.bottom() - area.height() / 10, area.width(), area.height() / 10),
                     Qt::AlignCenter | Qt::TextWordWrap,
                     QStringLiteral("Im WLAN der Halle den QR-Code scannen oder die Adresse eintippen."));
}
