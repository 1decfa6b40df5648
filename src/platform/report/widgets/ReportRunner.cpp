/*
 * Puts the user's side onto the report engine: a modal preview, a file dialog around the PDF
 * export, the screen's resolution and a box for build errors, with the owner widget as parent.
 */
#include "ReportRunner.h"

#include "ReportPreview.h"
#include "ReportPrompts.h"

#include <QDesktopServices>
#include <QScreen>
#include <QUrl>
#include <QWidget>

ReportRunner::ReportRunner(Database& database, const QString& programFolder, QWidget* owner)
    : ReportEngine(database, programFolder), m_owner(owner) {}

void ReportRunner::showPreview() {
    ReportPreview preview(*this, m_owner);
    if (m_templateEditor)
        preview.setTemplateEditor(m_templateEditor);
    preview.exec();
}

void ReportRunner::exportPdf() {
    if (pdfExport().showDialog) {
        const QString file = ReportPrompts::current().saveFileName(
            m_owner, QStringLiteral("PDF-Datei speichern"), pdfExport().fileName,
            QStringLiteral("PDF (*.pdf)"), nullptr);
        if (file.isEmpty())
            return;
        // The base export takes no file name, so the choice goes through the export options and
        // must be stored before it runs.
        pdfExport().fileName = file;
    }
    ReportEngine::exportPdf();
    if (pdfExport().openAfterExport)
        QDesktopServices::openUrl(QUrl::fromLocalFile(pdfFilePath()));
}

double ReportRunner::ppi() const {
    // Without an owner there is no screen to ask, and the engine's own value applies.
    const QScreen* screen = m_owner ? m_owner->screen() : nullptr;
    return screen ? screen->logicalDotsPerInch() : ReportEngine::ppi();
}

void ReportRunner::buildFailed(const QString& text) {
    ReportPrompts::current().error(m_owner, text);
}
