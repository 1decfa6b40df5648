#pragma once

#include "platform/report/ReportEngine.h"

class QWidget;

// The one report component of the main window: the engine plus its preview, the export dialog
// and the error box for a template that fails while building. Print actions run on it one after
// the other.
class ReportRunner : public ReportEngine {
  public:
    ReportRunner(Database& database, const QString& programFolder, QWidget* owner);

    // Shows the prepared pages in the modal preview window.
    void showPreview();
    // Asks for the file first when the options say so; opens the file afterwards when asked.
    void exportPdf() override;

  protected:
    double ppi() const override;
    void buildFailed(const QString& text) override;

  private:
    QWidget* m_owner;
};
