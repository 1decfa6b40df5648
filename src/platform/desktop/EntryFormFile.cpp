/*
 * Builds the entry form as an .xlsx workbook through libxlsxwriter, or passes the path on to the
 * OpenDocument writer, depending on the file's ending. The column order comes from headings(),
 * while the cell checks address their columns by fixed number, so the two must change together.
 * The target file is put together at workbook_close, which is where a path that cannot be written
 * shows up.
 */
#include "EntryFormFile.h"

#include <xlsxwriter.h>
#include <QFile>
#include <stdexcept>

namespace {

// The three zeros are hour, minute and second, so the cell holds a whole day.
lxw_datetime dateOf(const QDate& date) {
    return {date.year(), date.month(), date.day(), 0, 0, 0};
}

// Widths are in characters and are chosen by the heading's text, so a renamed heading falls back
// to 11.
double widthOf(const QString& heading) {
    if (heading == u"Nachname" || heading == u"Gruppe" || heading == u"Verein")
        return 24;
    if (heading == u"Bemerkung")
        return 30;
    if (heading == u"Vorname")
        return 18;
    return 11;
}

}  // namespace

// Both writers rely on this order: the year is column 2, the sex 3, the group 4 and, on a form for
// all clubs, the club 5. The remark comes last, at 5 or 6.
QStringList EntryFormFile::headings() const {
    QStringList names{"Nachname", "Vorname", "Jahrgang", "Geschlecht", "Gruppe"};
    if (forAllClubs())
        names.append(QStringLiteral("Verein"));
    names.append(QStringLiteral("Bemerkung"));
    return names;
}

void EntryFormFile::write(const QString& path) const {
    if (path.endsWith(QStringLiteral(".ods"), Qt::CaseInsensitive))
        writeOds(path);
    else
        writeXlsx(path);
}

void EntryFormFile::writeXlsx(const QString& path) const {
    lxw_workbook* workbook = workbook_new(QFile::encodeName(path).constData());
    if (!workbook)
        throw std::runtime_error("Die Arbeitsmappe kann nicht angelegt werden.");
    lxw_worksheet* sheet = workbook_add_worksheet(workbook, "Meldebogen");
    lxw_worksheet* lists = workbook_add_worksheet(workbook, kListSheet);
    lxw_format* bold = workbook_add_format(workbook);
    format_set_bold(bold);
    lxw_format* title = workbook_add_format(workbook);
    format_set_bold(title);
    format_set_font_size(title, 14);
    // Dates are stored as plain numbers, so without this format the cell would show a day count.
    // Left alignment lines them up with the club's name below.
    lxw_format* date = workbook_add_format(workbook);
    format_set_num_format(date, "dd.mm.yyyy");
    format_set_align(date, LXW_ALIGN_LEFT);

    worksheet_write_string(sheet, 0, 0, eventTitle.toUtf8().constData(), title);
    worksheet_write_string(sheet, 1, 0, "Datum:", bold);
    if (eventDate.isValid()) {
        lxw_datetime day = dateOf(eventDate);
        worksheet_write_datetime(sheet, 1, 1, &day, date);
    }
    worksheet_write_string(sheet, 2, 0, "Meldeschluss:", bold);
    if (closingDate.isValid()) {
        lxw_datetime day = dateOf(closingDate);
        worksheet_write_datetime(sheet, 2, 1, &day, date);
    }
    if (!forAllClubs()) {
        worksheet_write_string(sheet, 3, 0, "Verein:", bold);
        worksheet_write_string(sheet, 3, 1, clubName.toUtf8().constData(), nullptr);
    }

    const QStringList names = headings();
    const lxw_col_t lastColumn = lxw_col_t(names.size() - 1);
    for (int c = 0; c < names.size(); ++c) {
        worksheet_write_string(sheet, kHeadingRow, lxw_col_t(c), names[c].toUtf8().constData(), bold);
        worksheet_set_column(sheet, lxw_col_t(c), lxw_col_t(c), widthOf(names[c]), nullptr);
    }
    // Keeps the title lines and the headings, rows 0 to 5, in view while the list scrolls.
    worksheet_freeze_panes(sheet, kHeadingRow + 1, 0);
    // Printed, the form is filled by hand as well: all columns across the page, the cells ruled.
    worksheet_set_landscape(sheet);
    // One page wide; the 0 leaves the number of pages downwards open.
    worksheet_fit_to_pages(sheet, 1, 0);
    worksheet_gridlines(sheet, LXW_SHOW_ALL_GRIDLINES);
    worksheet_repeat_rows(sheet, kHeadingRow, kHeadingRow);
    constexpr int kPrintedRows = 30;  // one page of empty rows; a longer list is filled on screen
    worksheet_print_area(sheet, 0, 0, kHeadingRow + kPrintedRows, lastColumn);

    // With the headings in row 5 and 200 rows to fill, the checks cover rows 6 to 205, counted
    // from 0.
    constexpr int first = kHeadingRow + 1, last = kHeadingRow + kRows;
    lxw_data_validation year{};
    year.validate = LXW_VALIDATION_TYPE_INTEGER;
    year.criteria = LXW_VALIDATION_CRITERIA_BETWEEN;
    year.minimum_number = 1900;
    // The upper limit is fixed when the form is written, not when it is filled.
    year.maximum_number = QDate::currentDate().year();
    year.error_title = const_cast<char*>("Jahrgang");
    year.error_message = const_cast<char*>("Bitte das Geburtsjahr vierstellig eintragen, z. B. 2012.");
    worksheet_data_validation_range(sheet, first, 2, last, 2, &year);

    // The closing nullptr marks the end of the list for the library.
    const char* sexes[] = {"m", "w", nullptr};  // the library takes the list without changing it
    lxw_data_validation sex{};
    sex.validate = LXW_VALIDATION_TYPE_LIST;
    sex.value_list = const_cast<char**>(sexes);
    sex.error_title = const_cast<char*>("Geschlecht");
    sex.error_message = const_cast<char*>("Bitte m oder w wählen.");
    worksheet_data_validation_range(sheet, first, 3, last, 3, &sex);

    // Writes the items down one column of the list sheet and lets the form's column choose from
    // that range. Three groups in list column 0 give "=Listen!$A$1:$A$3"; an empty list still
    // refers to one cell, since a range ending in row 0 would not be valid.
    const auto listOf = [&](const QStringList& items, lxw_col_t listColumn, lxw_col_t column,
                            const char* caption, const char* message) {
        for (int i = 0; i < items.size(); ++i)
            worksheet_write_string(lists, lxw_row_t(i), listColumn, items[i].toUtf8().constData(), nullptr);
        const QChar letter(u'A' + listColumn);
        const QByteArray range = QStringLiteral("=%1!$%2$1:$%2$%3")
                                     .arg(QString::fromLatin1(kListSheet))
                                     .arg(letter)
                                     .arg(std::max<qsizetype>(1, items.size()))
                                     .toUtf8();
        lxw_data_validation list{};
        list.validate = LXW_VALIDATION_TYPE_LIST_FORMULA;
        list.value_formula = const_cast<char*>(range.constData());
        list.error_title = const_cast<char*>(caption);
        list.error_message = const_cast<char*>(message);
        worksheet_data_validation_range(sheet, first, column, last, column, &list);
    };
    listOf(groups, 0, 4, "Gruppe", "Bitte eine Gruppe der Veranstaltung aus der Liste wählen.");
    if (forAllClubs())
        listOf(clubs, 1, 5, "Verein", "Bitte einen Verein der Veranstaltung aus der Liste wählen.");
    worksheet_hide(lists);

    // Writes the file and frees the workbook with its sheets and formats, so none of these
    // pointers may be used afterwards.
    const lxw_error error = workbook_close(workbook);
    if (error != LXW_NO_ERROR)
        throw std::runtime_error(lxw_strerror(error));
}
