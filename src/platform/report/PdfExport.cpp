/*
 * Turns a prepared report into a PDF in two passes. PdfExport::write first has drawPages paint the
 * pages into a temporary file through PagePainter, then addKeywordsAndOutline reopens that file
 * with libqpdf and writes a second temporary file with the keywords and the bookmark tree. The
 * second file is then moved to the requested name. Failures on the way leave as ReportError with a
 * message naming the file the user asked for, not a temporary one.
 */
#include "PdfExport.h"
// Use libqpdf with its current smart pointers, without the old PointerHolder.
#define POINTERHOLDER_TRANSITION 4

#include "PagePainter.h"
#include "PreparedReport.h"
#include "ReportError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryFile>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFWriter.hh>

namespace {

// An A4 sheet 297 mm high comes to 297 * 72 / 25.4 = 841.89 points.
constexpr double kPointsPerMm = 72.0 / 25.4;

QString failure(const QString& file, const QString& reason) {
    return QStringLiteral("Die PDF-Datei „%1“ kann nicht geschrieben werden: %2")
        .arg(QDir::toNativeSeparators(file), reason);
}

void drawPages(const PreparedReport& report, const PdfExportOptions& options, const QString& file) {
    QPdfWriter writer(file);
    writer.setResolution(600);
    writer.setCreator(QStringLiteral("KranzlwettEx"));
    writer.setTitle(options.title);
    // The layout has to be set before the painter begins, because begin() already opens the first
    // page.
    writer.setPageLayout(PagePainter::pageLayout(report.pages.front().size));
    QPainter painter;
    if (!painter.begin(&writer))
        throw ReportError(failure(options.fileName, QStringLiteral("Zugriff verweigert.")));
    // At 600 dots per inch this is about 23.62 pixels to the millimetre.
    const double pixelsPerMm = writer.resolution() / 25.4;
    for (size_t i = 0; i < report.pages.size(); ++i) {
        if (i > 0) {
            // A new layout takes effect with the next page, so it is set before newPage(); this
            // lets pages of different size or orientation share one file.
            writer.setPageLayout(PagePainter::pageLayout(report.pages[i].size));
            writer.newPage();
        }
        PagePainter::paint(painter, report.pages[i], pixelsPerMm, options.backgrounds);
    }
    painter.end();
}

// libqpdf expects UTF-8 here and picks the PDF string encoding itself, so umlauts survive.
QPDFObjectHandle text(const QString& value) {
    return QPDFObjectHandle::newUnicodeString(value.toStdString());
}

// Writes the entries as outline items under `parent`; returns the number of visible items.
int addOutline(QPDF& pdf, const std::vector<OutlineEntry>& entries, QPDFObjectHandle parent,
               const std::vector<QPDFObjectHandle>& pages, const std::vector<double>& heights) {
    std::vector<QPDFObjectHandle> items;
    int count = 0;
    for (const OutlineEntry& entry : entries) {
        // Indirect, because parent, neighbours and children refer to the same item. The handles
        // share the object, so keys set later through `items.back()` reach it too.
        QPDFObjectHandle item = pdf.makeIndirectObject(QPDFObjectHandle::newDictionary());
        item.replaceKey("/Title", text(entry.title));
        item.replaceKey("/Parent", parent);
        // Page numbers outside the document are clamped: -1 leads to the first page, 12 of 10
        // pages to the last. `pages` must not be empty.
        const size_t page = std::min(size_t(std::max(entry.page, 0)), pages.size() - 1);
        QPDFObjectHandle dest = QPDFObjectHandle::newArray();
        dest.appendItem(pages[page]);
        dest.appendItem(QPDFObjectHandle::newName("/XYZ"));
        dest.appendItem(QPDFObjectHandle::newNull());
        // PDF counts upwards from the bottom edge. An entry 50 mm from the top of an A4 sheet gets
        // (297 - 50) * 72 / 25.4 = 700.16. The nulls around it keep the viewer's horizontal
        // position and zoom.
        dest.appendItem(QPDFObjectHandle::newReal((heights[page] - entry.top) * kPointsPerMm, 2));
        dest.appendItem(QPDFObjectHandle::newNull());
        item.replaceKey("/Dest", dest);
        if (!entry.children.empty()) {
            // Closed: the count of the children is given negative.
            const int children = addOutline(pdf, entry.children, item, pages, heights);
            item.replaceKey("/Count", QPDFObjectHandle::newInteger(-children));
        }
        if (!items.empty()) {
            items.back().replaceKey("/Next", item);
            item.replaceKey("/Prev", items.back());
        }
        items.push_back(item);
        ++count;
    }
    if (!items.empty()) {
        parent.replaceKey("/First", items.front());
        parent.replaceKey("/Last", items.back());
    }
    return count;
}

void addKeywordsAndOutline(const QString& source, const QString& target, const PreparedReport& report,
                           const PdfExportOptions& options) {
    QPDF pdf;
    pdf.processFile(QFile::encodeName(source).constData());
    QPDFObjectHandle trailer = pdf.getTrailer();
    QPDFObjectHandle info = trailer.getKey("/Info");
    // A file may come without an info dictionary; one is then hung into the trailer so that the
    // keywords have a place.
    if (!info.isDictionary()) {
        info = pdf.makeIndirectObject(QPDFObjectHandle::newDictionary());
        trailer.replaceKey("/Info", info);
    }
    if (!options.keywords.isEmpty())
        info.replaceKey("/Keywords", text(options.keywords));

    if (options.outline && !report.outline.empty()) {
        const std::vector<QPDFObjectHandle> pages = pdf.getAllPages();
        std::vector<double> heights;
        // Indexed like `pages`, since drawPages makes one PDF page for each prepared page.
        for (const PreparedPage& page : report.pages) heights.push_back(page.size.height());
        QPDFObjectHandle root = pdf.getRoot();
        QPDFObjectHandle outlines = pdf.makeIndirectObject(QPDFObjectHandle::newDictionary());
        outlines.replaceKey("/Type", QPDFObjectHandle::newName("/Outlines"));
        const int count = addOutline(pdf, report.outline, outlines, pages, heights);
        outlines.replaceKey("/Count", QPDFObjectHandle::newInteger(count));
        root.replaceKey("/Outlines", outlines);
        root.replaceKey("/PageMode", QPDFObjectHandle::newName("/UseOutlines"));
    }
    // The writer keeps the name's pointer until it writes: the bytes must outlive it.
    const QByteArray targetName = QFile::encodeName(target);
    QPDFWriter writer(pdf, targetName.constData());
    writer.setStaticID(false);
    writer.forcePDFVersion("1.7");
    // Object streams need PDF 1.5 or later, which the version forced above allows.
    writer.setObjectStreamMode(qpdf_o_generate);
    writer.write();
}

}  // namespace

void PdfExport::write(const PreparedReport& report, const PdfExportOptions& options) {
    if (report.isEmpty())
        throw ReportError(failure(options.fileName, QStringLiteral("Der Bericht hat keine Seiten.")));
    // The temporary files stand in the target's folder, so that the final rename stays within one
    // file system.
    const QString folder = QFileInfo(options.fileName).absolutePath();
    QTemporaryFile pages(folder + QStringLiteral("/.kw-pdf-XXXXXX"));
    QTemporaryFile finished(folder + QStringLiteral("/.kw-pdf-XXXXXX"));
    if (!pages.open() || !finished.open())
        throw ReportError(failure(options.fileName, pages.errorString()));
    // Only the names are needed from here on; both files are opened again by name.
    pages.close();
    finished.close();
    drawPages(report, options, pages.fileName());
    try {
        addKeywordsAndOutline(pages.fileName(), finished.fileName(), report, options);
    } catch (const std::exception& e) {
        throw ReportError(failure(options.fileName, QString::fromLocal8Bit(e.what())));
    }
    // QFile::rename does not overwrite an existing file, so the old one has to go first.
    QFile::remove(options.fileName);
    if (!QFile::rename(finished.fileName(), options.fileName))
        throw ReportError(
            failure(options.fileName, QStringLiteral("Die Datei ist schreibgeschützt oder geöffnet.")));
    // The temporary name no longer exists after the rename, so there is nothing left to clean up
    // under it.
    finished.setAutoRemove(false);
    // Temporary files are created for their owner alone; the finished PDF gets ordinary read
    // rights for others.
    QFile(options.fileName)
        .setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
}
