#pragma once

#include "platform/report/widgets/ReportPrompts.h"

// The report widgets' prompts answered by the dialogs service, so that tests answer them as any
// other box.
class ReportDialogs : public ReportPrompts {
  public:
    void information(QWidget* parent, const QString& text) override;
    void error(QWidget* parent, const QString& text) override;
    QString openFileName(QWidget* parent, const QString& caption, const QString& folder,
                         const QString& filter) override;
    QString saveFileName(QWidget* parent, const QString& caption, const QString& folder,
                         const QString& filter, QString* selectedFilter) override;
    QColor colour(QWidget* parent, const QColor& initial) override;
    bool print(QWidget* parent, QPrinter& printer, int pageCount) override;
    bool pageSetup(QWidget* parent, QPrinter& printer) override;
};
