/*
 * Shows a window with the judges' figures as table and chart, and prepares the same analysis for
 * print. The scope box drives it: a change reads the figures into m_analysis, and the table, the
 * chart, the printed picture and the stored report data are all made from that one object, so
 * screen and print agree. deviationChart() builds the chart for both the view and the picture. An
 * SqlError or ReportError caught while loading or printing ends in a dialog here and goes no
 * further.
 */
#include "JudgeAnalysisWindow.h"

#include "data/u_dm.h"
#include "platform/report/ReportError.h"
#include "platform/report/widgets/ReportRunner.h"
#include "platform/sql/SqlError.h"
#include "ui/Dialogs.h"
#include "ui/ImageButton.h"
#include "ui/WaitCursor.h"

#include <QBarCategoryAxis>
#include <QBoxPlotSeries>
#include <QBoxSet>
#include <QBuffer>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QDir>
#include <QGraphicsScene>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QPainter>
#include <QSplitter>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <QValueAxis>
#include <algorithm>
#include <cmath>

namespace {

// JudgeAnalysis::rowTexts() fills the cells by position, so its order has to match these headings.
// The fixed indices 1 and 2, used below for stretching and left alignment, depend on this order
// too.
const QStringList kColumns = {QStringLiteral("Nr."),
                              QStringLiteral("Preisrichter"),
                              QStringLiteral("Verein"),
                              QStringLiteral("Wertungen"),
                              QStringLiteral("Mittel"),
                              QStringLiteral("Abweichung"),
                              QStringLiteral("Gestrichen"),
                              QStringLiteral("Rangübereinstimmung"),
                              QStringLiteral("Eigener Verein"),
                              QStringLiteral("Andere Vereine")};

// Short, so that seven judges fit beneath their boxes.
QString judgeLabel(const JudgeFigures& judge) {
    return judge.number > 0 ? QStringLiteral("%1 %2").arg(judge.number).arg(judge.surname) : judge.surname;
}

// Leaving out Qt::ItemIsEditable makes the cell read-only, though it can still be selected. The
// item has no owner until the caller passes it to the table.
QTableWidgetItem* cell(const QString& text, Qt::Alignment alignment) {
    auto* item = new QTableWidgetItem(text);
    item->setTextAlignment(alignment | Qt::AlignVCenter);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    return item;
}

}  // namespace

JudgeAnalysisWindow::JudgeAnalysisWindow(Tdm& dm, ReportRunner& runner, int eventId, int groupId,
                                         QWidget* parent)
    : Tfrm_BaseForm(parent), m_dm(dm), m_runner(runner), m_eventId(eventId) {
    setObjectName(QStringLiteral("frm_Richteranalyse"));
    FormCreate();
    setWindowTitle(QStringLiteral("Richteranalyse"));
    resize(1100, 760);

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(6, 6, 6, 6);
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("Umfang:"), this));
    cbx_Umfang = new QComboBox(this);
    cbx_Umfang->setObjectName(QStringLiteral("cbx_Umfang"));
    // The value 0 means the whole event; groupId() hands it back and procLoad() chooses by it. The
    // entry is added before the query, so the box has a valid choice even when reading the groups
    // fails.
    cbx_Umfang->addItem(QStringLiteral("Alle Gruppen der Veranstaltung"), 0);
    try {
        for (const JudgeAnalysis::Group& g : JudgeAnalysis::groupsOf(dm.Db, eventId))
            cbx_Umfang->addItem(g.name, g.id);
    } catch (const SqlError& e) {
        Dialogs::error(this, e.text());
    }
    // findData() gives -1 for a group that is not in the list; max() turns that into index 0, the
    // whole event.
    cbx_Umfang->setCurrentIndex(std::max(0, cbx_Umfang->findData(groupId)));
    top->addWidget(cbx_Umfang, 1);
    QToolButton* print = imageButton(this, "sbtn_Print", "print", QStringLiteral("Richteranalyse drucken"));
    QToolButton* close = imageButton(this, "sbtn_Close", "Close", QStringLiteral("Zurück"));
    top->addWidget(print);
    top->addWidget(close);
    root->addLayout(top);

    lbl_Umfang = new QLabel(this);
    lbl_Umfang->setObjectName(QStringLiteral("lbl_Umfang"));
    root->addWidget(lbl_Umfang);

    auto* split = new QSplitter(Qt::Vertical, this);
    tbl_Richter = new QTableWidget(0, int(kColumns.size()), split);
    tbl_Richter->setObjectName(QStringLiteral("tbl_Richter"));
    tbl_Richter->setHorizontalHeaderLabels(kColumns);
    tbl_Richter->verticalHeader()->hide();
    tbl_Richter->setSelectionBehavior(QAbstractItemView::SelectRows);
    // This call sets the mode of all columns, and the next one exempts column 1, which takes the
    // width left over. In the reverse order the exception would be lost.
    tbl_Richter->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    tbl_Richter->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    m_chartView = new QChartView(split);
    m_chartView->setObjectName(QStringLiteral("chv_Abweichungen"));
    m_chartView->setRenderHint(QPainter::Antialiasing);
    m_chartView->setMinimumHeight(260);
    split->setStretchFactor(1, 1);
    root->addWidget(split, 1);

    auto* note = new QLabel(JudgeAnalysis::explanation(), this);
    note->setWordWrap(true);
    QFont small = note->font();
    small.setPointSizeF(small.pointSizeF() * 0.9);
    note->setFont(small);
    root->addWidget(note);

    // Connected only after the box is filled and the group chosen, so that those steps start no
    // load of their own; the call at the end does the first one.
    connect(cbx_Umfang, &QComboBox::currentIndexChanged, this, &JudgeAnalysisWindow::procLoad);
    connect(print, &QToolButton::clicked, this, &JudgeAnalysisWindow::procPrint);
    connect(close, &QToolButton::clicked, this, &QDialog::reject);
    procLoad();
}

int JudgeAnalysisWindow::groupId() const {
    return cbx_Umfang->currentData().toInt();
}

QString JudgeAnalysisWindow::scopeText() const {
    return groupId() == 0 ? QStringLiteral("Alle Gruppen der Veranstaltung")
                          : QStringLiteral("Gruppe: ") + cbx_Umfang->currentText();
}

QChart* JudgeAnalysisWindow::chart() const {
    return m_chartView->chart();
}

void JudgeAnalysisWindow::procLoad() {
    try {
        // Lives only inside the try block, so it is destroyed before a handler opens its dialog.
        WaitCursor wait;
        m_analysis = groupId() == 0 ? JudgeAnalysis::forEvent(m_dm.Db, m_eventId)
                                    : JudgeAnalysis::forGroup(m_dm.Db, groupId());
    } catch (const SqlError& e) {
        // Without this the figures of the former scope would stay on screen under the newly chosen
        // one.
        m_analysis = {};
        Dialogs::error(this, e.text());
    }
    showFigures();
}

void JudgeAnalysisWindow::showFigures() {
    lbl_Umfang->setText(JudgeAnalysis::basisText(m_analysis));
    // Drops rows left over from a larger scope; in the rows that stay, setItem() deletes the old
    // item as it puts in the new one.
    tbl_Richter->setRowCount(int(m_analysis.judges.size()));
    const Qt::Alignment right = Qt::AlignRight;
    for (int row = 0; row < int(m_analysis.judges.size()); ++row) {
        const JudgeFigures& j = m_analysis.judges[size_t(row)];
        const QStringList texts = JudgeAnalysis::rowTexts(j);
        for (int column = 0; column < texts.size(); ++column)
            tbl_Richter->setItem(row, column,
                                 cell(texts[column], column == 1 || column == 2 ? Qt::AlignLeft : right));
    }
    // setChart() takes ownership of the new chart and releases the former one to the caller, so it
    // has to be fetched first and deleted afterwards.
    QChart* old = m_chartView->chart();
    m_chartView->setChart(deviationChart(m_analysis));
    delete old;
}

QChart* JudgeAnalysisWindow::deviationChart(const JudgeAnalysis& analysis) {
    auto* chart = new QChart;
    chart->setTitle(QStringLiteral("Abweichung vom Mittel der übrigen Preisrichter"));
    chart->legend()->hide();
    chart->setLocale(QLocale(QLocale::German));
    chart->setLocalizeNumbers(true);
    auto* series = new QBoxPlotSeries(chart);
    QStringList labels;
    // These start values give the axis a height even when no judge has a box.
    double low = -0.5, high = 0.5;
    for (const JudgeFigures& j : analysis.judges) {
        const std::optional<DeviationBox> box = j.box();
        // A judge without a box is left out of the series and the labels alike, because boxes and
        // categories are matched by position.
        if (!box)
            continue;
        series->append(new QBoxSet(box->minimum, box->lowerQuartile, box->median, box->upperQuartile,
                                   box->maximum, judgeLabel(j)));
        labels << judgeLabel(j);
        low = std::min(low, box->minimum);
        high = std::max(high, box->maximum);
    }
    series->setBrush(QColor(0xe4, 0xee, 0xe6));
    series->setPen(QPen(QColor(0x1e, 0x5a, 0x32), 1.5));
    chart->addSeries(series);
    auto* axisX = new QBarCategoryAxis(chart);
    axisX->append(labels);
    auto* axisY = new QValueAxis(chart);
    // Whole half-points, so that the axis is the same from one judge to the next print.
    axisY->setRange(std::floor(low * 2) / 2, std::ceil(high * 2) / 2);
    // One tick per half-point, both ends included. With low -1.2 and high 0.7 the range is -1.5 to
    // 1.0, the difference in half-points is 2 - (-3) = 5, and 6 ticks result.
    axisY->setTickCount(int(std::lround((std::ceil(high * 2) - std::floor(low * 2)))) + 1);
    axisY->setLabelFormat(QStringLiteral("%.1f"));
    axisY->setTitleText(QStringLiteral("Punkte"));
    chart->addAxis(axisX, Qt::AlignBottom);
    chart->addAxis(axisY, Qt::AlignLeft);
    // Axes can be attached only once the chart holds both the series and the axes, hence the order
    // of these calls.
    series->attachAxis(axisX);
    series->attachAxis(axisY);
    return chart;
}

QImage JudgeAnalysisWindow::chartPicture(const JudgeAnalysis& analysis, const QSize& size) {
    // The scene owns the chart after addItem() and deletes it when the function returns.
    QGraphicsScene scene;
    QChart* chart = deviationChart(analysis);
    scene.addItem(chart);
    // No view lays the chart out here, so it needs its size set by hand. Rendering then scales
    // that area up, and text and lines grow with it: 900 x 250 becomes 1800 x 500 pixels.
    chart->resize(size);
    QImage picture(size * 2, QImage::Format_RGB32);
    picture.fill(Qt::white);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    scene.render(&painter, QRectF(picture.rect()), QRectF(QPointF(0, 0), QSizeF(size)));
    return picture;
}

// The picture and figures are stored before the report is prepared, and the template is loaded
// before its variables are set. Nothing is read anew: what is printed is the analysis last loaded.
bool JudgeAnalysisWindow::preparePrint() {
    try {
        WaitCursor wait;
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        chartPicture(m_analysis, QSize(900, 250)).save(&buffer, "PNG");
        m_analysis.storeForReport(m_dm.Db, scopeText(), png);
        m_runner.loadFromFile(
            QDir(m_dm.programFolder()).filePath(QStringLiteral("Report/Richteranalyse.fr3")));
        m_runner.setShowPrintDialog(true);
        m_runner.setVariable(QStringLiteral("Veranstaltung_id"), m_eventId);
        m_runner.setVariable(QStringLiteral("Gruppe_id"), groupId());
        const bool built = m_runner.prepareReport();
        m_runner.setOutlineVisible(false);
        return built;
    } catch (const ReportError& e) {
        Dialogs::error(this, e.text());
    } catch (const SqlError& e) {
        Dialogs::error(this, e.text());
    }
    return false;
}

void JudgeAnalysisWindow::procPrint() {
    if (preparePrint())
        m_runner.showPreview();
}
