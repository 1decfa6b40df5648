#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The cells of the first sheet of a spreadsheet a club sends back: .csv (";" or ",", UTF-8 or
// Windows-1252), .xlsx or .ods, chosen by the file's ending. Every cell is read as its text; a
// number cell gives its number, a date cell its date as "yyyy-MM-dd". Empty trailing rows are
// dropped.
struct TableFile {
    QList<QStringList> rows;
};

namespace TableFileReader {

// No form has this many rows; a longer file is refused before it fills the memory.
constexpr int kMaxRows = 10000;

// Throws std::runtime_error with a German message for the user when the file cannot be read: not
// there, damaged, not a spreadsheet, too long.
TableFile read(const QString& path);
// The text of a .csv file as it was read from the disk.
TableFile readCsv(const QByteArray& bytes);

}  // namespace TableFileReader
