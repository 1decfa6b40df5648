/*
 * Wraps the standard Qt message, file and print dialogs in plain functions; each call blocks until
 * the user has answered.
 */
#include "ReportUserDialogs.h"

#include <QFileDialog>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>

namespace ReportUserDialogs {

void information(QWidget* parent, const QString& text) {
    QMessageBox::information(parent, QStringLiteral("Information"), text);
}

void error(QWidget* parent, const QString& text) {
    QMessageBox::critical(parent, QStringLiteral("Fehler"), text);
}

QString saveFileName(QWidget* parent, const QString& caption, const QString& suggested, const QString& filter,
                     QString* selectedFilter) {
    return QFileDialog::getSaveFileName(parent, caption, suggested, filter, selectedFilter);
}

bool print(QWidget* parent, QPrinter& printer, int pageCount) {
    QPrintDialog dialog(&printer, parent);
    // Bounds the page range to the report's pages: for a report of 12 pages the user can choose
    // from 1 to 12. The option below is what enables the range fields.
    dialog.setMinMax(1, pageCount);
    dialog.setOption(QAbstractPrintDialog::PrintPageRange);
    return dialog.exec() == QDialog::Accepted;
}

}  // namespace ReportUserDialogs
