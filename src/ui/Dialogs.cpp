/*
 * Shows the real dialog or, while a script is active, records what it would have shown and returns
 * a prepared answer without opening a window. Calls that ask something take the front answer from
 * one queue shared by all kinds, so a test must queue answers in the order the dialogs come. A
 * missing answer counts as the dialog being closed or cancelled. Start the script first, then
 * queue the answers, and read the records before stopping, as starting and stopping both clear the
 * state.
 */
#include "Dialogs.h"

#include <QApplication>
#include <QColorDialog>
#include <QFileDialog>
#include <QInputDialog>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinter>

namespace {

// Answers are used up from the front, while records only grow until the script is started or
// stopped again.
struct Script {
    bool active = false;
    QList<QVariant> answers;
    QList<Dialogs::Record> records;
};

// A local static is built on first use, so the one shared script exists whichever call comes
// first.
Script& script() {
    static Script s;
    return s;
}

// The next scripted answer, or an invalid value when the script has none left.
QVariant takeAnswer(Dialogs::Kind kind, const QString& caption, const QString& text) {
    // Recorded before the queue is looked at, so a dialog with no answer left still shows up in
    // records().
    script().records.append({kind, caption, text});
    return script().answers.isEmpty() ? QVariant() : script().answers.takeFirst();
}

QMessageBox::StandardButton showBox(QWidget* parent, QMessageBox::Icon icon, const QString& caption,
                                    const QString& text, QMessageBox::StandardButtons buttons,
                                    QMessageBox::StandardButton defaultButton = QMessageBox::NoButton) {
    QMessageBox box(icon, caption, text, buttons, parent);
    if (defaultButton != QMessageBox::NoButton)
        box.setDefaultButton(defaultButton);
    return QMessageBox::StandardButton(box.exec());
}

// Stands for closing the box: Yes, No and Cancel give Cancel, Yes and No give No, and a set with
// neither gives Ok.
QMessageBox::StandardButton escapeButton(QMessageBox::StandardButtons buttons) {
    if (buttons & QMessageBox::Cancel)
        return QMessageBox::Cancel;
    if (buttons & QMessageBox::No)
        return QMessageBox::No;
    return QMessageBox::Ok;
}

void okBox(QWidget* parent, Dialogs::Kind kind, QMessageBox::Icon icon, const QString& caption,
           const QString& text) {
    // Nothing is taken from the queue, so an error box in between does not shift the answers meant
    // for later questions.
    if (script().active) {
        script().records.append({kind, caption, text});
        return;
    }
    showBox(parent, icon, caption, text, QMessageBox::Ok);
}

}  // namespace

void Dialogs::information(QWidget* parent, const QString& text) {
    okBox(parent, Kind::Information, QMessageBox::Information, QStringLiteral("Information"), text);
}

void Dialogs::error(QWidget* parent, const QString& text) {
    okBox(parent, Kind::Error, QMessageBox::Critical, QStringLiteral("Fehler"), text);
}

void Dialogs::message(QWidget* parent, const QString& text) {
    okBox(parent, Kind::Message, QMessageBox::NoIcon, QApplication::applicationName(), text);
}

QMessageBox::StandardButton Dialogs::confirmation(QWidget* parent, const QString& text,
                                                  QMessageBox::StandardButtons buttons,
                                                  QMessageBox::StandardButton defaultButton) {
    const QString caption = QStringLiteral("Bestätigen");
    if (!script().active) {
        const auto chosen = showBox(parent, QMessageBox::Question, caption, text, buttons, defaultButton);
        return chosen == QMessageBox::NoButton ? escapeButton(buttons) : chosen;
    }
    const QVariant answer = takeAnswer(Kind::Confirmation, caption, text);
    // takeAnswer() has just appended this dialog's record, so last() is the right one; this line
    // must stay after that call.
    script().records.last().defaultButton = defaultButton;
    return answer.isValid() ? QMessageBox::StandardButton(answer.toInt()) : escapeButton(buttons);
}

bool Dialogs::inputQuery(QWidget* parent, const QString& caption, const QString& prompt, QString& value) {
    if (script().active) {
        const QVariant answer = takeAnswer(Kind::Input, caption, prompt);
        // A null QString cancels and leaves value untouched, but an empty one that is not null
        // counts as text entered and empties value.
        if (!answer.isValid() || answer.toString().isNull())
            return false;
        value = answer.toString();
        return true;
    }
    bool ok = false;
    const QString entered = QInputDialog::getText(parent, caption, prompt, QLineEdit::Normal, value, &ok);
    if (ok)
        value = entered;
    return ok;
}

QString Dialogs::choice(QWidget* parent, const QString& caption, const QString& prompt,
                        const QStringList& items) {
    if (script().active) {
        const QString answer = takeAnswer(Kind::Choice, caption, prompt).toString();
        // An answer that is not among the items counts as cancelled, since the real list is not
        // editable and could not return it either.
        return items.contains(answer) ? answer : QString();
    }
    bool ok = false;
    const QString chosen = QInputDialog::getItem(parent, caption, prompt, items, 0, false, &ok);
    return ok ? chosen : QString();
}

QString Dialogs::openFileName(QWidget* parent, const QString& caption, const QString& folder,
                              const QString& filter) {
    // The record keeps the filter as its text; the folder is not recorded.
    if (script().active)
        return takeAnswer(Kind::OpenFile, caption, filter).toString();
    return QFileDialog::getOpenFileName(parent, caption, folder, filter);
}

QStringList Dialogs::openFileNames(QWidget* parent, const QString& caption, const QString& folder,
                                   const QString& filter) {
    if (script().active)
        return takeAnswer(Kind::OpenFile, caption, filter).toStringList();
    return QFileDialog::getOpenFileNames(parent, caption, folder, filter);
}

QString Dialogs::saveFileName(QWidget* parent, const QString& caption, const QString& folder,
                              const QString& filter, QString* selectedFilter) {
    // Only the real dialog writes selectedFilter; while scripted it keeps what the caller put in.
    if (script().active)
        return takeAnswer(Kind::SaveFile, caption, filter).toString();
    return QFileDialog::getSaveFileName(parent, caption, folder, filter, selectedFilter);
}

QString Dialogs::folderName(QWidget* parent, const QString& caption, const QString& folder) {
    if (script().active)
        return takeAnswer(Kind::Folder, caption, QString()).toString();
    return QFileDialog::getExistingDirectory(parent, caption, folder);
}

QColor Dialogs::colour(QWidget* parent, const QColor& initial) {
    // The record's text is the offered colour as "#rrggbb". Without an answer value<QColor>()
    // yields an invalid colour, the same as a cancel.
    if (script().active)
        return takeAnswer(Kind::Colour, QString(), initial.name()).value<QColor>();
    return QColorDialog::getColor(initial, parent);
}

bool Dialogs::print(QWidget* parent, QPrinter& printer, int pageCount) {
    if (script().active)
        return takeAnswer(Kind::Print, QString(), QString()).toBool();
    QPrintDialog dialog(&printer, parent);
    // Bounds the page range that can be entered: a pageCount of 5 allows 1 to 5.
    dialog.setMinMax(1, pageCount);
    dialog.setOption(QAbstractPrintDialog::PrintPageRange);
    // Its own size hint leaves the printer's options cramped.
    dialog.resize(dialog.sizeHint().expandedTo(QSize(720, 520)));
    return dialog.exec() == QDialog::Accepted;
}

bool Dialogs::pageSetup(QWidget* parent, QPrinter& printer) {
    if (script().active)
        return takeAnswer(Kind::Print, QString(), QString()).toBool();
    QPageSetupDialog dialog(&printer, parent);
    return dialog.exec() == QDialog::Accepted;
}

void Dialogs::startScript() {
    // Replaces the whole script, dropping answers and records left from an earlier one.
    script() = Script{true, {}, {}};
}

void Dialogs::stopScript() {
    script() = Script{};
}

bool Dialogs::scripted() {
    return script().active;
}

void Dialogs::setNextAnswer(const QVariant& answer) {
    // Several calls in a row answer several dialogs in that order. Answers queued before
    // startScript() are lost.
    script().answers.append(answer);
}

int Dialogs::pendingAnswers() {
    // A count above zero at the end of a test means that fewer dialogs asked than answers were
    // prepared.
    return int(script().answers.size());
}

// Refers to the live list, which grows with each dialog and is emptied by startScript() and
// stopScript(); copy it to keep it.
const QList<Dialogs::Record>& Dialogs::records() {
    return script().records;
}

QStringList Dialogs::texts() {
    QStringList result;
    for (const Record& r : script().records) result << r.text;
    return result;
}
