#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QRectF>
#include <QString>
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
    QSizeF size;  // millimetres
    std::vector<PagePrimitive> items;
};

struct OutlineEntry {
    QString title;
    int page = 0;    // 0-based
    double top = 0;  // millimetres from the top of the sheet
    std::vector<OutlineEntry> children;
};

// The report as a table, for the spreadsheet and text exports: a row for every band printed
// (page headers and footers left out), its texts with their distance from the left margin.
struct TableRow {
    bool record = false;  // a data record; otherwise a heading, title or total
    std::vector<std::pair<double, QString>> cells;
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
};
