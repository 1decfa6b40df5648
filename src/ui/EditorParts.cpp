/*
 * Builds the widgets the editor windows have in common and wires up what is the same in each:
 * shortcuts, hints, object names and the way back. What edit, save, cancel and the OK and
 * Abbrechen buttons do is left to the caller, who connects their signals. The widgets get a Qt
 * parent, which deletes them, so callers only borrow the pointers.
 */
#include "EditorParts.h"

#include "DataGrid.h"
#include "IconCollection.h"

#include <QAction>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>
#include <QToolButton>

QLabel* sectionBar(const QString& caption, QWidget* parent) {
    auto* bar = new QLabel(caption, parent);
    // A label leaves its background unpainted by default; the palette roles then take the colours
    // from the current theme.
    bar->setAutoFillBackground(true);
    bar->setBackgroundRole(QPalette::Highlight);
    bar->setForegroundRole(QPalette::HighlightedText);
    QFont font = bar->font();
    font.setBold(true);
    bar->setFont(font);
    bar->setContentsMargins(6, 3, 6, 3);
    return bar;
}

QToolButton* iconButton(QWidget* parent, const char* name, const char* icon, const QString& hint, int size) {
    auto* button = new QToolButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setAutoRaise(true);
    // A tool button takes the focus only by Tab by default. StrongFocus adds the click, so an
    // input being edited loses the focus and finishes before the click is handled.
    button->setFocusPolicy(Qt::StrongFocus);
    button->setIcon(IconCollection::icon(QLatin1String(icon)));
    button->setIconSize(QSize(size, size));
    button->setToolTip(hint);
    return button;
}

void listKeys(DataGrid* grid, std::function<void()> edit, QToolButton* add, QToolButton* remove) {
    const auto key = [grid](const QKeySequence& keys, std::function<void()> run) {
        auto* action = new QAction(grid);
        action->setShortcut(keys);
        // The key acts only while the grid itself has the focus, so Enter and Delete keep their
        // meaning in the window's other controls.
        action->setShortcutContext(Qt::WidgetShortcut);
        QObject::connect(action, &QAction::triggered, grid, run);
        grid->addAction(action);
    };
    // Return is the main key, Enter the one on the number pad.
    key(QKeySequence(Qt::Key_Return), edit);
    key(QKeySequence(Qt::Key_Enter), edit);
    // click() does nothing on a disabled button, so the keys obey the same state as the mouse.
    // Both buttons must live as long as the grid's actions.
    key(QKeySequence(Qt::Key_Insert), [add] { add->click(); });
    key(QKeySequence(Qt::Key_Delete), [remove] { remove->click(); });
}

QDialogButtonBox* okCancelButtons(QWidget* parent) {
    auto* buttons = new QDialogButtonBox(parent);
    QPushButton* ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("btn_OK"));
    ok->setDefault(true);
    buttons->addButton(QStringLiteral("Abbrechen"), QDialogButtonBox::RejectRole)
        ->setObjectName(QStringLiteral("btn_Abbrechen"));
    return buttons;
}

EditorBar editorBar(QDialog* dialog, const QString& editHint, const QString& saveHint,
                    const QString& cancelHint) {
    auto* frame = new QFrame(dialog);
    frame->setFrameShape(QFrame::StyledPanel);
    auto* layout = new QHBoxLayout(frame);
    // The frame's own width counts towards the right gap: with a width of 1 the margin is 4, and
    // the sum stays 5.
    layout->setContentsMargins(4, 2, 5 - frame->frameWidth(), 2);
    const EditorBar bar{frame, iconButton(frame, "sbtn_Edit", "edit1", editHint, 32),
                        iconButton(frame, "sbtn_Save", "Save", saveHint, 32),
                        iconButton(frame, "sbtn_Cancel", "Cancel", cancelHint, 32)};
    bar.edit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_E));
    bar.save->setShortcut(QKeySequence(Qt::Key_F11));
    bar.save->setToolTip(saveHint + QStringLiteral(" (F11 oder Strg+S)"));
    // Ctrl+S is the key most people try first; a button takes one shortcut only.
    auto* saveKeys = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_S), dialog);
    // The shortcut belongs to the dialog and fires even when saving is disabled, hence the check.
    // The button pointer is copied because bar is gone by then.
    QObject::connect(saveKeys, &QShortcut::activated, bar.save, [save = bar.save] {
        if (save->isEnabled())
            save->animateClick();
    });
    QToolButton* back =
        iconButton(frame, "sbtn_Back", "Close", QStringLiteral("Zurück zum Hauptfenster"), 32);
    // close() goes through the dialog's closeEvent(), so a dialog that refuses there stays open.
    QObject::connect(back, &QToolButton::clicked, dialog, &QDialog::close);
    for (QToolButton* b : {bar.edit, bar.save, bar.cancel}) layout->addWidget(b);
    layout->addStretch(1);
    layout->addWidget(back);
    return bar;
}
