#pragma once

#include <QString>

class DataGrid;
class QWidget;

// Copies the grid's rows, with its columns as it shows them, into a new spreadsheet file in
// `folder` and opens that with the desktop's spreadsheet program. Failures are told in German.
// Returns the file written, empty when none was.
QString procExportGridToExcel(QWidget* parent, const DataGrid& grid, const QString& folder);
