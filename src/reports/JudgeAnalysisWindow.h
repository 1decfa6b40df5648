#pragma once

#include "scoring/JudgeAnalysis.h"
#include "ui/u_BaseForm.h"

#include <QImage>

class QChart;
class QChartView;
class QComboBox;
class QLabel;
class QTableWidget;
class ReportRunner;
class Tdm;

// "Richteranalyse": how each judge marked in the event or in one of its groups, as a table of
// figures and a chart with a box of deviations per judge; printed through the report runner with
// the template "Richteranalyse".
class JudgeAnalysisWindow : public Tfrm_BaseForm {
    Q_OBJECT
  public:
    // The whole event for groupId 0, else that group; the scope can be changed in the window.
    JudgeAnalysisWindow(Tdm& dm, ReportRunner& runner, int eventId, int groupId = 0,
                        QWidget* parent = nullptr);

    QComboBox* cbx_Umfang = nullptr;
    QTableWidget* tbl_Richter = nullptr;

    // Reads the figures of the chosen scope and shows them.
    void procLoad();
    // Builds the printed analysis and shows it in the preview.
    void procPrint();
    // Builds it without showing it; false when it could not be built (the user was told why).
    bool preparePrint();

    const JudgeAnalysis& analysis() const { return m_analysis; }
    QChart* chart() const;
    // One box per judge with deviations: range, quartiles and median. Size in points; the picture
    // has twice as many pixels, for print.
    static QChart* deviationChart(const JudgeAnalysis& analysis);
    static QImage chartPicture(const JudgeAnalysis& analysis, const QSize& size);

  private:
    int groupId() const;
    QString scopeText() const;
    void showFigures();

    Tdm& m_dm;
    ReportRunner& m_runner;
    int m_eventId;
    JudgeAnalysis m_analysis;
    QLabel* lbl_Umfang = nullptr;
    QChartView* m_chartView = nullptr;
};
