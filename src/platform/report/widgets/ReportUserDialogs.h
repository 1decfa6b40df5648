#pragma once

#include <QString>

class QPrinter;
class QWidget;

// The few dialogs of the report preview, in one place so that they move to the program's
// dialogs service in one step.
namespace ReportUserDialogs {
void information(QWidget* parent, const QString& text);
void error(QWidget* parent, const QString& text);
// An empty text when the user cancels.
QString saveFileName(QWidget* parent, const QString& caption, const QString& suggested, const QString& filter,
                     QString* selectedFilter = nullptr);
bool print(QWidget* parent, QPrinter& printer, int pageCount);
}  // namespace ReportUserDialogs
