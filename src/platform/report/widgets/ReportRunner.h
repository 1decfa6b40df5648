#pragma once

#include "platform/report/ReportEngine.h"

#include <functional>

class QWidget;

// The one report component of the main window: the engine plus its preview, the export dialog
// and the error box for a template that fails while building. Print actions run on it one after
// the other.
class ReportRunner : public ReportEngine {
  public:
    ReportRunner(Database& database, const QString& programFolder, QWidget* owner);

    // Shows the prepared pages in the modal preview window.
    void showPreview();
    // What the preview's "Bearbeiten" opens the shown template with: the report designer.
    void setTemplateEditor(std::function<void(const QString& file)> editor) {
        m_templateEditor = std::move(editor);
    }
    // Asks for the file first when the options say so; opens the file afterwards when asked.
    void exportPdf() override;

  protected:
    double ppi() const override;
    void buildFailed(const QString& text) override;

  private:
    QWidget* m_owner;
    std::function<void(const QString&)> m_templateEditor;
};
