/*
 * Writes a grid's rows to a new spreadsheet file and opens it in the default program. The name is
 * chosen first, then the content is collected from the grid's model and written, with an exception
 * on the way ending in an error box and an empty result. A file that was written but could not be
 * opened still counts as exported.
 */
#include "GridExport.h"

#include "DataGrid.h"
#include "Dialogs.h"
#include "WaitCursor.h"
#include "platform/desktop/DesktopShell.h"
#include "platform/desktop/SpreadsheetFile.h"
#include "platform/sql/CursorModel.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QStandardPaths>
#include <stdexcept>

namespace {

QString quoted(const QString& path) {
    return QStringLiteral("„%1“").arg(QDir::toNativeSeparators(path));
}

// A new name each time, so that a sheet still open in the spreadsheet program is never replaced.
QString newFileName(const QDir& folder) {
    const QString stem =
        QStringLiteral("Export %1")
            .arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH-mm-ss")));
    QString name = stem + QStringLiteral(".xlsx");
    // A second export within the same second finds the name taken and gets " (2)" before the
    // extension, a third " (3)".
    for (int n = 2; folder.exists(name); ++n) name = QStringLiteral("%1 (%2).xlsx").arg(stem).arg(n);
    return folder.filePath(name);
}

SpreadsheetFile contentOf(const DataGrid& grid) {
    const CursorModel* model = grid.gridModel();
    QList<SpreadsheetFile::Column> columns;
    // Hidden columns are exported as well, with their hidden state passed along.
    for (int c = 0; c < model->columnCount(); ++c)
        columns.append(
            {model->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString(), grid.isColumnHidden(c)});
    SpreadsheetFile sheet(columns);
    for (int r = 0; r < model->rowCount(); ++r) {
        QVariantList cells;
        for (int c = 0; c < model->columnCount(); ++c) {
            const QVariant value = model->data(model->index(r, c), Qt::EditRole);
            // Doubles stay numbers and nulls stay null; other values, whole numbers included, go
            // out as the text the grid shows.
            if (value.typeId() == QMetaType::Double || value.isNull())
                cells << value;
            else
                cells << grid.displayText(r, model->fieldOf(c));
        }
        sheet.addRow(cells);
    }
    return sheet;
}

}  // namespace

// Only names the folder; the export creates it when needed.
QString gridExportFolder() {
    return QDir(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation))
        .filePath(QStringLiteral("KranzlwettEx"));
}

QString procExportGridToExcel(QWidget* parent, const DataGrid& grid, const QString& folder) {
    if (!grid.gridModel())
        return {};
    QString file;
    try {
        // Lives inside the try block, so it is destroyed before the handler opens the error box.
        WaitCursor wait;
        QDir().mkpath(folder);
        file = newFileName(QDir(folder));
        contentOf(grid).write(file);
    } catch (const std::exception& e) {
        Dialogs::error(parent,
                       QStringLiteral("Fehler beim Excel-Export: ") + QString::fromStdString(e.what()));
        return {};
    }
    if (!DesktopShell::openWithDefaultProgram(file))
        Dialogs::error(parent,
                       QStringLiteral("Fehler beim Zugriff auf Excel.\nDie Tabelle wurde als %1 im Ordner "
                                      "%2 gespeichert.")
                           .arg(quoted(QFileInfo(file).fileName()), quoted(QFileInfo(file).absolutePath())));
    // Returned even after a failed opening, because the file exists by now.
    return file;
}
