#pragma once

#include <QColor>
#include <QList>
#include <QMessageBox>
#include <QString>
#include <QVariant>

class QPrinter;
class QWidget;

// Every message box, input box, file and colour dialog of the program goes through here, so that a
// test can answer them in order and read the exact texts they showed.
class Dialogs {
  public:
    enum class Kind {
        Information,
        Confirmation,
        Error,
        Message,
        Input,
        Choice,
        OpenFile,
        SaveFile,
        Folder,
        Colour,
        Print
    };

    // What a dialog showed; kept while scripted.
    struct Record {
        Kind kind;
        QString caption;
        QString text;
        // The button Enter chooses in a confirmation; NoButton where the box leaves it to Qt.
        QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
    };

    // A box with the button OK.
    static void information(QWidget* parent, const QString& text);
    static void error(QWidget* parent, const QString& text);
    // A plain box captioned with the program's name.
    static void message(QWidget* parent, const QString& text);
    // Returns the button chosen; closing the box counts as the last of No and Cancel offered.
    // `defaultButton` is the one Enter chooses.
    static QMessageBox::StandardButton confirmation(
        QWidget* parent, const QString& text,
        QMessageBox::StandardButtons buttons = QMessageBox::Yes | QMessageBox::No,
        QMessageBox::StandardButton defaultButton = QMessageBox::NoButton);
    // False when cancelled; otherwise `value` holds the text entered.
    static bool inputQuery(QWidget* parent, const QString& caption, const QString& prompt, QString& value);
    // One of `items`, chosen from a list; empty when cancelled.
    static QString choice(QWidget* parent, const QString& caption, const QString& prompt,
                          const QStringList& items);
    // Empty when cancelled.
    static QString openFileName(QWidget* parent, const QString& caption, const QString& folder,
                                const QString& filter);
    // Several files at once; empty when cancelled.
    static QStringList openFileNames(QWidget* parent, const QString& caption, const QString& folder,
                                     const QString& filter);
    static QString saveFileName(QWidget* parent, const QString& caption, const QString& folder,
                                const QString& filter, QString* selectedFilter = nullptr);
    // A folder to write into; empty when cancelled.
    static QString folderName(QWidget* parent, const QString& caption, const QString& folder);
    // Invalid when cancelled.
    static QColor colour(QWidget* parent, const QColor& initial);
    // The system's print dialog for pages 1 to pageCount; false when cancelled.
    static bool print(QWidget* parent, QPrinter& printer, int pageCount);
    // The system's page setup for the printer's paper, orientation and margins; false when
    // cancelled. Recorded as a print dialog.
    static bool pageSetup(QWidget* parent, QPrinter& printer);

    // --- the test double: no window is shown while scripted ---
    // Starts a script with empty answers and records; boxes with only OK need no answer.
    static void startScript();
    static void stopScript();
    static bool scripted();
    // The answer for the next dialog that asks: a StandardButton for a confirmation, a QString for
    // an input, choice, file or folder dialog (a null QString cancels), a QStringList for several
    // files, a QColor for the colour dialog, a bool for
    // the print and page setup dialogs (no answer cancels).
    static void setNextAnswer(const QVariant& answer);
    static int pendingAnswers();
    static const QList<Record>& records();
    // The texts shown, in order.
    static QStringList texts();
};
