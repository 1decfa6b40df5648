#pragma once

#include <QColor>
#include <QFont>
#include <QIODevice>
#include <QImage>
#include <QMarginsF>
#include <QRectF>
#include <QString>
#include <QVariant>
#include <vector>

// The page model: what a prepared report is, independent of where it is drawn. Positions are
// millimetres from the sheet's top left corner. Fonts carry their pixel size in hundredths of a
// millimetre (kUnitsPerMm), the unit the one paint routine draws in, so that text measures the
// same on every device.
constexpr double kUnitsPerMm = 100.0;

// A font of `points` size in the drawing unit.
QFont reportFont(const QString& family, double points, bool bold, bool italic);

struct PagePrimitive {
    enum Kind { Text, Line, Rect, Image, CheckBox };
    Kind kind = Text;
    QRectF rect;  // a line runs from topLeft to bottomRight
    QString text;
    QFont font;
    int flags = 0;  // Qt alignment and word wrap
    QColor color;
    QColor fill;
    QString frame;  // sides of a text frame: L, T, R, B
    QColor frameColor;
    double lineWidth = 0;
    double padding = 0;
    QImage image;
    bool checked = false;
};

struct PreparedPage {
    QSizeF size;        // millimetres
    QMarginsF margins;  // millimetres, of the template's page
    std::vector<PagePrimitive> items;
};

struct OutlineEntry {
    QString title;
    int page = 0;    // 0-based
    double top = 0;  // millimetres from the top of the sheet
    std::vector<OutlineEntry> children;
};

// The report as a table, for the spreadsheet and text exports: a row for every line of texts of
// every band printed (page headers only on the first page, page footers once at the end, without
// their page numbers), its texts with their distance from the left margin.
struct TableCell {
    double left = 0;
    double width = 0;  // of the text's box, millimetres
    Qt::Alignment align = Qt::AlignLeft;
    QString text;
    // A text that shows one number ("[T.Platz].", "[SUM(B.Gebuehr)]"): the number, the format it
    // is shown in and the literal text around it; invalid for other texts.
    QVariant number;
    QString format;
    QString before;
    QString after;
};

struct TableRow {
    bool record = false;  // a data record; otherwise a heading, title or total
    std::vector<TableCell> cells;
    std::vector<QImage> images;  // pictures of the band, on the row of its first line
    bool pageHeader = false;     // printed at the top of every page
    bool pageBreak = false;      // the first row printed on a page after the first
};

struct PreparedReport {
    std::vector<PreparedPage> pages;
    std::vector<OutlineEntry> outline;
    std::vector<TableRow> table;

    bool isEmpty() const { return pages.empty(); }
    void clear() {
        pages.clear();
        outline.clear();
        table.clear();
    }
    // Appends another prepared report behind this one.
    void append(PreparedReport&& other);

    // Our own file of a prepared report, to show, print or export it again later. Reading gives
    // false for a file that is not one, and leaves the report as it was.
    bool write(QIODevice& device) const;
    bool read(QIODevice& device);
};
