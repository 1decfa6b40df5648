#pragma once

#include "JudgesChart.h"
#include "ui/u_BaseForm.h"

#include <memory>

class QChart;
class QChartView;
class QBarCategoryAxis;
class QCheckBox;
class QLabel;
class QPrinter;
class QPrintPreviewWidget;
class QRadioButton;
class QStackedWidget;
class QTimer;
class QToolButton;
class Chart3DView;
class Tdm;

// "Wertungen": one line per judge over the participants of a group, with the marks added up over
// the rounds. Start numbers or names along the bottom, flat or with depth; printed, previewed in
// portrait or landscape, saved as a picture. In unattended mode it saves the flat picture of the
// group in "temp" and closes itself.
class Tfrm_Diagramm : public Tfrm_BaseForm {
    Q_OBJECT
  public:
    explicit Tfrm_Diagramm(Tdm& dm, QWidget* parent = nullptr);
    ~Tfrm_Diagramm() override;

    // Set by the caller before showing the window.
    int iGruppe_id = 0;
    QString sGruppe;
    bool bImageExport = false;

    QCheckBox* cbx_3D = nullptr;
    QCheckBox* cbx_Namen = nullptr;

    // The picture that unattended mode saves for a group.
    static QString exportPicture(const QString& programFolder, int groupId);

    // The first tick of the loading timer: axis range, data, header.
    void procLoad();
    void procPrint();
    void procPrintPreview();
    void procBack();
    // "als Bild speichern...": asks for the file, saves a bitmap with the titles.
    void procSavePicture();

    const JudgesChartData& chartData() const { return m_data; }
    QChart* chart() const { return m_chart; }
    bool previewShown() const;
    QPrinter& printer() { return *m_printer; }
    // The chart as it looks now, titles included, at its size on screen.
    QImage picture();

  protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    enum class Titles { None, Printed, Unattended };
    void buildChart();
    void loadData();
    void showData();
    void setTitles(Titles titles);
    void placeSwitches();
    void renderChart(QPainter& painter, const QRectF& target);
    void hidePreview();
    void saveUnattendedPicture();

    Tdm& m_dm;
    JudgesChartData m_data;
    Chart3DOptions m_options;
    QTimer* m_timer = nullptr;
    QLabel* lbl_Gruppe = nullptr;
    QRadioButton* rb_Hochformat = nullptr;
    QRadioButton* rb_Querformat = nullptr;
    QStackedWidget* m_area = nullptr;
    QWidget* m_chartBox = nullptr;
    QStackedWidget* m_looks = nullptr;
    QChart* m_chart = nullptr;
    QChartView* m_chartView = nullptr;
    QBarCategoryAxis* m_axisX = nullptr;
    Chart3DView* m_view3D = nullptr;
    std::unique_ptr<QPrinter> m_printer;
    QPrintPreviewWidget* m_preview = nullptr;
    bool m_loaded = false;
};

// Ctrl+Alt+G: the flat chart of every group of the open event, one page each in
// "PreisrichterGrafiken.pdf" beside the program, then shown in the file manager. A PDF file that
// cannot be created throws std::runtime_error.
void procRichterGrafiken(Tdm& dm, QWidget* parent);
