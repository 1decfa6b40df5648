/*
 * Runs the operator's control window for the scoreboard, with a fold-out panel for the monitor,
 * the colours and the default text layout. Clicks look the scoreboard up through
 * Tfrm_TurnierDisplay::find(), so no pointer to it is kept between calls. The colours live in the
 * palettes of three swatch frames: showing the window fills them from kw.ini, the Set_ methods
 * hand them to an open scoreboard, and SaveSettings writes them back. A swatch must therefore hold
 * its colour before its Set_ method or SaveSettings runs.
 */
#include "u_TurnierDisplaySettings.h"

#include "data/u_dm.h"
#include "platform/desktop/IniFile.h"
#include "u_TurnierDisplay.h"
#include "ui/Dialogs.h"
#include "ui/Handbook.h"
#include "ui/IconCollection.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QScreen>
#include <QShowEvent>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>
#include <stdexcept>

namespace {

// Serves as the object name of the window and as the key find() searches for, so both places have
// to use this constant.
const QString kWindowName = QStringLiteral("frm_TurnierDisplaySettings");
const QString kColour = QStringLiteral("Color");
const int kMonitorEntryHeight = 50;

// Rounds by the current floating-point mode, by default to the nearest integer with ties going to
// the even one: 2.5 gives 2, 3.5 gives 4.
int roundHalfEven(double value) {
    return int(std::nearbyint(value));
}

}  // namespace

// Builds the widgets once, without reading kw.ini or listing monitors; showEvent does that. Panel1
// has to exist before colourRow is called, because the rows are created as its children.
Tfrm_TurnierDisplaySettings::Tfrm_TurnierDisplaySettings(Tdm& dm, QWidget* parent)
    : QWidget(parent, Qt::Window), m_dm(dm) {
    setObjectName(kWindowName);
    // Closing destroys the window, so callers should fetch it through find() rather than keep a
    // pointer.
    setAttribute(Qt::WA_DeleteOnClose);
    // Without a caption of its own a window manager would show the program's name.
    setWindowTitle(QStringLiteral("Anzeigetafel"));
    setWindowIcon(IconCollection::icon(QStringLiteral("Monitor")));
    Handbook::addKey(this);

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(8, 8, 8, 8);
    auto* top = new QGridLayout;
    top->setVerticalSpacing(6);
    top->setHorizontalSpacing(24);
    sbtn_DispStart =
        button(QStringLiteral("sbtn_DispStart"), QStringLiteral("Monitor"), QStringLiteral("Start"), 32);
    sbtn_DispGroup =
        button(QStringLiteral("sbtn_DispGroup"), QStringLiteral("group"), QStringLiteral("Gruppe"), 32);
    sbtn_Close =
        button(QStringLiteral("sbtn_Close"), QStringLiteral("Close"), QStringLiteral("Schließen"), 32);
    sbtn_Next = button(QStringLiteral("sbtn_Next"), QStringLiteral("Next"), QStringLiteral("Nächster"), 32);
    sbtn_Prior =
        button(QStringLiteral("sbtn_Prior"), QStringLiteral("Previous"), QStringLiteral("Vorheriger"), 32);
    sbtn_SettingsShow = button(QStringLiteral("sbtn_SettingsShow"), QStringLiteral("Down"), QString(), 16);
    sbtn_SettingsShow->setToolTip(QStringLiteral("Einstellungen"));
    top->addWidget(sbtn_DispStart, 0, 0);
    top->addWidget(sbtn_DispGroup, 1, 0);
    top->addWidget(sbtn_Close, 2, 0);
    top->addWidget(sbtn_Next, 0, 1);
    top->addWidget(sbtn_Prior, 1, 1);
    // The empty row 3 takes the spare height and pushes the button that opens the settings down to
    // the bottom corner.
    top->setRowStretch(3, 1);
    top->addWidget(sbtn_SettingsShow, 4, 1, Qt::AlignRight | Qt::AlignBottom);
    root->addLayout(top, 1);

    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFrameShape(QFrame::StyledPanel);
    auto* extended = new QGridLayout(Panel1);
    rg_Monitore = new QGroupBox(QStringLiteral(" Monitor wählen "), Panel1);
    rg_Monitore->setObjectName(QStringLiteral("rg_Monitore"));
    // Installs the layout on the group box; fillMonitors later reaches it through
    // rg_Monitore->layout() and would get null without this line.
    new QVBoxLayout(rg_Monitore);
    m_monitors = new QButtonGroup(this);
    sbtn_Monitor = button(QStringLiteral("sbtn_Monitor"), QStringLiteral("Monitor"),
                          QStringLiteral("Monitor wählen "), 16);
    sbtn_SettingsHide = button(QStringLiteral("sbtn_SettingsHide"), QStringLiteral("Up"), QString(), 16);
    sbtn_SettingsHide->setToolTip(QStringLiteral("Einstellungen schließen"));
    extended->addWidget(rg_Monitore, 0, 0, 1, 2);
    // button() creates its buttons as children of the window; adding them to this grid moves them
    // into Panel1, so they hide and show together with it.
    extended->addWidget(sbtn_Monitor, 0, 2, Qt::AlignLeft | Qt::AlignTop);
    extended->addWidget(sbtn_SettingsHide, 0, 3, Qt::AlignRight | Qt::AlignTop);
    pnl_ColFontStart = colourRow(extended, 1, QStringLiteral("ColFontStart"),
                                 QStringLiteral("Farbe Schrift Startbildschirm"));
    pnl_ColGruppe =
        colourRow(extended, 2, QStringLiteral("ColGruppe"), QStringLiteral("Farbe Gruppen-Bildschirm"));
    pnl_ColFontGruppe =
        colourRow(extended, 3, QStringLiteral("ColFontGruppe"), QStringLiteral("Farbe Schrift Gruppen"));
    sbtn_DefaultSettings = button(QStringLiteral("sbtn_DefaultSettings"), QStringLiteral("edit2"),
                                  QStringLiteral("Schriften Standard"), 16);
    sbtn_DefaultSettings->setToolTip(QStringLiteral("Schriftgrößen auf Standardgrößen zurücksetzen"));
    extended->setRowStretch(4, 1);
    extended->addWidget(sbtn_DefaultSettings, 5, 2, 1, 2, Qt::AlignRight);
    extended->setColumnStretch(1, 1);
    root->addWidget(Panel1);

    connect(sbtn_DispStart, &QToolButton::clicked, this, &Tfrm_TurnierDisplaySettings::startRequested);
    connect(sbtn_DispGroup, &QToolButton::clicked, this, &Tfrm_TurnierDisplaySettings::groupRequested);
    connect(sbtn_Close, &QToolButton::clicked, this, &Tfrm_TurnierDisplaySettings::procCloseDisplay);
    connect(sbtn_Next, &QToolButton::clicked, this, &Tfrm_TurnierDisplaySettings::procNext);
    connect(sbtn_Prior, &QToolButton::clicked, this, &Tfrm_TurnierDisplaySettings::procPrior);
    connect(sbtn_SettingsShow, &QToolButton::clicked, this, &Tfrm_TurnierDisplaySettings::procShowSettings);
    connect(sbtn_SettingsHide, &QToolButton::clicked, this, &Tfrm_TurnierDisplaySettings::procHideSettings);
    connect(sbtn_Monitor, &QToolButton::clicked, this, &Tfrm_TurnierDisplaySettings::procChooseMonitor);
    connect(sbtn_DefaultSettings, &QToolButton::clicked, this,
            &Tfrm_TurnierDisplaySettings::procDefaultSettings);

    // 430 is the width at 96 pixels per inch: at 120 it becomes 537.5, rounded to 538.
    setFixedWidth(roundHalfEven(pixelsPerInch() / 96.0 * 430));
    // Starts folded in and sets the first height. It has to come after Panel1 and
    // sbtn_SettingsShow are created, since it uses both.
    procHideSettings();
}

// Searches the application's top-level widgets by object name and then checks the type, so another
// window with the same name is passed over. Returns null when none is open.
Tfrm_TurnierDisplaySettings* Tfrm_TurnierDisplaySettings::find() {
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window->objectName() == kWindowName)
            if (auto* settings = qobject_cast<Tfrm_TurnierDisplaySettings*>(window))
                return settings;
    return nullptr;
}

// Height without the settings panel, 277 at 96 pixels per inch; at 144 it is 415.5, which rounds
// to 416.
int Tfrm_TurnierDisplaySettings::collapsedHeight(double pixelsPerInch) {
    return roundHalfEven(pixelsPerInch / 96.0 * 277);
}

// Designed height with the panel open, 516 at 96 pixels per inch and 645 at 120. fitHeight treats
// it as a minimum.
int Tfrm_TurnierDisplaySettings::extendedHeight(double pixelsPerInch) {
    return roundHalfEven(pixelsPerInch / 96.0 * 516);
}

// An empty caption leaves the button showing its icon alone, which is why those callers set a
// tooltip. With a caption, an icon size of 32 or more also brings the large minimum size and a
// font a quarter bigger; the 16-pixel buttons keep the normal font.
QToolButton* Tfrm_TurnierDisplaySettings::button(const QString& name, const QString& icon,
                                                 const QString& caption, int iconSize) {
    auto* button = new QToolButton(this);
    button->setObjectName(name);
    button->setAutoRaise(true);
    button->setIcon(IconCollection::icon(icon));
    button->setIconSize(QSize(iconSize, iconSize));
    button->setText(caption);
    if (!caption.isEmpty()) {
        button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        if (iconSize >= 32) {
            button->setMinimumSize(170, 52);
            QFont font = button->font();
            font.setPointSizeF(font.pointSizeF() * 1.25);
            button->setFont(font);
        }
    }
    return button;
}

// Adds one row to the grid and returns its swatch, which the caller keeps as the holder of that
// colour. The name yields both object names: "ColGruppe" gives pnl_ColGruppe and sbtn_ColGruppe.
QFrame* Tfrm_TurnierDisplaySettings::colourRow(QGridLayout* grid, int row, const QString& name,
                                               const QString& caption) {
    auto* label = new QLabel(caption, Panel1);
    auto* swatch = new QFrame(Panel1);
    swatch->setObjectName(QStringLiteral("pnl_") + name);
    swatch->setFrameShape(QFrame::Box);
    swatch->setFixedSize(48, 22);
    // A plain child widget does not paint its palette's window colour by itself; without this the
    // chosen colour would not be visible.
    swatch->setAutoFillBackground(true);
    auto* pick = new QToolButton(Panel1);
    pick->setObjectName(QStringLiteral("sbtn_") + name);
    pick->setText(QStringLiteral("..."));
    // The same handler for all three rows; the row says which swatch.
    connect(pick, &QToolButton::clicked, this, [this, swatch] { procPickColour(swatch); });
    grid->addWidget(label, row, 0, 1, 2);
    grid->addWidget(swatch, row, 2);
    grid->addWidget(pick, row, 3);
    return swatch;
}

// Falls back to 96 when there is no screen, which makes the scale factor 1.
double Tfrm_TurnierDisplaySettings::pixelsPerInch() const {
    return screen() ? screen()->logicalDotsPerInch() : 96.0;
}

// --- showing ---

void Tfrm_TurnierDisplaySettings::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Spontaneous events come from the window system, such as restoring a minimised window; they
    // must not rebuild the monitor list and lose the operator's selection.
    if (event->spontaneous())
        return;
    fillMonitors();
    const IniFile kw(m_dm.kwIniPath());
    // The defaults apply when kw.ini has no entry: 0 is black for both text colours, 255 is red
    // for the group background.
    setSwatchColour(pnl_ColFontStart, Tfrm_TurnierDisplay::colourFromSetting(
                                          kw.readInteger(kColour, QStringLiteral("ColFontStart"), 0)));
    setSwatchColour(pnl_ColGruppe, Tfrm_TurnierDisplay::colourFromSetting(
                                       kw.readInteger(kColour, QStringLiteral("ColGruppe"), 255)));
    setSwatchColour(pnl_ColFontGruppe, Tfrm_TurnierDisplay::colourFromSetting(
                                           kw.readInteger(kColour, QStringLiteral("ColFontGruppe"), 0)));
    // The swatches are filled first because these calls read them. With no scoreboard open they do
    // nothing.
    Set_ColFontStart();
    Set_ColGruppe();
    Set_ColFontGruppe();
}

// Clearing the name keeps find() from returning this window while its deletion is still pending,
// so it can be reopened at once.
void Tfrm_TurnierDisplaySettings::closeEvent(QCloseEvent* event) {
    QWidget::closeEvent(event);
    // Destroyed a moment later; the next opening makes a new one.
    if (event->isAccepted())
        setObjectName(QString());
}

void Tfrm_TurnierDisplaySettings::fillMonitors() {
    // buttons() returns a list of its own, so removing entries from the group does not disturb the
    // loop. Deleting an entry also takes it out of the box's layout.
    for (QAbstractButton* entry : m_monitors->buttons()) {
        m_monitors->removeButton(entry);
        delete entry;
    }
    const QList<QScreen*> monitors = QGuiApplication::screens();
    for (int i = 0; i < monitors.size(); ++i) {
        // Geometry is in device-independent units; multiplying by the ratio gives real pixels, so
        // 1280x720 at 1.5 is listed as 1920x1080.
        const QSize pixels = monitors[i]->geometry().size() * monitors[i]->devicePixelRatio();
        auto* entry = new QRadioButton(
            QStringLiteral("Monitor %1: %2x%3").arg(i + 1).arg(pixels.width()).arg(pixels.height()),
            rg_Monitore);
        // The id is the position in screens(), counted from 0, while the label counts from 1.
        // "Monitor 2" is therefore stored as DisplayIndex 1.
        m_monitors->addButton(entry, i);
        rg_Monitore->layout()->addWidget(entry);
    }
    rg_Monitore->setFixedHeight(kMonitorEntryHeight * int(monitors.size()));
    // The monitor this window is on, not the stored one.
    selectMonitor(int(monitors.indexOf(screen())));
    // Comes after the list has its fixed height, because fitHeight includes it through the panel's
    // size hint.
    fitHeight();
}

// Gives -1 when no entry is checked.
int Tfrm_TurnierDisplaySettings::selectedMonitor() const {
    return m_monitors->checkedId();
}

// An index without an entry, such as -1 for a screen not in the list, leaves the selection as it
// is.
void Tfrm_TurnierDisplaySettings::selectMonitor(int index) {
    if (QAbstractButton* entry = m_monitors->button(index))
        entry->setChecked(true);
}

void Tfrm_TurnierDisplaySettings::procShowSettings() {
    Panel1->show();
    sbtn_SettingsShow->hide();
    // The height is computed from whether Panel1 is hidden, so this has to follow the change of
    // visibility.
    fitHeight();
}

void Tfrm_TurnierDisplaySettings::procHideSettings() {
    Panel1->hide();
    sbtn_SettingsShow->show();
    fitHeight();
}

void Tfrm_TurnierDisplaySettings::fitHeight() {
    const double ppi = pixelsPerInch();
    // isHidden() reports an explicit hide, so it is also right in the constructor, where
    // isVisible() would be false for the panel in either state.
    if (Panel1->isHidden()) {
        setFixedHeight(collapsedHeight(ppi));
        return;
    }
    // With many monitors the list needs more room than the designed height gives.
    const int needed = collapsedHeight(ppi) + Panel1->sizeHint().height();
    // At 96 pixels per inch a panel hint of 200 needs 477, so 516 stays; a hint of 300 needs 577,
    // which wins.
    setFixedHeight(std::max(extendedHeight(ppi), needed));
}

// --- the scoreboard ---

void Tfrm_TurnierDisplaySettings::procNext() {
    // Without an open scoreboard the click has no effect.
    if (m_dm.bMonitorCreated)
        if (Tfrm_TurnierDisplay* display = Tfrm_TurnierDisplay::find())
            display->NextPart();
}

void Tfrm_TurnierDisplaySettings::procPrior() {
    if (m_dm.bMonitorCreated)
        if (Tfrm_TurnierDisplay* display = Tfrm_TurnierDisplay::find())
            display->PrevPart();
}

// Closes the scoreboard, not this window, and goes by the lookup alone without asking
// bMonitorCreated.
void Tfrm_TurnierDisplaySettings::procCloseDisplay() {
    if (Tfrm_TurnierDisplay* display = Tfrm_TurnierDisplay::find())
        display->close();
}

// Stores the choice even when no scoreboard is open, so it is there for the next one. A failed
// write is reported, but an open scoreboard still moves.
void Tfrm_TurnierDisplaySettings::procChooseMonitor() {
    const int index = selectedMonitor();
    if (index < 0) {
        Dialogs::message(this, QStringLiteral("Bitte wählen Sie einen Monitor aus."));
        return;
    }
    try {
        IniFile(m_dm.kwIniPath())
            .writeInteger(QStringLiteral("Monitor"), QStringLiteral("DisplayIndex"), index);
    } catch (const std::runtime_error& e) {
        Dialogs::error(this, QString::fromUtf8(e.what()));
    }
    Tfrm_TurnierDisplay* display = m_dm.bMonitorCreated ? Tfrm_TurnierDisplay::find() : nullptr;
    if (!display)
        return;
    display->placeOnMonitor(QGuiApplication::screens().value(index));
    // Runs after the move because the show step picks the background by the monitor's shape. It
    // also puts the start panel back in front.
    display->FormShow();
}

// The dialog opens with the colour last picked in whichever row, not with this swatch's colour. An
// invalid result means it was cancelled and leaves the swatch alone.
void Tfrm_TurnierDisplaySettings::procPickColour(QFrame* swatch) {
    const QColor chosen = Dialogs::colour(this, m_lastColour);
    if (chosen.isValid()) {
        m_lastColour = chosen;
        setSwatchColour(swatch, chosen);
        if (swatch == pnl_ColFontStart)
            Set_ColFontStart();
        else if (swatch == pnl_ColGruppe)
            Set_ColGruppe();
        else
            Set_ColFontGruppe();
    }
    // Also reached after a cancelled dialog, when it writes the swatches' unchanged colours.
    SaveSettings();
}

// Needs an open scoreboard because the texts being reset belong to it.
void Tfrm_TurnierDisplaySettings::procDefaultSettings() {
    Tfrm_TurnierDisplay* display = m_dm.bMonitorCreated ? Tfrm_TurnierDisplay::find() : nullptr;
    if (!display) {
        Dialogs::information(
            this, QStringLiteral("Einstellung kann nur bei angezeigtem Monitor-Fenster vorgenommen werden."));
        return;
    }
    display->procResetControls();
    // Lays the scoreboard out again after the reset; SaveSettings below writes the three colours,
    // not the text layout.
    display->FormResize();
    SaveSettings();
}

// --- colours ---

QColor Tfrm_TurnierDisplaySettings::swatchColour(const QFrame* swatch) {
    // Reads the same palette role that setSwatchColour writes; the two have to stay in step.
    return swatch->palette().color(QPalette::Window);
}

void Tfrm_TurnierDisplaySettings::setSwatchColour(QFrame* swatch, const QColor& colour) {
    QPalette p = swatch->palette();
    p.setColor(QPalette::Window, colour);
    swatch->setPalette(p);
}

void Tfrm_TurnierDisplaySettings::Set_ColFontStart() {
    if (!m_dm.bMonitorCreated)
        return;
    if (Tfrm_TurnierDisplay* display = Tfrm_TurnierDisplay::find())
        display->setStartTextColour(swatchColour(pnl_ColFontStart));
}

void Tfrm_TurnierDisplaySettings::Set_ColGruppe() {
    if (!m_dm.bMonitorCreated)
        return;
    if (Tfrm_TurnierDisplay* display = Tfrm_TurnierDisplay::find())
        display->setGroupBackground(swatchColour(pnl_ColGruppe));
}

void Tfrm_TurnierDisplaySettings::Set_ColFontGruppe() {
    if (!m_dm.bMonitorCreated)
        return;
    if (Tfrm_TurnierDisplay* display = Tfrm_TurnierDisplay::find()) {
        display->setGroupTextColour(swatchColour(pnl_ColFontGruppe));
        // Sends the group background along with the text colour, so pnl_ColGruppe must already be
        // filled when this method runs.
        display->setGroupBackground(swatchColour(pnl_ColGruppe));
    }
}

// Writes the three colours together, whichever one changed. colourSetting turns them into kw.ini's
// byte order, so pure red becomes 255 and pure blue 16711680. If one write throws, those after it
// are skipped and the error is shown.
void Tfrm_TurnierDisplaySettings::SaveSettings() {
    try {
        IniFile kw(m_dm.kwIniPath());
        kw.writeInteger(kColour, QStringLiteral("ColFontStart"),
                        Tfrm_TurnierDisplay::colourSetting(swatchColour(pnl_ColFontStart)));
        kw.writeInteger(kColour, QStringLiteral("ColGruppe"),
                        Tfrm_TurnierDisplay::colourSetting(swatchColour(pnl_ColGruppe)));
        kw.writeInteger(kColour, QStringLiteral("ColFontGruppe"),
                        Tfrm_TurnierDisplay::colourSetting(swatchColour(pnl_ColFontGruppe)));
    } catch (const std::runtime_error& e) {
        Dialogs::error(this, QString::fromUtf8(e.what()));
    }
}
