/*
 * Turns rows of single marks into one line of sums per judge and paints these lines as ribbons in
 * a box with depth. fromRows() gathers the sums by id, then settles the order and the labels of
 * the participants, and last fills each line in that order, so value k of a line belongs to
 * participant k. paintChart3D() relies on this and leaves out values that are NaN. Legend and
 * ribbons take their colour from the same line index, which keeps them matched.
 */
#include "JudgesChart.h"

#include "platform/sql/Cursor.h"

#include <QFontMetricsF>
#include <QHash>
#include <QLinearGradient>
#include <QLocale>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>
#include <limits>

// Works by ids throughout, since names may repeat. Participants are sorted afterwards, while
// judges keep the order in which they first appear. judgeIds and data.lines grow together, so
// index j means the same judge in both. The minimum and maximum of the data are not touched here.
JudgesChartData JudgesChartData::fromRows(const Cursor& rows) {
    JudgesChartData data;
    struct Participant {
        QString label;
        QVariant nr;
        int first;  // row of its first mark, to keep the query's order among equal numbers
    };
    QList<int> participantIds, judgeIds;
    QHash<int, Participant> participants;
    QHash<int, QString> judgeFirstNames;
    QHash<QPair<int, int>, double> sums;  // (judge, participant) → marks added up
    for (int row = 0; row < rows.recordCount(); ++row) {
        const int participant = rows.valueAt(row, QStringLiteral("Teilnehmer_id")).toInt();
        const int judge = rows.valueAt(row, QStringLiteral("Richter_id")).toInt();
        if (!participants.contains(participant)) {
            participantIds << participant;
            participants.insert(participant,
                                {rows.valueAt(row, QStringLiteral("Teilnehmer")).toString().trimmed(),
                                 rows.valueAt(row, QStringLiteral("Nr")), row});
        }
        if (!judgeIds.contains(judge)) {
            judgeIds << judge;
            data.lines.append({rows.valueAt(row, QStringLiteral("Richter")).toString().trimmed(), {}});
            judgeFirstNames.insert(judge,
                                   rows.valueAt(row, QStringLiteral("RichterVorname")).toString().trimmed());
        }
        const QVariant mark = rows.valueAt(row, QStringLiteral("Wertung"));
        // Several rows for one judge and participant add up: 7.5, null and 8 give 15.5. A pair
        // with nothing but null marks gets no entry and later becomes a gap, whereas a mark of 0
        // makes an entry and counts as a value.
        if (!mark.isNull())
            sums[{judge, participant}] += mark.toDouble();
    }
    // By start number; participants without one keep their place after those with one.
    std::stable_sort(participantIds.begin(), participantIds.end(), [&participants](int a, int b) {
        // Numbers 3, null and 1 come out as 1, 3, null. Where exactly one number is missing, the
        // participant who has one goes first; equal or missing numbers fall back on the first row,
        // which differs for each participant.
        const Participant &pa = participants[a], &pb = participants[b];
        if (pa.nr.isNull() != pb.nr.isNull())
            return pb.nr.isNull();
        if (!pa.nr.isNull() && pa.nr.toInt() != pb.nr.toInt())
            return pa.nr.toInt() < pb.nr.toInt();
        return pa.first < pb.first;
    });
    for (int id : participantIds) {
        const Participant& p = participants[id];
        QString label = p.label;
        // Counts the labels as they were read, not those already extended, so each bearer of a
        // shared label gets its number: "A" with 4 and "A" with 9 become "A (4)" and "A (9)". An
        // empty label that is shared becomes the bare number. If a label still repeats, zero-width
        // spaces make it unique without showing.
        const bool shared = std::count_if(participantIds.begin(), participantIds.end(), [&](int other) {
                                return participants[other].label == p.label;
                            }) > 1;
        if (shared)
            label =
                p.label.isEmpty() ? p.nr.toString() : QStringLiteral("%1 (%2)").arg(p.label, p.nr.toString());
        // The axis needs every label once; the same name and number twice still gets a mark.
        while (data.participants.contains(label)) label += QChar(0x200B);
        data.participants << label;
    }
    // The names are copied before any is changed. Counted on the lines themselves, the second of
    // two equal names would look unique once the first had its first name added, and would stay
    // without one.
    QStringList judgeNames;
    for (const Line& line : data.lines) judgeNames << line.judge;
    for (int j = 0; j < judgeIds.size(); ++j) {
        Line& line = data.lines[j];
        // Each line gets exactly one value per participant; NaN marks a missing sum, so positions
        // never shift.
        for (int id : participantIds)
            line.values << sums.value({judgeIds[j], id}, std::numeric_limits<double>::quiet_NaN());
        if (judgeNames.count(line.judge) > 1)
            line.judge += QLatin1Char(' ') + judgeFirstNames.value(judgeIds[j]);
    }
    return data;
}

QColor JudgesChartStyle::lineColour(int line) {
    static const QColor palette[] = {QColor(0x2f, 0x6f, 0xb4), QColor(0xe0, 0x6c, 0x1f),
                                     QColor(0x3a, 0x9a, 0x48), QColor(0xc8, 0x32, 0x3c),
                                     QColor(0x7d, 0x5b, 0xa6), QColor(0x1f, 0xa2, 0xa8),
                                     QColor(0xd4, 0xa0, 0x17), QColor(0x8c, 0x56, 0x3c),
                                     QColor(0xd9, 0x5f, 0xa8), QColor(0x6b, 0x7a, 0x8a)};
    return palette[line % std::size(palette)];
}

namespace {

QFont pixelFont(const QFont& base, int pixels, bool bold) {
    QFont font(base);
    // A size in pixels is in the painter's own units, like the fixed gaps of the layout, so both
    // scale together.
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}

// Light falls from above and a little from the left; a ribbon's top face is shaded by its slope.
QColor shaded(const QColor& colour, const QPointF& from, const QPointF& to) {
    // Screen y grows downwards, so a rise is from.y() minus to.y(). The face's normal is the
    // segment turned by a right angle; two equal points count as level.
    const double dx = to.x() - from.x(), up = from.y() - to.y();
    const double length = std::hypot(dx, up);
    const double nx = length > 0 ? -up / length : 0, ny = length > 0 ? dx / length : 1;
    const double light = std::max(0.0, (nx * -0.32 + ny * 0.95) / std::hypot(0.32, 0.95));
    // Half the brightness is kept on any slope. A level ribbon gets about 0.97 of its colour, one
    // rising at 45 degrees about 0.95 and one falling at 45 degrees about 0.72.
    const double intensity = 0.5 + 0.5 * light;
    return QColor::fromRgbF(colour.redF() * intensity, colour.greenF() * intensity,
                            colour.blueF() * intensity);
}

}  // namespace

// Lays out from the outside in: titles, legend and axis labels each take their share of the area,
// and the box gets the rest. Drawing then goes from back to front, because later shapes cover
// earlier ones. The maximum of the data must lie above its minimum, since the tick loops advance
// by a sixth of the difference and yOf() divides by it.
void paintChart3D(QPainter& p, const QRectF& area, const JudgesChartData& data,
                  const Chart3DOptions& options) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setClipRect(area);
    QLinearGradient background(area.topLeft(), area.bottomLeft());
    background.setColorAt(0, Qt::white);
    background.setColorAt(1, QColor(0xe9, 0xee, 0xf4));
    p.fillRect(area, background);

    const QFont base = p.font();
    const QFont titleFont = pixelFont(base, 19, true), subtitleFont = pixelFont(base, 15, false);
    const QFont tickFont = pixelFont(base, 12, false), labelFont = pixelFont(base, 12, true);
    const QFont axisTitleFont = pixelFont(base, 13, true), legendFont = pixelFont(base, 13, false);
    const QColor text(0x33, 0x3a, 0x44);
    QRectF free = area.adjusted(14, 10, -14, -10);

    // Titles on top.
    p.setPen(text);
    for (const auto& [line, font] :
         {std::pair{options.title, titleFont}, std::pair{options.subtitle, subtitleFont}}) {
        // An empty title takes no height, so what follows moves up.
        if (line.isEmpty())
            continue;
        p.setFont(font);
        const double height = QFontMetricsF(font).height();
        p.drawText(QRectF(free.left(), free.top(), free.width(), height), Qt::AlignCenter, line);
        free.setTop(free.top() + height + 4);
    }

    // Legend on the right, centred on the height.
    const QFontMetricsF legendMetrics(legendFont);
    double legendWidth = 0;
    for (const auto& line : data.lines)
        legendWidth = std::max(legendWidth, legendMetrics.horizontalAdvance(line.judge));
    // Covers the colour square and the margins. The text starts 30 from the left and is 34
    // narrower than the legend, so the longest name has 6 to spare.
    legendWidth += 40;
    const double rowHeight = legendMetrics.height() + 6;
    if (!data.lines.isEmpty()) {
        const QRectF legend(free.right() - legendWidth,
                            free.center().y() - rowHeight * data.lines.size() / 2 - 6, legendWidth,
                            rowHeight * data.lines.size() + 12);
        p.setPen(QPen(QColor(0xb8, 0xc0, 0xcc), 1));
        p.setBrush(QColor(255, 255, 255, 230));
        p.drawRoundedRect(legend, 4, 4);
        p.setFont(legendFont);
        for (int i = 0; i < data.lines.size(); ++i) {
            const double y = legend.top() + 6 + i * rowHeight;
            const QColor colour = JudgesChartStyle::lineColour(i);
            p.setPen(colour.darker(140));
            p.setBrush(colour);
            p.drawRect(QRectF(legend.left() + 10, y + rowHeight / 2 - 6, 12, 12));
            p.setPen(text);
            p.drawText(QRectF(legend.left() + 30, y, legendWidth - 34, rowHeight),
                       Qt::AlignVCenter | Qt::AlignLeft, data.lines[i].judge);
        }
        free.setRight(legend.left() - 16);
    }

    // Room for the axes' labels.
    const QFontMetricsF tickMetrics(tickFont), labelMetrics(labelFont), axisTitleMetrics(axisTitleFont);
    // Six steps whatever the rounds, as in the flat chart.
    const double step = (data.maximum - data.minimum) / 6;
    double tickWidth = 0;
    // The small tolerance keeps the top tick when repeated adding ends slightly above the maximum.
    // The drawing loop below uses the same condition, so the widest label is measured over the
    // very ticks it draws.
    for (double v = data.minimum; v <= data.maximum + 1e-9; v += step)
        tickWidth =
            std::max(tickWidth, tickMetrics.horizontalAdvance(QLocale(QLocale::German).toString(v, 'g', 4)));
    // Labels turned upright need their text width as height, so the longest one decides.
    double labelsHeight = labelMetrics.height();
    if (options.verticalLabels)
        for (const QString& label : data.participants)
            labelsHeight = std::max(labelsHeight, labelMetrics.horizontalAdvance(label));
    // From the left edge inwards: the turned axis title, a gap, the widest tick label and another
    // gap.
    const double left = free.left() + axisTitleMetrics.height() + 8 + tickWidth + 8;
    const double bottom = free.bottom() - labelsHeight - 10;

    // The depth: one slot per judge, the whole kept to a sensible share of the plot.
    const int lines = std::max<qsizetype>(1, data.lines.size());
    const double width = free.right() - left, height = bottom - free.top();
    // The smallest limit wins. With 5 judges, a width of 600 and a height of 300 these are 75, 120
    // and 90, so the depth is 75 and back is (60, -45); with 10 judges the height limits it to 90.
    const double depth = std::min({lines * 15.0, width * 0.2, height * 0.3});
    const QPointF back(depth * 0.8, -depth * 0.6);
    // Made smaller by the shift to the rear, so that the back wall, moved right and up, ends
    // exactly at the right and top of the free area.
    const QRectF front(QPointF(left, free.top() - back.y()), QPointF(free.right() - back.x(), bottom));
    const QRectF rear = front.translated(back);
    // Too little room for a plot: titles and legend stay as drawn, and the painter's state has to
    // be given back on this way out too.
    if (front.width() < 20 || front.height() < 20) {
        p.restore();
        return;
    }

    // Walls: the floor, the left wall and the back wall.
    const QPen edge(QColor(0x95, 0xa0, 0xae), 1);
    const QPolygonF floor({front.bottomLeft(), front.bottomRight(), rear.bottomRight(), rear.bottomLeft()});
    const QPolygonF leftWall({front.topLeft(), rear.topLeft(), rear.bottomLeft(), front.bottomLeft()});
    QLinearGradient floorFill(front.bottomLeft(), rear.bottomLeft());
    floorFill.setColorAt(0, QColor(0xc9, 0xd1, 0xdc));
    floorFill.setColorAt(1, QColor(0xdc, 0xe2, 0xea));
    QLinearGradient wallFill(front.topLeft(), rear.topLeft());
    wallFill.setColorAt(0, QColor(0xd5, 0xdc, 0xe5));
    wallFill.setColorAt(1, QColor(0xe6, 0xeb, 0xf1));
    QLinearGradient backFill(rear.topLeft(), rear.bottomLeft());
    backFill.setColorAt(0, Qt::white);
    backFill.setColorAt(1, QColor(0xf0, 0xf3, 0xf7));
    p.setPen(edge);
    p.setBrush(floorFill);
    p.drawPolygon(floor);
    p.setBrush(wallFill);
    p.drawPolygon(leftWall);
    p.setBrush(backFill);
    p.drawRect(rear);

    // The minimum lies on the floor and the maximum at the top edge of the front. On a scale from
    // 0 to 10 and a height of 200, 7.5 lies 150 above the floor.
    const auto yOf = [&](double value) {
        return front.bottom() - (value - data.minimum) / (data.maximum - data.minimum) * front.height();
    };
    const int count = std::max<qsizetype>(1, data.participants.size());
    // Centres each participant in an equal share of the width: four on 400 stand at 50, 150, 250
    // and 350 from the left. A count of at least 1 avoids a division by zero.
    const auto xOf = [&](int k) { return front.left() + (k + 0.5) * front.width() / count; };

    // Grid and the vertical axis on the front edge of the left wall.
    p.setFont(tickFont);
    for (double v = data.minimum; v <= data.maximum + 1e-9; v += step) {
        const double y = yOf(v);
        p.setPen(QPen(QColor(0xc3, 0xcb, 0xd6), 1));
        // The lowest tick gets no grid line, as the edges of the floor already run there. The
        // others run back along the left wall, then across the back wall.
        if (v > data.minimum + 1e-9) {
            p.drawLine(QPointF(front.left(), y), QPointF(rear.left(), y + back.y()));
            p.drawLine(QPointF(rear.left(), y + back.y()), QPointF(rear.right(), y + back.y()));
        }
        p.setPen(edge);
        p.drawLine(QPointF(front.left() - 5, y), QPointF(front.left(), y));
        p.setPen(text);
        p.drawText(QRectF(front.left() - 8 - tickWidth, y - 10, tickWidth, 20),
                   Qt::AlignRight | Qt::AlignVCenter, QLocale(QLocale::German).toString(v, 'g', 4));
    }
    p.setPen(QPen(QColor(0xc3, 0xcb, 0xd6), 1, Qt::DotLine));
    for (int k = 0; k < data.participants.size(); ++k)
        p.drawLine(QPointF(xOf(k), front.bottom()), QPointF(xOf(k), front.bottom()) + back);
    p.save();
    p.setFont(axisTitleFont);
    p.setPen(text);
    // Moves the origin to the middle of the axis before turning, so the text rectangle can be
    // centred on it; its width is then the height of the plot.
    p.translate(free.left() + axisTitleMetrics.ascent(), front.center().y());
    p.rotate(-90);
    p.drawText(
        QRectF(-front.height() / 2, -axisTitleMetrics.ascent(), front.height(), axisTitleMetrics.height()),
        Qt::AlignCenter, options.axisTitle);
    p.restore();

    // Participants under the front edge of the floor.
    p.setFont(labelFont);
    for (int k = 0; k < data.participants.size(); ++k) {
        const double x = xOf(k);
        p.setPen(edge);
        p.drawLine(QPointF(x, front.bottom()), QPointF(x, front.bottom() + 4));
        p.setPen(text);
        if (options.verticalLabels) {
            p.save();
            p.translate(x, front.bottom() + 6);
            p.rotate(-90);
            // After the turn, negative x points down the page. Right alignment therefore puts the
            // end of each label next to the axis, whatever its length.
            p.drawText(QRectF(-labelsHeight, -labelMetrics.height() / 2, labelsHeight, labelMetrics.height()),
                       Qt::AlignRight | Qt::AlignVCenter, data.participants[k]);
            p.restore();
        } else {
            p.drawText(QRectF(x - 60, front.bottom() + 6, 120, labelMetrics.height()),
                       Qt::AlignHCenter | Qt::AlignTop, data.participants[k]);
        }
    }

    // The ribbons, back to front, inside the box of the walls.
    QPainterPath box;
    // The outline of the whole box as seen from the front. Intersecting it with the clip already
    // set cuts off ribbons whose values leave the scale.
    box.addPolygon(QPolygonF({front.bottomLeft(), front.topLeft(), rear.topLeft(), rear.topRight(),
                              rear.bottomRight(), front.bottomRight(), front.bottomLeft()}));
    p.setClipPath(box, Qt::IntersectClip);
    const double slot = 1.0 / lines;
    for (int i = int(data.lines.size()) - 1; i >= 0; --i) {
        const QPointF near = back * (i + 0.1) * slot, far = back * (i + 0.9) * slot;
        const QColor colour = JudgesChartStyle::lineColour(i);
        QList<QPointF> points;
        // A gap is skipped but the others keep their x, so the ribbon runs straight from the last
        // mark before it to the next one after. A line with a single mark shows just its square.
        for (int k = 0; k < data.lines[i].values.size(); ++k)
            if (!std::isnan(data.lines[i].values[k]))
                points << QPointF(xOf(k), yOf(data.lines[i].values[k]));
        for (int k = 0; k + 1 < points.size(); ++k) {
            const QPointF a = points[k], b = points[k + 1];
            p.setPen(QPen(colour.darker(135), 0.8));
            p.setBrush(shaded(colour, a, b));
            // The corners go round the face in order; swapping the last two would make its sides
            // cross.
            p.drawPolygon(QPolygonF({a + near, b + near, b + far, a + far}));
            p.setPen(QPen(colour.darker(160), 1.4, Qt::SolidLine, Qt::RoundCap));
            p.drawLine(a + near, b + near);
        }
        // The squares come after all segments of the line, so that no ribbon piece of the same
        // judge covers them. Subtracting 3.5 centres each on its point on the near edge.
        p.setPen(QPen(colour.darker(170), 1));
        p.setBrush(colour.lighter(118));
        for (const QPointF& point : points)
            p.drawRect(QRectF(point + near - QPointF(3.5, 3.5), QSizeF(7, 7)));
    }
    p.restore();
}
