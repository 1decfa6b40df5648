#pragma once

#include <QString>

class DataGrid;
class QWidget;

// Where the program writes grid exports: a folder "KranzlwettEx" in the user's documents, which
// the program never empties (the user may go on working in a sheet and save it there).
QString gridExportFolder();

// Copies the grid's rows, with its columns as it shows them, into a new spreadsheet file in
// `folder` and opens that with the desktop's spreadsheet program. Failures are told in German;
// when no program opens the file, the message says where it is.
// Returns the file written, empty when none was.
QString procExportGridToExcel(QWidget* parent, const DataGrid& grid, const QString& folder);
