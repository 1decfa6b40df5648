/*
 * Builds the widgets, layout and questions the mark windows have in common and the key handling of
 * the windows they are opened from. The building functions only create and style; what a button or
 * edit does is connected by the window that asked for it. Created objects get a parent, so Qt
 * deletes them with it. EntryKeys watches the whole application and narrows the events down to its
 * own window.
 */
#include "EntryParts.h"

#include "MarkEdit.h"

#include "data/MarkRange.h"
#include "data/u_dm.h"
#include "ui/Dialogs.h"
#include "ui/ElidedLabel.h"
#include "ui/IconCollection.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>
#include <QTabBar>
#include <QVBoxLayout>
#include <QWidget>
#include <cmath>

// At 96 ppi a 259 pixel panel stays 259, and a list 500 pixels high gives 6 / 259 × 500 = 11.58,
// so 12 rows. At 120 ppi the panel becomes 323.75, rounded to 324, and the same list gives 9.26,
// so 9 rows. The scaled panel height is a divisor and must not round to 0.
int judgeRowCount(int panelHeight, int listHeight, int pixelsPerInch) {
    const double panel = std::nearbyint(panelHeight * pixelsPerInch / 96.0);
    return qMax(1, int(std::nearbyint(6.0 / panel * listHeight)));
}

QLabel* entryLabel(QWidget* parent, const char* name, double scale, bool bold) {
    auto* label = new ElidedLabel(parent);
    label->setObjectName(QLatin1String(name));
    QFont font = label->font();
    font.setPointSizeF(font.pointSizeF() * scale);
    font.setBold(bold);
    label->setFont(font);
    return label;
}

QLabel* entryTitle(QWidget* parent, const char* name, double scale, bool bold, int verticalMargin) {
    QLabel* title = entryLabel(parent, name, scale, bold);
    // A label does not fill its background by itself; without this the highlight role would not be
    // painted.
    title->setAutoFillBackground(true);
    title->setBackgroundRole(QPalette::Highlight);
    title->setForegroundRole(QPalette::HighlightedText);
    title->setContentsMargins(8, verticalMargin, 8, verticalMargin);
    return title;
}

// The window must not have a layout yet, as the root layout installs itself on it. The titles sit
// in the root, which has no margins, so their colour reaches both edges; only the body below is
// inset.
void layOutMarkWindow(QWidget* window, const QList<QLabel*>& titles, QLabel* dancer, QLabel* number,
                      MarkEdit* mark, QLayout* buttons) {
    auto* markRow = new QHBoxLayout;
    markRow->addWidget(number, 1);
    markRow->addWidget(mark);
    auto* body = new QVBoxLayout;
    body->setContentsMargins(12, 12, 12, 12);
    body->setSpacing(12);
    body->addWidget(dancer);
    body->addLayout(markRow);
    body->addStretch(1);
    body->addLayout(buttons);
    auto* root = new QVBoxLayout(window);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    for (QLabel* title : titles) root->addWidget(title);
    root->addLayout(body, 1);
}

QPushButton* entryButton(QWidget* parent, const char* name, const QString& caption, const char* icon,
                         const QString& hint) {
    auto* button = new QPushButton(IconCollection::icon(QLatin1String(icon)), caption, parent);
    button->setObjectName(QLatin1String(name));
    button->setToolTip(hint);
    button->setIconSize(QSize(24, 24));
    button->setMinimumHeight(40);
    // In a dialog a push button is auto-default unless told otherwise and could then take Enter
    // away from OK.
    button->setAutoDefault(false);
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

// A mark inside the range passes without a question. Any answer but Yes counts as a refusal.
bool markConfirmed(QWidget* parent, const MarkRange& range, double mark) {
    if (range.contains(mark))
        return true;
    return Dialogs::confirmation(
               parent,
               QStringLiteral("Die Wertung %1 liegt außerhalb des Wertungsbereichs %2 bis %3. "
                              "Trotzdem speichern?")
                   .arg(markText(mark), markText(range.min), markText(range.max)),
               QMessageBox::Yes | QMessageBox::No, QMessageBox::No) == QMessageBox::Yes;
}

void addTabKeys(QWidget* window, const std::function<QTabBar*()>& tabs, const QList<QKeySequence>& next,
                const QList<QKeySequence>& previous) {
    // The function is copied into the shortcuts' handlers, because they run long after this call
    // has returned.
    const auto step = [tabs](int by) {
        QTabBar* row = tabs();
        // Adding the count keeps the dividend from going negative: in a row of three, one step
        // back from tab 0 is (0 - 1 + 3) % 3 = 2. An empty row is skipped, as it would divide by
        // zero.
        if (row->count() > 0)
            row->setCurrentIndex((row->currentIndex() + by + row->count()) % row->count());
    };
    for (const QKeySequence& key : next)
        QObject::connect(new QShortcut(key, window), &QShortcut::activated, window, [step] { step(1); });
    for (const QKeySequence& key : previous)
        QObject::connect(new QShortcut(key, window), &QShortcut::activated, window, [step] { step(-1); });
}

EntryKeys::EntryKeys(QWidget* window, std::function<void()> enterMarks)
    : QObject(window), m_window(window), m_enterMarks(std::move(enterMarks)) {
    // Installed on the application, since a filter on the window alone would not see keys sent to
    // its child controls. As a child of the window this object goes with it, and Qt then drops the
    // filter.
    qApp->installEventFilter(this);
}

bool EntryKeys::eventFilter(QObject* watched, QEvent* event) {
    // Keys for other windows pass untouched, including a dialog opened on top of this one, because
    // its controls report the dialog as their window. The widget check must come before the cast.
    if (event->type() != QEvent::KeyPress || !watched->isWidgetType() ||
        static_cast<QWidget*>(watched)->window() != m_window)
        return false;
    const QString text = static_cast<QKeyEvent*>(event)->text();
    if (text == QLatin1String("*")) {
        m_enterMarks();
        return true;
    }
    if (text == QLatin1String(",") || (text.size() == 1 && text.at(0).isDigit())) {
        QApplication::beep();
        return true;
    }
    return false;
}

MarkEdit* entryMarkEdit(QWidget* parent) {
    auto* edit = new MarkEdit(parent);
    edit->setObjectName(QStringLiteral("e_Wertung"));
    QFont font = edit->font();
    font.setPointSizeF(font.pointSizeF() * 2.5);
    font.setBold(true);
    edit->setFont(font);
    edit->setFixedWidth(160);
    return edit;
}

QPushButton* entryOkButton(QWidget* parent) {
    QPushButton* button = entryButton(parent, "BitBtn1", QStringLiteral("OK"), "OK",
                                      QStringLiteral("Speichern und weiter (Eingabe)"));
    // Undoes two settings of entryButton for this one button: it answers Enter and can hold the
    // focus, which a window needs when its mark edit is disabled.
    button->setDefault(true);
    button->setFocusPolicy(Qt::StrongFocus);
    return button;
}
