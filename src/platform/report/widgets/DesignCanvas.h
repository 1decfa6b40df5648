#pragma once

#include "platform/report/ReportModel.h"

#include <QAbstractScrollArea>
#include <QList>
#include <QPointer>
#include <QRectF>

class DesignRuler;
class ReportDesignDocument;

// One page of a template as the designer shows it: the sheet with its margins, each band under
// a caption bar, the objects drawn by the report's own paint routine. Objects are selected,
// moved and sized with the mouse and the keyboard (arrows move, Shift+arrows size, by the grid;
// Ctrl+arrows by a tenth of a millimetre), bands sized at their lower edge. A data field dropped
// on a band becomes a text there. Every change goes to the document as one undoable step.
class DesignCanvas : public QAbstractScrollArea {
    Q_OBJECT
  public:
    // The drag payload of a data field: its expression in UTF-8, such as "[T.Name]".
    static constexpr char kFieldMimeType[] = "application/x-kranzlwett-report-field";

    explicit DesignCanvas(ReportDesignDocument& document, QWidget* parent = nullptr);

    ReportPage* page() const { return m_page; }
    void setPage(ReportPage* page);
    double zoom() const { return m_zoom; }
    void setZoom(double zoom);
    // The zoom at which the sheet fills the width of the view.
    double fitWidthZoom() const;
    double grid() const { return m_grid; }
    void setGrid(double millimetres);
    bool snapToGrid() const { return m_snap; }
    void setSnapToGrid(bool snap) { m_snap = snap; }
    void setShowGrid(bool show);
    void setRulersVisible(bool visible);
    bool rulersVisible() const { return m_rulersVisible; }
    // The page's vertical guides at distances from the left margin (millimetres); objects snap to
    // them. They are saved with the page, and adding or deleting them is an edit like any other.
    QList<double> guides() const;
    void addGuide(double x);
    void clearGuides();
    void setGuidesVisible(bool visible);
    // Objects also snap to the edges of the other objects of the page.
    void setAutoGuides(bool on) { m_autoGuides = on; }
    bool guidesVisible() const { return m_guidesVisible; }
    // The kind of object the next click into a band inserts ("text", "line"...); empty to select.
    void setInsertTool(const QString& tagName);
    // Pictures named by file are found here: the program folder.
    void setPictureFolder(const QString& folder) { m_pictureFolder = folder; }
    const QString& insertTool() const { return m_insertTool; }

    // Where a band's contents start on the sheet, and the band under a sheet point (millimetres).
    QPointF bandOrigin(const ReportBand* band) const;
    ReportBand* bandAt(const QPointF& sheetMm) const;
    // The pixel position in the viewport of a point on the sheet (millimetres) and back.
    QPointF toView(const QPointF& sheetMm) const;
    QPointF toSheet(const QPointF& viewPixels) const;
    // Moves or sizes the selection by a step in millimetres, as the arrow keys do.
    void nudge(double dx, double dy, bool resize);
    void ensureVisible(const ReportElement* element);

  signals:
    // A double click on an object, or Enter: edit its text.
    void editRequested(ReportElement* element);
    void insertFinished();
    // Guides were shown or hidden; adding one shows them.
    void guidesVisibleChanged(bool visible);

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool focusNextPrevChild(bool next) override;

  private:
    enum class Drag { None, Pending, Move, Resize, BandHeight, Rubber };
    struct BandBox {
        ReportBand* band;
        double barTop;  // millimetres from the top of the sheet
        double top;     // where the band's contents start
    };
    double pixelsPerMm() const;
    double barHeight() const;  // the caption bar, in millimetres at this zoom
    QList<BandBox> bandBoxes() const;
    QSizeF sheetSize() const;
    QRectF objectRect(const ReportObject* object) const;  // on the sheet
    ReportObject* objectAt(const QPointF& sheetMm) const;
    int handleAt(const QPointF& viewPixels) const;
    ReportBand* bandEdgeAt(const QPointF& sheetMm) const;
    // The band a field dropped at this viewport point goes into: one under it between the margins.
    ReportBand* dropTarget(const QPointF& viewPixels) const;
    QList<QRectF> handleRects(const QRectF& viewRect) const;
    double snapX(double left, double width) const;
    double snapValue(double value) const;
    // The rectangles the selection would have after the drag so far (band coordinates).
    QList<QRectF> draggedGeometry() const;
    void finishDrag(const QPointF& sheetMm);
    void updateScrollBars();
    void updateRulers();
    void paintBands(QPainter& painter, const QList<BandBox>& boxes) const;
    void paintSelection(QPainter& painter) const;
    void selectNeighbour(bool next);

    ReportDesignDocument& m_document;
    QPointer<ReportPage> m_page;
    double m_zoom = 1.0;
    double m_grid = 1.0;
    bool m_snap = true;
    bool m_showGrid = true;
    bool m_rulersVisible = true;
    bool m_guidesVisible = true;
    bool m_autoGuides = false;
    QString m_insertTool;
    QString m_pictureFolder;
    DesignRuler* m_topRuler;
    DesignRuler* m_leftRuler;

    Drag m_drag = Drag::None;
    QPointF m_pressSheet;
    QPoint m_pressView;
    QPointF m_currentSheet;
    int m_handle = -1;
    QPointer<ReportBand> m_dragBand;
    QList<ReportObject*> m_dragObjects;
    QList<QRectF> m_dragStart;
};
