#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

// The entry form a club fills: an .xlsx workbook with the event, its date, the closing date and
// the club above the rows to fill. The sheet checks its cells itself: the year a whole number, the
// sex and the group chosen from drop-down lists.
struct EntryFormFile {
    QString eventTitle;
    QDate eventDate;
    QDate closingDate;
    QString clubName;
    QStringList groups;

    // The rows the form offers to fill.
    static constexpr int kRows = 200;

    // Throws std::runtime_error with the library's text when the file cannot be written.
    void write(const QString& path) const;
};
