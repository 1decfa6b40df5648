/*
 * Builds small widget parts for the admin windows: a highlighted caption bar, an icon button, the
 * keys of a list and a row with OK and cancel. The widget builders give the result to the passed
 * parent, which owns it from then on, so callers place and connect it; listKeys() instead adds
 * actions to a grid that already exists.
 */
#include "EditorParts.h"

#include "ui/DataGrid.h"
#include "ui/IconCollection.h"

#include <QAction>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QLabel>
#include <QToolButton>

QLabel* sectionBar(const QString& caption, QWidget* parent) {
    auto* bar = new QLabel(caption, parent);
    // A label leaves its background unpainted by default, so without this the highlight role would
    // not show.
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
    button->setFocusPolicy(Qt::StrongFocus);
    button->setIcon(IconCollection::icon(QLatin1String(icon)));
    button->setIconSize(QSize(size, size));
    button->setToolTip(hint);
    return button;
}

// Insert and Delete go through click(), which does nothing on a disabled button, so keys and
// buttons obey the same state. Both buttons must live as long as the grid.
void listKeys(DataGrid* grid, std::function<void()> edit, QToolButton* add, QToolButton* remove) {
    const auto key = [grid](const QKeySequence& keys, std::function<void()> run) {
        auto* action = new QAction(grid);
        action->setShortcut(keys);
        // The keys act only while the grid itself has the focus, so Delete or Return in a field
        // beside it keep their usual meaning.
        action->setShortcutContext(Qt::WidgetShortcut);
        QObject::connect(action, &QAction::triggered, grid, run);
        grid->addAction(action);
    };
    key(QKeySequence(Qt::Key_Return), edit);
    key(QKeySequence(Qt::Key_Enter), edit);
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
