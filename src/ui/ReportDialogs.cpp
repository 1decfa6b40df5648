/*
 * Passes each prompt of the report widgets with unchanged arguments to the Dialogs function of the
 * same name and returns its answer as it came. The class holds no data of its own.
 */
#include "ReportDialogs.h"

#include "Dialogs.h"

void ReportDialogs::information(QWidget* parent, const QString& text) {
    Dialogs::information(parent, text);
}

void ReportDialogs::error(QWidget* parent, const QString& text) {
    Dialogs::error(parent, text);
}

QString ReportDialogs::openFileName(QWidget* parent, const QString& caption, const QString& folder,
                                    const QString& filter) {
    return Dialogs::openFileName(parent, caption, folder, filter);
}

QString ReportDialogs::saveFileName(QWidget* parent, const QString& caption, const QString& folder,
                                    const QString& filter, QString* selectedFilter) {
    return Dialogs::saveFileName(parent, caption, folder, filter, selectedFilter);
}

QColor ReportDialogs::colour(QWidget* parent, const QColor& initial) {
    return Dialogs::colour(parent, initial);
}

// The printer goes on by reference, so settings the dialog changes are changed in the caller's
// object, as in pageSetup().
bool ReportDialogs::print(QWidget* parent, QPrinter& printer, int pageCount) {
    return Dialogs::print(parent, printer, pageCount);
}

bool ReportDialogs::pageSetup(QWidget* parent, QPrinter& printer) {
    return Dialogs::pageSetup(parent, printer);
}
