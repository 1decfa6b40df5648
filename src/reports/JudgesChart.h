#pragma once

#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>

class Cursor;
class QPainter;
class QRectF;

// What the chart of a group shows: one line per judge over the group's participants, the value
// of a point being the judge's marks for that participant added up over the rounds.
struct JudgesChartData {
    struct Line {
        QString judge;
        QList<double> values;  // one per participant; NaN where the judge gave no mark
    };
    QStringList participants;  // the horizontal axis, by start number
    QList<Line> lines;         // by judge name
    double minimum = 6;
    double maximum = 12;

    // From the rows of the chart query: Teilnehmer, Richter, Wertung, Teilnehmer_id, Nr,
    // Richter_id, RichterVorname. Participants and judges are told apart by id; a label that two
    // of them share is made unique (a participant's start number, a judge's first name).
    static JudgesChartData fromRows(const Cursor& rows);
};

// The look shared by both views of the chart.
namespace JudgesChartStyle {
QColor lineColour(int line);
}

// Draws the chart with depth: each judge's line as a ribbon of its own behind the one before,
// over shaded walls, with the axes, the legend on the right and the titles on top (when given).
struct Chart3DOptions {
    QString title;
    QString subtitle;
    QString axisTitle = QStringLiteral("Punkte");
    bool verticalLabels = false;
};
void paintChart3D(QPainter& painter, const QRectF& area, const JudgesChartData& data,
                  const Chart3DOptions& options);
