/*
 * Turns picture files into a PDF through one document held in g_document between calls.
 * funcPdfStart builds that document and draws the first page, funcPdfAddPage extends it, and
 * procPdfClose finishes it, also after a page that failed. Pictures take one path: throughJpeg,
 * pageFor for the page size, then drawPage.
 */
#include "Pdf_Helper.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <memory>
#include <stdexcept>

namespace {

// Members are destroyed in reverse order, so the painter ends before its writer goes, and the
// writer before its file.
struct Document {
    QFile file;
    std::unique_ptr<QPdfWriter> writer;
    QPainter painter;
};
std::unique_ptr<Document> g_document;

// The picture as it comes back from JPEG at quality 100; a null image when it cannot be read.
QImage throughJpeg(const QString& pictureFile) {
    const QImage picture(pictureFile);
    if (picture.isNull())
        return {};
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    if (!picture.convertToFormat(QImage::Format_RGB32).save(&buffer, "JPEG", 100))
        return {};
    return QImage::fromData(jpeg, "JPEG");
}

QPageSize pageFor(const QImage& picture) {
    // At 72 dpi a point is a pixel: 800 x 600 pixels give 800 x 600 points. ExactMatch keeps a
    // nearby standard size from replacing it.
    return QPageSize(QSizeF(picture.size()), QPageSize::Point, QString(), QPageSize::ExactMatch);
}

// Draws the picture on the current page, unscaled at the top left corner.
bool drawPage(Document& document, const QImage& picture) {
    document.painter.resetTransform();
    document.painter.drawImage(QPointF(0, 0), picture);
    return document.painter.isActive();
}

}  // namespace

bool funcPdfStart(const QString& pictureFile, const QString& pdfFile) {
    const QImage picture = throughJpeg(pictureFile);
    if (picture.isNull())
        return false;
    // An unreadable picture has returned by now, leaving a document that is already open
    // untouched.
    procPdfClose();
    auto document = std::make_unique<Document>();
    document->file.setFileName(pdfFile);
    if (!document->file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw std::runtime_error(QStringLiteral("Die Datei „%1“ kann nicht erstellt werden: %2")
                                     .arg(pdfFile, document->file.errorString())
                                     .toStdString());
    document->writer = std::make_unique<QPdfWriter>(&document->file);
    document->writer->setResolution(72);
    document->writer->setPageMargins(QMarginsF(0, 0, 0, 0));
    // Set before begin, which opens the first page with this size.
    document->writer->setPageSize(pageFor(picture));
    if (!document->painter.begin(document->writer.get()))
        return false;
    // A picture is not drawn at JPEG quality unless the engine may keep it as JPEG.
    document->painter.setRenderHint(QPainter::LosslessImageRendering, false);
    g_document = std::move(document);
    if (!drawPage(*g_document, picture)) {
        procPdfClose();
        return false;
    }
    return true;
}

bool funcPdfAddPage(const QString& pictureFile) {
    if (!g_document)
        return false;
    const QImage picture = throughJpeg(pictureFile);
    if (picture.isNull())
        return false;
    // A new size applies from the next newPage on, so it comes first.
    g_document->writer->setPageSize(pageFor(picture));
    if (!g_document->writer->newPage() || !drawPage(*g_document, picture)) {
        procPdfClose();
        return false;
    }
    return true;
}

void procPdfClose() {
    if (!g_document)
        return;
    // Ending the painter writes the rest of the PDF, which needs writer and file still there.
    g_document->painter.end();
    g_document->writer.reset();
    g_document->file.close();
    g_document.reset();
}
