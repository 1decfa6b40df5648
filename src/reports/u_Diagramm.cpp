/*
 * Shows a group's marks as one line per judge, flat through Qt Charts or with depth through a
 * painter, and brings the same picture to paper, bitmap or PDF. Showing the form starts a timer;
 * its procLoad fixes the value range and calls loadData, which fills m_data and has showData
 * update both views. Print, preview and bitmaps go through renderChart, which follows the 3D
 * switch. Titles are set for an output and cleared on return to the plain chart or by the next
 * load. procRichterGrafiken runs one form unattended for group after group and collects the
 * bitmaps.
 */
#include "u_Diagramm.h"

#include "Pdf_Helper.h"
#include "data/ChartMarks.h"
#include "data/CompetitionFacts.h"
#include "data/u_dm.h"
#include "platform/desktop/DesktopShell.h"
#include "platform/sql/SqlError.h"
#include "ui/Dialogs.h"
#include "ui/IconCollection.h"
#include "ui/ImageButton.h"

#include <QApplication>
#include <QBarCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QDate>
#include <QDir>
#include <QEvent>
#include <QGraphicsLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLegendMarker>
#include <QLineSeries>
#include <QPainter>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QValueAxis>
#include <cmath>

// The chart with depth, drawn by our own painter.
class Chart3DView : public QWidget {
  public:
    Chart3DView(const JudgesChartData& data, const Chart3DOptions& options, QWidget* parent)
        : QWidget(parent), m_data(data), m_options(options) {}

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        paintChart3D(painter, rect(), m_data, m_options);
    }

  private:
    // References, not copies: the form changes both objects in place, and an update() is then
    // enough to show the new state. They must stay valid as long as the view can be painted.
    const JudgesChartData& m_data;
    const Chart3DOptions& m_options;
};

namespace {

const QString kPdfName = QStringLiteral("PreisrichterGrafiken.pdf");

QFont pixelFont(int pixels, bool bold) {
    QFont font = QApplication::font();
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}

// A square point marker in the line's colour.
QImage squareMarker(const QColor& colour) {
    QImage marker(16, 16, QImage::Format_ARGB32_Premultiplied);
    marker.fill(Qt::transparent);
    QPainter p(&marker);
    p.setPen(QPen(colour.darker(160), 2));
    p.setBrush(colour.lighter(115));
    // The pen is 2 wide and centred on the edge, so a rectangle from 1 to 15 is outlined from 0 to
    // 16 and just fills the image. showData has it drawn at size 8.
    p.drawRect(QRectF(1, 1, 14, 14));
    return marker;
}

}  // namespace

Tfrm_Diagramm::Tfrm_Diagramm(Tdm& dm, QWidget* parent)
    : Tfrm_BaseForm(parent), m_dm(dm), m_printer(std::make_unique<QPrinter>(QPrinter::HighResolution)) {
    setObjectName(QStringLiteral("frm_Diagramm"));
    FormCreate();
    setWindowTitle(QStringLiteral("Wertungen"));
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    resize(1040, 760);

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    auto* header = new QFrame(this);
    header->setObjectName(QStringLiteral("pnl_Top"));
    header->setFrameShape(QFrame::StyledPanel);
    auto* bar = new QHBoxLayout(header);
    bar->setContentsMargins(4, 2, 8, 2);
    QToolButton* back = imageButton(header, "sbtn_Back", "Previous", QStringLiteral("Zurück zur Übersicht"));
    QToolButton* print = imageButton(header, "sbtn_Print", "print", QStringLiteral("Diagramm drucken"));
    QToolButton* preview =
        imageButton(header, "sbtn_Preview", "Preview", QStringLiteral("Diagramm Druckvorschau"));
    lbl_Gruppe = new QLabel(header);
    lbl_Gruppe->setObjectName(QStringLiteral("lbl_Gruppe"));
    lbl_Gruppe->setFont(pixelFont(22, true));
    rb_Hochformat = new QRadioButton(QStringLiteral("Hochformat"), header);
    rb_Querformat = new QRadioButton(QStringLiteral("Querformat"), header);
    // Checked before the toggled handlers below are connected, since they use m_preview, which
    // does not exist yet. Both buttons stay hidden until the preview is open.
    rb_Querformat->setChecked(true);
    for (QWidget* w : {(QWidget*)back, (QWidget*)print, (QWidget*)preview}) bar->addWidget(w);
    bar->addSpacing(16);
    bar->addWidget(lbl_Gruppe, 1);
    bar->addWidget(rb_Hochformat);
    bar->addWidget(rb_Querformat);
    rb_Hochformat->hide();
    rb_Querformat->hide();
    root->addWidget(header);
    connect(back, &QToolButton::clicked, this, &Tfrm_Diagramm::procBack);
    connect(print, &QToolButton::clicked, this, &Tfrm_Diagramm::procPrint);
    connect(preview, &QToolButton::clicked, this, &Tfrm_Diagramm::procPrintPreview);

    m_area = new QStackedWidget(this);
    m_chartBox = new QWidget(m_area);
    auto* box = new QVBoxLayout(m_chartBox);
    box->setContentsMargins(0, 0, 0, 0);
    m_looks = new QStackedWidget(m_chartBox);
    box->addWidget(m_looks);
    // Needs m_looks, the parent of the chart view it creates; the view is added to the stack right
    // after.
    buildChart();
    m_view3D = new Chart3DView(m_data, m_options, m_looks);
    m_looks->addWidget(m_chartView);
    m_looks->addWidget(m_view3D);
    auto* savePicture = new QAction(QStringLiteral("als Bild speichern..."), this);
    savePicture->setObjectName(QStringLiteral("mnu_SavePicture"));
    connect(savePicture, &QAction::triggered, this, &Tfrm_Diagramm::procSavePicture);
    // One action serves both views, so the context menu is the same whichever is in front.
    for (QWidget* view : {(QWidget*)m_chartView, (QWidget*)m_view3D}) {
        view->setContextMenuPolicy(Qt::ActionsContextMenu);
        view->addAction(savePicture);
    }

    cbx_3D = new QCheckBox(QStringLiteral("3 D"), m_chartBox);
    cbx_3D->setObjectName(QStringLiteral("cbx_3D"));
    cbx_Namen = new QCheckBox(QStringLiteral("Namen"), m_chartBox);
    cbx_Namen->setObjectName(QStringLiteral("cbx_Namen"));
    // The switches lie on top of the chart, outside any layout. Created after m_looks, they are
    // stacked above it, and their filled background keeps the chart from showing through the text.
    for (QCheckBox* b : {cbx_3D, cbx_Namen}) b->setAutoFillBackground(true);
    cbx_3D->setChecked(true);
    // Set by hand because the check box was switched on before its handler is connected.
    m_looks->setCurrentWidget(m_view3D);
    connect(cbx_3D, &QCheckBox::toggled, this,
            [this](bool on) { m_looks->setCurrentWidget(on ? (QWidget*)m_view3D : (QWidget*)m_chartView); });
    connect(cbx_Namen, &QCheckBox::toggled, this, [this] {
        // Before the first load the group may not be set yet; procLoad reads the switch itself
        // later. This lets procRichterGrafiken set it ahead of exec without a query.
        if (m_loaded)
            loadData();
    });
    // The switches have to follow the box's lower right corner, so its resize events are watched.
    m_chartBox->installEventFilter(this);
    m_area->addWidget(m_chartBox);

    m_preview = new QPrintPreviewWidget(m_printer.get(), m_area);
    m_preview->setObjectName(QStringLiteral("pnl_Preview"));
    m_area->addWidget(m_preview);
    connect(m_preview, &QPrintPreviewWidget::paintRequested, this, [this](QPrinter* printer) {
        QPainter painter(printer);
        // The painter's origin is the corner of the printable area, so the target starts at 0,0
        // and takes just the size of that area.
        renderChart(painter, QRectF(QPointF(0, 0),
                                    printer->pageLayout().paintRectPixels(printer->resolution()).size()));
    });
    connect(rb_Hochformat, &QRadioButton::toggled, this, [this](bool on) {
        // A change of orientation fires toggled on both buttons; the one going off is ignored.
        if (on)
            m_preview->setPortraitOrientation();
    });
    connect(rb_Querformat, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            m_preview->setLandscapeOrientation();
    });
    root->addWidget(m_area, 1);

    m_timer = new QTimer(this);
    m_timer->setSingleShot(true);
    m_timer->setInterval(100);
    connect(m_timer, &QTimer::timeout, this, &Tfrm_Diagramm::procLoad);
}

Tfrm_Diagramm::~Tfrm_Diagramm() = default;

void Tfrm_Diagramm::buildChart() {
    // Created without a parent; the chart view constructed at the end takes ownership.
    m_chart = new QChart;
    m_chart->setMargins(QMargins(8, 8, 8, 8));
    // The chart's own background fills the view to its edges.
    m_chart->layout()->setContentsMargins(0, 0, 0, 0);
    QLinearGradient background(0, 0, 0, 1);
    // Coordinates run from 0 to 1 over the filled shape, so the gradient goes from top to bottom
    // at any size.
    background.setCoordinateMode(QGradient::ObjectBoundingMode);
    background.setColorAt(0, Qt::white);
    background.setColorAt(1, QColor(0xe9, 0xee, 0xf4));
    m_chart->setBackgroundBrush(background);
    m_chart->setBackgroundRoundness(0);
    m_chart->setPlotAreaBackgroundBrush(Qt::white);
    m_chart->setPlotAreaBackgroundPen(QPen(QColor(0x95, 0xa0, 0xae), 1));
    m_chart->setPlotAreaBackgroundVisible(true);
    m_chart->setTitleFont(pixelFont(19, true));
    m_chart->legend()->setAlignment(Qt::AlignRight);
    m_chart->legend()->setFont(pixelFont(13, false));
    m_chart->legend()->setMarkerShape(QLegend::MarkerShapeRectangle);

    auto* axisY = new QValueAxis(m_chart);
    axisY->setTitleText(QStringLiteral("Punkte"));
    axisY->setTitleFont(pixelFont(13, true));
    axisY->setLabelsFont(pixelFont(12, false));
    // No decimals are needed, as showData puts the labelled ticks on whole points.
    axisY->setLabelFormat(QStringLiteral("%.0f"));
    axisY->setGridLineColor(QColor(0xd3, 0xd9, 0xe1));
    axisY->setMinorGridLineColor(QColor(0xea, 0xed, 0xf1));
    m_chart->addAxis(axisY, Qt::AlignLeft);
    m_axisX = new QBarCategoryAxis(m_chart);
    m_axisX->setLabelsFont(pixelFont(12, true));
    m_axisX->setGridLineVisible(false);
    m_chart->addAxis(m_axisX, Qt::AlignBottom);

    m_chartView = new QChartView(m_chart, m_looks);
    m_chartView->setRenderHint(QPainter::Antialiasing);
    m_chartView->setFrameShape(QFrame::NoFrame);
}

// Used for both writing and collecting the bitmaps, so the two agree on the name: group 17 gives
// temp/img17.bmp in the program folder.
QString Tfrm_Diagramm::exportPicture(const QString& programFolder, int groupId) {
    return QDir(programFolder).filePath(QStringLiteral("temp/img%1.bmp").arg(groupId));
}

// Runs on each exec too, which is how a reused form loads the next group. The delay lets the
// window appear before the query starts.
void Tfrm_Diagramm::showEvent(QShowEvent* event) {
    Tfrm_BaseForm::showEvent(event);
    // Unattended, nothing is waiting to be seen first.
    m_timer->start(bImageExport ? 0 : 100);
}

void Tfrm_Diagramm::procLoad() {
    m_timer->stop();
    int rounds = 1;
    try {
        // A failed read is shown and leaves rounds at 1, so the chart still gets a usable range.
        rounds = roundsOfGroup(m_dm, iGruppe_id);
    } catch (const SqlError& e) {
        Dialogs::error(this, e.text());
    }
    // With 0 rounds the axis would run from 0 to 0 and its tick interval would be 0.
    rounds = std::max(rounds, 1);
    // The range grows with the rounds because a point is a sum over them: 2 rounds give 12 to 24,
    // 3 rounds 18 to 36.
    m_data.minimum = 6 * rounds;
    m_data.maximum = 12 * rounds;
    loadData();
    setTitles(Titles::None);
    lbl_Gruppe->setText(sGruppe);
    cbx_3D->update();
    // From here on the names switch reloads by itself.
    m_loaded = true;
    if (bImageExport) {
        saveUnattendedPicture();
        // Ends the exec in procRichterGrafiken, after the bitmap has been written.
        done(Accepted);
    }
}

void Tfrm_Diagramm::loadData() {
    Query& query = m_dm.qry_Diagramm;
    // Assigning m_data replaces the whole struct, limits included. They are kept aside because the
    // names switch calls this method without procLoad, and a chart of 2 rounds would fall back to
    // 6 to 12.
    const double minimum = m_data.minimum, maximum = m_data.maximum;
    try {
        ChartMarks::showMarksOfGroup(query, iGruppe_id, cbx_Namen->isChecked());
        m_data = JudgesChartData::fromRows(query);
    } catch (const SqlError& e) {
        // An empty chart is shown rather than the marks of the group before.
        m_data = {};
        Dialogs::error(this, e.text());
    }
    m_data.minimum = minimum;
    m_data.maximum = maximum;
    m_options.verticalLabels = cbx_Namen->isChecked();
    showData();
}

void Tfrm_Diagramm::showData() {
    // Removed series are deleted by the chart, so no pointer to one may be kept between calls.
    m_chart->removeAllSeries();
    m_axisX->clear();
    // A category axis does not append a name it already holds. Labels must therefore be distinct,
    // or the points after a repeated one would stand over the wrong participant.
    m_axisX->append(m_data.participants);
    m_axisX->setLabelsAngle(m_options.verticalLabels ? -90 : 0);
    // The cast relies on buildChart adding a single vertical axis, a QValueAxis.
    auto* axisY = static_cast<QValueAxis*>(m_chart->axes(Qt::Vertical).constFirst());
    axisY->setRange(m_data.minimum, m_data.maximum);
    // Six steps whatever the rounds: whole points for one round, every second point for two.
    const double step = (m_data.maximum - m_data.minimum) / 6;
    axisY->setTickType(QValueAxis::TicksDynamic);
    axisY->setTickAnchor(m_data.minimum);
    axisY->setTickInterval(step);
    // Minor lines mark the whole points in between: 3 rounds give step 3 and 2 minor lines. At
    // step 1 there is a single one, on the half point.
    axisY->setMinorTickCount(step > 1 ? int(step) - 1 : 1);
    for (int i = 0; i < m_data.lines.size(); ++i) {
        const JudgesChartData::Line& line = m_data.lines[i];
        auto* series = new QLineSeries(m_chart);
        series->setName(line.judge);
        const QColor colour = JudgesChartStyle::lineColour(i);
        series->setPen(QPen(colour, 2));
        series->setLightMarker(squareMarker(colour));
        series->setMarkerSize(8);
        // Category k is centred on the value k, so the index serves as x. A NaN is left out
        // without breaking the line: with marks at 0 and 2 but none at 1, the line runs straight
        // from 0 to 2.
        for (int k = 0; k < line.values.size(); ++k)
            if (!std::isnan(line.values[k]))
                series->append(k, line.values[k]);
        // The series must belong to the chart before an axis can be attached to it; unattached, it
        // would not follow the axis ranges.
        m_chart->addSeries(series);
        series->attachAxis(m_axisX);
        series->attachAxis(axisY);
    }
    m_view3D->update();
}

// Sets the titles for both views, as plain text in m_options and as HTML in the flat chart.
// Printed gives "name am date in place", Unattended "name am date, subtitle", and None clears
// them. The second line is the group's name.
void Tfrm_Diagramm::setTitles(Titles titles) {
    QString title, subtitle;
    if (titles != Titles::None) {
        const Table& event = m_dm.tbl_Veranstaltung;
        // Without an open table and a current row a field reads as an empty value, so the title is
        // still built, with gaps.
        const auto field = [&event](const char* name) {
            return event.isOpen() && event.recNo() >= 0 ? event.value(QLatin1String(name)) : QVariant();
        };
        const QVariant date = field("Datum");
        const QString shownDate = date.typeId() == QMetaType::QDate
                                      ? date.toDate().toString(QStringLiteral("dd.MM.yyyy"))
                                      : date.toString();
        title = field("Bezeichnung").toString().trimmed() + QStringLiteral(" am ") + shownDate +
                (titles == Titles::Printed ? QStringLiteral(" in ") + field("Ort").toString().trimmed()
                                           : QStringLiteral(", ") + field("Untertitel").toString().trimmed());
        subtitle = sGruppe;
    }
    m_options.title = title;
    m_options.subtitle = subtitle;
    // The title is read as HTML, so both texts are escaped. They go into a single arg call, which
    // leaves a "%2" inside an event's name as it is.
    m_chart->setTitle(title.isEmpty()
                          ? QString()
                          : QStringLiteral("<div align=\"center\">%1<br><span style=\"font-size:15px; "
                                           "font-weight:normal\">%2</span></div>")
                                .arg(title.toHtmlEscaped(), subtitle.toHtmlEscaped()));
    // The chart lays its title out on the next pass of the event loop; the picture needs it now.
    QApplication::processEvents();
    m_view3D->update();
}

bool Tfrm_Diagramm::eventFilter(QObject* watched, QEvent* event) {
    // The event is passed on afterwards, so the box still handles its own resize.
    if (watched == m_chartBox && event->type() == QEvent::Resize)
        placeSwitches();
    return Tfrm_BaseForm::eventFilter(watched, event);
}

void Tfrm_Diagramm::placeSwitches() {
    // Outside a layout nothing else gives the switches their size, and the positions below depend
    // on it.
    for (QCheckBox* b : {cbx_3D, cbx_Namen}) b->adjustSize();
    const QSize area = m_chartBox->size();
    // In a box of 1000 x 600 a 3D switch of 50 x 20 goes to 925, 555, and the names switch to 775,
    // 555.
    cbx_3D->move(area.width() - 25 - cbx_3D->width(), area.height() - 25 - cbx_3D->height());
    cbx_Namen->move(cbx_3D->x() - 150, cbx_3D->y());
}

// Draws the look chosen by the 3D switch into the target, centred across and aligned to the top. A
// view of 1000 x 700 on an area of 3000 x 1400 becomes 2000 x 1400, placed 500 from the left.
void Tfrm_Diagramm::renderChart(QPainter& painter, const QRectF& target) {
    const QSizeF source = m_looks->size();
    // Proportional: the chart keeps its shape on the page, as large as the page allows.
    const QSizeF fitted = source.scaled(target.size(), Qt::KeepAspectRatio);
    const QRectF placed(target.left() + (target.width() - fitted.width()) / 2, target.top(), fitted.width(),
                        fitted.height());
    if (cbx_3D->isChecked()) {
        // The chart is laid out at its screen size and enlarged by the painter, so text and lines
        // keep their proportion to the whole. restore undoes the scaling for the caller.
        painter.save();
        painter.translate(placed.topLeft());
        painter.scale(fitted.width() / source.width(), fitted.height() / source.height());
        paintChart3D(painter, QRectF(QPointF(0, 0), source), m_data, m_options);
        painter.restore();
    } else {
        m_chartView->render(&painter, placed, m_chartView->viewport()->rect(), Qt::KeepAspectRatio);
    }
}

QImage Tfrm_Diagramm::picture() {
    QImage image(m_looks->size(), QImage::Format_RGB32);
    // A new QImage holds undefined pixels, so it is filled before drawing.
    image.fill(Qt::white);
    QPainter painter(&image);
    renderChart(painter, image.rect());
    return image;
}

void Tfrm_Diagramm::procSavePicture() {
    const QString file = Dialogs::saveFileName(this, QStringLiteral("Diagramm als Bild speichern"), QString(),
                                               QStringLiteral("Bitmap (*.bmp)"));
    if (file.isEmpty())
        return;
    // Titles come after the file dialog, so cancelling leaves the chart as it was. They are
    // cleared before the error message appears.
    setTitles(Titles::Printed);
    const bool saved = picture().save(file, "BMP");
    setTitles(Titles::None);
    if (!saved)
        Dialogs::error(this, QStringLiteral("Das Bild „%1“ kann nicht gespeichert werden.").arg(file));
}

void Tfrm_Diagramm::saveUnattendedPicture() {
    // The export uses the flat chart. Events are processed so that the view brought to the front
    // is laid out before it is drawn.
    cbx_3D->setChecked(false);
    QApplication::processEvents();
    setTitles(Titles::Unattended);
    const QString file = exportPicture(m_dm.programFolder(), iGruppe_id);
    // Creates the temp folder when missing and succeeds if it is already there.
    QDir().mkpath(QFileInfo(file).absolutePath());
    picture().save(file, "BMP");
}

bool Tfrm_Diagramm::previewShown() const {
    return m_area->currentWidget() == m_preview;
}

void Tfrm_Diagramm::hidePreview() {
    m_area->setCurrentWidget(m_chartBox);
    rb_Hochformat->hide();
    rb_Querformat->hide();
    cbx_3D->show();
}

// From the preview it prints what is shown there, in the orientation chosen, and returns to the
// chart even if the dialog is cancelled. From the chart it prints directly, in landscape.
void Tfrm_Diagramm::procPrint() {
    if (previewShown()) {
        if (Dialogs::print(this, *m_printer, 1))
            m_preview->print();
        hidePreview();
    } else {
        setTitles(Titles::Printed);
        m_printer->setPageOrientation(QPageLayout::Landscape);
        if (Dialogs::print(this, *m_printer, 1)) {
            // Destroying the painter at the end of this block finishes the print job.
            QPainter painter(m_printer.get());
            renderChart(painter,
                        QRectF(QPointF(0, 0),
                               m_printer->pageLayout().paintRectPixels(m_printer->resolution()).size()));
        }
    }
    // Serves both branches, as the preview had its titles set when it was opened.
    setTitles(Titles::None);
}

void Tfrm_Diagramm::procPrintPreview() {
    // The titles must be in place before updatePreview, which draws the page through renderChart.
    setTitles(Titles::Printed);
    rb_Querformat->setChecked(true);
    m_printer->setPageOrientation(QPageLayout::Landscape);
    m_area->setCurrentWidget(m_preview);
    // Called directly because an already checked button sends no toggled signal.
    m_preview->setLandscapeOrientation();
    m_preview->updatePreview();
    m_preview->fitInView();
    rb_Hochformat->show();
    rb_Querformat->show();
    cbx_3D->hide();
}

void Tfrm_Diagramm::procBack() {
    // Going back takes two steps from the preview: first to the chart, then out of the form.
    if (previewShown()) {
        hidePreview();
        setTitles(Titles::None);
        return;
    }
    close();
}

// Exports the groups of the table, one page per picture. The single form is run again for each
// row, loads itself when shown and closes itself once its bitmap is written. A PDF file that
// cannot be created leaves this function as the exception from funcPdfStart.
void procRichterGrafiken(Tdm& dm, QWidget* parent) {
    const QMessageBox::StandardButton answer =
        Dialogs::confirmation(parent, QStringLiteral("Grafiken mit (Ja) oder ohne (Nein) Namen?"),
                              QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    if (answer == QMessageBox::Cancel)
        return;
    const Table& groups = dm.tbl_Gruppe;
    if (!groups.isOpen() || groups.isEmpty()) {
        Dialogs::information(parent, QStringLiteral("Die Veranstaltung hat keine Gruppen."));
        return;
    }
    Tfrm_Diagramm frm(dm, parent);
    frm.cbx_Namen->setChecked(answer == QMessageBox::Yes);
    const QString pdf = QDir(dm.programFolder()).filePath(kPdfName);
    bool started = false;
    for (int row = 0; row < groups.recordCount(); ++row) {
        frm.iGruppe_id = groups.valueAt(row, QStringLiteral("id")).toInt();
        frm.sGruppe = groups.valueAt(row, QStringLiteral("Bezeichnung")).toString().trimmed();
        // Must be set before exec, as showEvent and procLoad test it.
        frm.bImageExport = true;
        frm.exec();
        const QString picture = Tfrm_Diagramm::exportPicture(dm.programFolder(), frm.iGruppe_id);
        // A group whose picture could not be read leaves no page; the document starts with the next.
        if (started)
            funcPdfAddPage(picture);
        else
            started = funcPdfStart(picture, pdf);
    }
    // Completes the file before it is announced and shown; without a started document it does
    // nothing.
    procPdfClose();
    if (!started) {
        Dialogs::error(parent, QStringLiteral("Die Grafiken der Gruppen konnten nicht erstellt werden."));
        return;
    }
    Dialogs::information(parent, QStringLiteral("Export-Datei \"%1\" wurde erstellt.").arg(kPdfName));
    DesktopShell::showInFileManager(pdf);
}
