#pragma once

#include <QColor>
#include <QString>

class QPrinter;
class QWidget;

// The questions and messages the report widgets put to the user. The widgets sit below the program's
// dialogs service, so they name what they need here and the program installs the answerer at start.
class ReportPrompts {
  public:
    virtual ~ReportPrompts() = default;

    virtual void information(QWidget* parent, const QString& text) = 0;
    virtual void error(QWidget* parent, const QString& text) = 0;
    // Empty when cancelled.
    virtual QString openFileName(QWidget* parent, const QString& caption, const QString& folder,
                                 const QString& filter) = 0;
    // Empty when cancelled; `selectedFilter`, where given, receives the filter chosen.
    virtual QString saveFileName(QWidget* parent, const QString& caption, const QString& folder,
                                 const QString& filter, QString* selectedFilter) = 0;
    // Invalid when cancelled.
    virtual QColor colour(QWidget* parent, const QColor& initial) = 0;
    // The print dialog for pages 1 to pageCount; false when cancelled.
    virtual bool print(QWidget* parent, QPrinter& printer, int pageCount) = 0;
    // Paper, orientation and margins of the printer; false when cancelled.
    virtual bool pageSetup(QWidget* parent, QPrinter& printer) = 0;

    // The prompts installed; a report widget that asks before any are installed is a fault.
    static ReportPrompts& current();
    static void install(ReportPrompts* prompts);
};
