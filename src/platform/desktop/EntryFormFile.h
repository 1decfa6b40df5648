#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

// The entry form a club fills: a workbook with the event, its date, the closing date and the club
// above the rows to fill. The sheet checks its cells itself: the year a whole number, the sex and
// the group chosen from drop-down lists. A form for all clubs names no club of its own; a club
// column chooses among the event's clubs instead.
struct EntryFormFile {
    QString eventTitle;
    QDate eventDate;
    QDate closingDate;
    QString clubName;
    QStringList groups;
    // The event's clubs, for a form of all clubs; empty for a club's own form.
    QStringList clubs;

    // The rows the form offers to fill.
    static constexpr int kRows = 200;
    // The row of the column headings, from 0; the title lines come before it.
    static constexpr int kHeadingRow = 5;
    // The hidden sheet the drop-downs take their lists from: the groups in its first column, the
    // clubs in its second. A list of its own has no length limit.
    static constexpr char kListSheet[] = "Listen";

    bool forAllClubs() const { return !clubs.isEmpty(); }
    // The column headings, the club column on a form of all clubs.
    QStringList headings() const;
    // An OpenDocument spreadsheet when the path ends in ".ods", an .xlsx workbook otherwise. Throws
    // std::runtime_error when the file cannot be written.
    void write(const QString& path) const;

  private:
    void writeXlsx(const QString& path) const;
    void writeOds(const QString& path) const;
};
