/*
 * Runs the scoreboard window with two panels, one for the event and one for the participants of a
 * group. Two cursors over the same start list drive the group panel, one on the current
 * participant and one usually a row ahead; procOpenGroup has to open them before stepping has an
 * effect. NextPart and PrevPart reread the data, move both cursors, refresh the notice about
 * withdrawn numbers and announce the step, while steps from other seats are applied without being
 * announced again. Text places are kept in coordinates of a fixed design size, loaded from and
 * saved to kw.ini, and scaled to the panel whenever a text is laid out.
 */
#include "u_TurnierDisplay.h"

#include "data/SeatLink.h"
#include "data/u_dm.h"
#include "platform/desktop/IniFile.h"
#include "platform/sql/SqlError.h"
#include "ui/Dialogs.h"
#include "ui/IconCollection.h"
#include "ui/PictureBox.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDate>
#include <QDir>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QToolButton>
#include <QWindow>
#include <algorithm>
#include <climits>
#include <cmath>
#include <stdexcept>

namespace {

// The object name doubles as the sign that the window is in use: find looks for it, closeEvent
// clears it, and the destructor checks it before touching the shared flag.
const QString kWindowName = QStringLiteral("frm_TurnierDisplay");
// The size the stored layout is made for; larger or smaller panels scale it.
const QSize kDesignSize(1024, 768);
// Shared by procLoadControls and procAskFontSize, so a size that can be entered is also accepted
// when it is read back.
const int kMaxFontSize = 400;
// Pixels of the design size that the texts keep from a panel's top edge.
const int kTopMargin = 12;

// Decides which setting colours a text. Start and Group follow their own colour from kw.ini, while
// Notice keeps the red on white given in buildTexts.
enum class Colour { Start, Group, Notice };

struct TextSpec {
    // Serves as the label's object name, as its key in m_texts and m_layout, and as its section in
    // kw.ini. Renaming a text therefore loses the place users have stored for it.
    const char* name;
    bool startPanel;
    // Left and top are pixels of the design size and fontSize is in points. They apply wherever
    // kw.ini has no value of its own.
    int left;
    int top;
    int fontSize;
    Colour colour;
    bool semiBold;
    // Drawn across the whole panel, centred in it.
    bool panelWide;
};

// Drives the building, colouring, placing, loading and saving of the texts. A name used in
// updateTexts or passed to text() must have its row here, because text() returns null for an
// unknown name and most callers use the label at once.
const TextSpec kTexts[] = {
    {"dbt_StartTitel", true, 312, 152, 36, Colour::Start, false, true},
    {"dbt_StartUntertitel", true, 344, 268, 22, Colour::Start, false, true},
    {"lbl_Turnierinfo", true, 360, 352, 22, Colour::Start, false, false},
    {"dbt_Verein", true, 392, 480, 22, Colour::Start, true, false},
    {"dbt_Jahrgang", false, 437, 12, 28, Colour::Group, false, false},
    {"dbt_Gruppe", false, 444, 56, 28, Colour::Group, false, false},
    {"DBText4", false, 423, 152, 48, Colour::Group, false, false},
    {"DBText5", false, 469, 243, 28, Colour::Group, true, false},
    {"lbl_Ausfall", false, 457, 348, 24, Colour::Notice, false, false},
    {"DBText3", false, 475, 470, 28, Colour::Group, true, false},
    {"DBText6", false, 483, 526, 24, Colour::Group, true, false},
    {"DBText1", false, 500, 583, 16, Colour::Group, false, false},
};

const TextSpec& specOf(const QString& name) {
    for (const TextSpec& spec : kTexts)
        if (name == QLatin1String(spec.name))
            return spec;
    throw std::logic_error("unknown scoreboard text");
}

// Round of the toolkit: to the nearest integer, halves to the even neighbour.
int roundHalfEven(double value) {
    // nearbyint follows the current rounding mode, by default to nearest with ties to even: 2.5
    // gives 2 and 3.5 gives 4.
    return int(std::nearbyint(value));
}

// A column of the cursor's current row as text; empty when the cursor has no row.
QString field(const Cursor& cursor, const QString& name) {
    if (!cursor.isOpen() || cursor.recNo() < 0 || !cursor.hasField(name))
        return {};
    return cursor.value(name).toString().trimmed();
}

// Gives 0 when there is no row. showNotice relies on that, since a next number of 0 can never lie
// beyond the current one.
int startNumber(const Cursor& cursor) {
    return cursor.isOpen() && cursor.recNo() >= 0 ? cursor.value(QStringLiteral("Nr")).toInt() : 0;
}

// Who a participant row stands for, whatever start number it carries now: the name without the
// number in front, and the club.
QString personKey(const Cursor& cursor, int row) {
    // Drops everything up to the first blank, so "7 A B" becomes "A B". The line break keeps name
    // and club apart in the combined key.
    return cursor.valueAt(row, QStringLiteral("Name")).toString().section(' ', 1) + '\n' +
           cursor.valueAt(row, QStringLiteral("Verein")).toString();
}

// The start panel paints its picture stretched across it, or plain white without one. The
// stretched copy is kept until the picture or the size changes.
class BackgroundPanel : public QWidget {
  public:
    BackgroundPanel(const QImage& image, QWidget* parent) : QWidget(parent), m_image(image) {}
    // Has to be called after the window assigns a new picture. paintEvent compares only sizes, so
    // a new picture at an unchanged panel size would otherwise leave the old copy on screen.
    void pictureChanged() {
        m_stretched = QPixmap();
        update();
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        if (m_image.isNull()) {
            painter.fillRect(rect(), Qt::white);
            return;
        }
        // Scales in device pixels to stay sharp on high-resolution screens: a panel of 1024 by 768
        // at a ratio of 1.5 gets a copy of 1536 by 1152. The ratio set on the copy makes it draw
        // at the panel's logical size again, while its size() still reports device pixels, so the
        // comparison holds at the next paint.
        const QSize pixels = size() * devicePixelRatioF();
        if (m_stretched.size() != pixels) {
            m_stretched =
                QPixmap::fromImage(m_image.scaled(pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
            m_stretched.setDevicePixelRatio(devicePixelRatioF());
        }
        painter.drawPixmap(0, 0, m_stretched);
    }

  private:
    // Refers to the window's own image instead of holding one, so an assignment there is what the
    // panel paints next.
    const QImage& m_image;
    QPixmap m_stretched;
};

}  // namespace

Tfrm_TurnierDisplay::Tfrm_TurnierDisplay(Tdm& dm, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint), m_dm(dm) {
    setObjectName(kWindowName);
    setWindowTitle(QStringLiteral("Anzeigetafel"));
    // Closing also destroys the window, so callers should look it up with find instead of keeping
    // a pointer to it.
    setAttribute(Qt::WA_DeleteOnClose);
    setFocusPolicy(Qt::StrongFocus);
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);
    setAutoFillBackground(true);
    m_dm.bMonitorCreated = true;

    pnl_Start = new BackgroundPanel(m_background, this);
    pnl_Start->setObjectName(QStringLiteral("pnl_Start"));
    pnl_Gruppe = new QWidget(this);
    pnl_Gruppe->setObjectName(QStringLiteral("pnl_Gruppe"));
    pnl_Gruppe->setAutoFillBackground(true);

    sbtn_Close =
        flatButton(QStringLiteral("sbtn_Close"), QStringLiteral("Close"), QStringLiteral("Schließen"));
    sbtn_Monitor = flatButton(QStringLiteral("sbtn_Monitor"), QStringLiteral("Monitor"),
                              QStringLiteral("Einstellungen der Anzeigetafel"));
    sbtn_Back =
        flatButton(QStringLiteral("sbtn_Back"), QStringLiteral("Previous"), QStringLiteral("Schließen"));
    connect(sbtn_Close, &QToolButton::clicked, this, &QWidget::close);
    connect(sbtn_Back, &QToolButton::clicked, this, &QWidget::close);
    connect(sbtn_Monitor, &QToolButton::clicked, this, &Tfrm_TurnierDisplay::settingsRequested);
    img_Logo = new PictureBox(this);
    img_Logo->setObjectName(QStringLiteral("img_Logo"));
    img_Logo->hide();

    // Needs both panels as parents for the labels. Everything that sets, colours or lays out a
    // text needs the labels made here, so this comes before the signals are connected and the
    // layout is loaded.
    buildTexts();
    mnu_Font = new QMenu(this);
    QAction* fontSize = mnu_Font->addAction(QStringLiteral("Schriftgröße anpassen"));
    fontSize->setObjectName(QStringLiteral("mnu_FontSize"));
    connect(fontSize, &QAction::triggered, this, &Tfrm_TurnierDisplay::procAskFontSize);

    // The data-bound texts follow their rows live.
    for (Cursor* source : std::initializer_list<Cursor*>{
             &m_dm.tbl_Veranstaltung, &m_dm.tbl_VereinVeranstalter, &m_dm.tbl_GruppeDisplay,
             &m_dm.qry_DispGrpAktuell, &m_dm.qry_DispGrpVorbereiten}) {
        connect(source, &Cursor::scrolled, this, &Tfrm_TurnierDisplay::updateTexts);
        connect(source, &Cursor::rowsReset, this, &Tfrm_TurnierDisplay::updateTexts);
        connect(source, &Cursor::rowChanged, this, &Tfrm_TurnierDisplay::updateTexts);
    }
    for (Cursor* organiser :
         std::initializer_list<Cursor*>{&m_dm.tbl_Veranstaltung, &m_dm.tbl_VereinVeranstalter}) {
        connect(organiser, &Cursor::scrolled, this, &Tfrm_TurnierDisplay::updateLogo);
        connect(organiser, &Cursor::rowsReset, this, &Tfrm_TurnierDisplay::updateLogo);
    }
    // On a database server the scoreboard follows the steps and withdrawals made at other seats.
    connect(&m_dm.seats(), &SeatLink::scoreboardMoved, this, &Tfrm_TurnierDisplay::followStep);
    // An empty table name is taken as a change that may concern any table. Changes to tables other
    // than the two named are ignored, as they do not affect the participants shown.
    connect(&m_dm.seats(), &SeatLink::changed, this, [this](const QString& table, int groupId) {
        if (table.isEmpty() || table == QLatin1String("Teilnehmer") || table == QLatin1String("Gruppe"))
            followOtherSeat(groupId);
    });
    // The layout is loaded before the texts are filled, because updateTexts places every label by
    // its entry in m_layout.
    procLoadControls();
    updateTexts();
    ShowPanelStart();
}

// The name check matters when a new scoreboard has been opened between the closing and the
// destruction of this one: its flag must not be cleared by the late destructor of the old window.
Tfrm_TurnierDisplay::~Tfrm_TurnierDisplay() {
    // Closing has already cleared the flag; a window destroyed without closing clears it here.
    if (objectName() == kWindowName)
        m_dm.bMonitorCreated = false;
}

Tfrm_TurnierDisplay* Tfrm_TurnierDisplay::find() {
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window->objectName() == kWindowName)
            if (auto* display = qobject_cast<Tfrm_TurnierDisplay*>(window))
                return display;
    return nullptr;
}

// With two monitors a stored index 0 gives 0, while 5 or -1 gives 1, the last one. With one
// monitor or none the result is 0, whatever is stored.
int Tfrm_TurnierDisplay::monitorIndex(int displayIndex, int monitorCount) {
    if (monitorCount < 2)
        return 0;
    // A projector is usually the monitor connected last.
    return displayIndex >= 0 && displayIndex < monitorCount ? displayIndex : monitorCount - 1;
}

QScreen* Tfrm_TurnierDisplay::storedMonitor(const Tdm& dm) {
    const int stored =
        IniFile(dm.kwIniPath()).readInteger(QStringLiteral("Monitor"), QStringLiteral("DisplayIndex"), 0);
    const QList<QScreen*> monitors = QGuiApplication::screens();
    // value() returns null for an index outside the list, so an empty screen list gives a null
    // pointer, which placeOnMonitor accepts and ignores.
    return monitors.value(monitorIndex(stored, int(monitors.size())));
}

// 1920 by 1080 has a ratio of about 1.78 and takes the wide picture; 1024 by 768 with 1.33 takes
// the small one, as does a ratio of exactly 1.5. A height of 0 is caught before the division and
// also counts as small.
QString Tfrm_TurnierDisplay::backgroundFile(const QSize& monitor) {
    const bool wide = monitor.height() > 0 && double(monitor.width()) / monitor.height() > 1.5;
    return wide ? QStringLiteral("BackWide.jpg") : QStringLiteral("BackSmall.jpg");
}

// Lists the numbers strictly between the two: 4 and 8 give "5,6,7", while 4 and 5 give an empty
// text.
QString Tfrm_TurnierDisplay::funcAbsageNr(int iNrAktuell, int iNrBereit) {
    QStringList numbers;
    for (int nr = iNrAktuell + 1; nr < iNrBereit; ++nr) numbers << QString::number(nr);
    return numbers.join(',');
}

// Red sits in the lowest byte, then green, then blue, so 255 is pure red and 16711680 is pure
// blue. Higher bits are ignored. This byte order is the reverse of Qt's own QRgb, so the value
// cannot be passed to QColor directly.
QColor Tfrm_TurnierDisplay::colourFromSetting(int value) {
    return QColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF);
}

// The inverse of colourFromSetting; the alpha value is not stored.
int Tfrm_TurnierDisplay::colourSetting(const QColor& colour) {
    return colour.red() | (colour.green() << 8) | (colour.blue() << 16);
}

QToolButton* Tfrm_TurnierDisplay::flatButton(const QString& name, const QString& icon, const QString& hint) {
    auto* button = new QToolButton(this);
    button->setObjectName(name);
    button->setAutoRaise(true);
    // Without focus on the buttons the arrow and page keys keep going to the window, whose
    // keyPressEvent turns them into steps.
    button->setFocusPolicy(Qt::NoFocus);
    button->setIcon(IconCollection::icon(icon));
    button->setIconSize(QSize(24, 24));
    button->setToolTip(hint);
    return button;
}

void Tfrm_TurnierDisplay::buildTexts() {
    for (const TextSpec& spec : kTexts) {
        auto* label = new QLabel(spec.startPanel ? pnl_Start : pnl_Gruppe);
        label->setObjectName(QLatin1String(spec.name));
        label->setAlignment(Qt::AlignCenter);
        QFont font;
        // Lato's semi-bold face is a family of its own for the font database.
        QStringList families = {QStringLiteral("Lato"), QStringLiteral("Liberation Sans"),
                                QStringLiteral("DejaVu Sans")};
        // Put in front so that it is tried first; the families behind it remain as fallbacks where
        // it is not installed.
        if (spec.semiBold)
            families.prepend(QStringLiteral("Lato Semibold"));
        font.setFamilies(families);
        font.setStyleHint(QFont::SansSerif);
        font.setWeight(spec.semiBold ? QFont::DemiBold : QFont::Bold);
        if (spec.colour == Colour::Notice) {
            // Red on a white plate, so the notice stays readable on a red group panel.
            font.setItalic(true);
            QPalette notice = label->palette();
            notice.setColor(QPalette::WindowText, Qt::red);
            notice.setColor(QPalette::Window, Qt::white);
            label->setPalette(notice);
            label->setAutoFillBackground(true);
            label->setContentsMargins(16, 2, 16, 2);
            label->hide();
        }
        label->setFont(font);
        // Sends the label's mouse events through eventFilter, which handles dragging and the font
        // size menu.
        label->installEventFilter(this);
        m_texts.insert(label->objectName(), label);
    }
}

QLabel* Tfrm_TurnierDisplay::text(const QString& name) const {
    return m_texts.value(name);
}

// Error messages use the window the scoreboard was opened from as their parent. Without a parent
// the scoreboard itself has to serve.
QWidget* Tfrm_TurnierDisplay::operatorWindow() {
    return parentWidget() ? parentWidget()->window() : this;
}

// --- placing the window ---

void Tfrm_TurnierDisplay::placeOnMonitor(QScreen* monitor) {
    if (!monitor)
        return;
    // A maximised window is returned to its normal state first, so that the new geometry is
    // applied to it; it is maximised again once it is on the target monitor.
    setWindowState(Qt::WindowNoState);
    // A widget that has not been shown may have no native window yet, and windowHandle() is then
    // null. Calling winId() creates it.
    if (!windowHandle())
        winId();
    windowHandle()->setScreen(monitor);
    setGeometry(monitor->geometry());
    setWindowState(Qt::WindowMaximized);
    show();
}

// Prepares the board each time the program shows it: colours, background and layout are read
// again, and the start panel comes to the front. The defaults give black texts on a red group
// panel, as 0 is black and 255 is red in colourFromSetting.
void Tfrm_TurnierDisplay::FormShow() {
    IniFile kw(m_dm.kwIniPath());
    const QString colours = QStringLiteral("Color");
    setStartTextColour(colourFromSetting(kw.readInteger(colours, QStringLiteral("ColFontStart"), 0)));
    setGroupTextColour(colourFromSetting(kw.readInteger(colours, QStringLiteral("ColFontGruppe"), 0)));
    setGroupBackground(colourFromSetting(kw.readInteger(colours, QStringLiteral("ColGruppe"), 255)));
    setNextVisible(true);
    text(QStringLiteral("lbl_Ausfall"))->hide();

    // Asks for the monitor under the window's centre, because the choice of picture depends on
    // where the window stands now. When the centre lies on no monitor, the widget's own screen is
    // used.
    QScreen* monitor = QGuiApplication::screenAt(geometry().center());
    if (!monitor)
        monitor = screen();
    m_backgroundName = backgroundFile(monitor->geometry().size());
    // A missing or unreadable picture leaves the panel white.
    m_background = QImage(QDir(m_dm.programFolder()).filePath(m_backgroundName));
    // The cast holds because the constructor creates pnl_Start as a BackgroundPanel.
    static_cast<BackgroundPanel*>(pnl_Start)->pictureChanged();

    procLoadControls();
    ShowPanelStart();
}

void Tfrm_TurnierDisplay::FormResize() {
    // The panels are sized first: scale() and origin() measure pnl_Gruppe, and the logo, the QR
    // code and the texts below all depend on them.
    for (QWidget* panel : {pnl_Start, pnl_Gruppe}) panel->setGeometry(rect());
    placeQrCode();
    const QSize button = sbtn_Close->sizeHint();
    sbtn_Close->setGeometry(QRect(QPoint(width() - button.width(), height() - button.height()), button));
    sbtn_Monitor->setGeometry(sbtn_Close->geometry().translated(-button.width(), 0));
    sbtn_Back->setGeometry(QRect(QPoint(1, height() - button.height()), button));
    // On a panel of 1920 by 1080 the scale is 1.40625, so the logo's side is 253 pixels. It has to
    // get its geometry before updateLogo, which passes that size on for the picture.
    const int logo = roundHalfEven(180 * scale());
    img_Logo->setGeometry(width() - logo, 0, logo, logo);
    updateLogo();
    updateTexts();
}

void Tfrm_TurnierDisplay::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Spontaneous shows come from the window system, for example when a minimised window is
    // restored. Skipping them keeps the group panel in front and the notice in place.
    if (!event->spontaneous())
        FormShow();
}

void Tfrm_TurnierDisplay::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    FormResize();
}

void Tfrm_TurnierDisplay::closeEvent(QCloseEvent* event) {
    QWidget::closeEvent(event);
    // A refused close leaves the flag and the name alone, so the window can still be found.
    if (!event->isAccepted())
        return;
    FDragging = false;
    m_dm.bMonitorCreated = false;
    // From now on the window is no longer found, though it is destroyed a moment later.
    setObjectName(QString());
}

// --- panels and texts ---

void Tfrm_TurnierDisplay::moveButtonsTo(QWidget* panel) {
    for (QWidget* widget : std::initializer_list<QWidget*>{sbtn_Back, sbtn_Monitor, sbtn_Close, img_Logo}) {
        const bool visible = widget != img_Logo || !img_Logo->picture().image.isNull();
        // Changing the parent hides a widget, so it has to be shown again afterwards. The logo is
        // the exception and stays hidden while it has no picture. Raising puts the widgets above
        // the panel's labels.
        widget->setParent(panel);
        widget->setVisible(visible);
        widget->raise();
    }
}

void Tfrm_TurnierDisplay::showQrCode(const QImage& code) {
    // The unscaled image is kept, so every resize scales from the original and not from an already
    // scaled copy. A null image hides the label.
    m_qrCode = code;
    if (!img_QrCode) {
        img_QrCode = new QLabel(pnl_Start);
        img_QrCode->setObjectName(QStringLiteral("img_QrCode"));
    }
    img_QrCode->setVisible(!code.isNull());
    placeQrCode();
}

void Tfrm_TurnierDisplay::placeQrCode() {
    if (!img_QrCode || m_qrCode.isNull())
        return;
    // A fifth of the panel's height, in whole pixels per module so that it stays sharp.
    const int side =
        std::max(m_qrCode.width(), pnl_Start->height() / 5 / m_qrCode.width() * m_qrCode.width());
    img_QrCode->setPixmap(QPixmap::fromImage(m_qrCode.scaled(side, side)));
    img_QrCode->setGeometry(pnl_Start->width() - side, 0, side, side);
    img_QrCode->raise();
}

void Tfrm_TurnierDisplay::ShowPanelStart() {
    pnl_Start->show();
    pnl_Start->raise();
    pnl_Gruppe->hide();
    // followStep reads this to decide whether the group panel still has to be brought forward.
    m_groupInFront = false;
    moveButtonsTo(pnl_Start);
}

void Tfrm_TurnierDisplay::ShowPanelGruppe() {
    pnl_Gruppe->show();
    pnl_Gruppe->raise();
    pnl_Start->hide();
    m_groupInFront = true;
    moveButtonsTo(pnl_Gruppe);
}

void Tfrm_TurnierDisplay::setStartTextColour(const QColor& colour) {
    for (const TextSpec& spec : kTexts)
        if (spec.colour == Colour::Start) {
            QLabel* label = text(QLatin1String(spec.name));
            QPalette p = label->palette();
            p.setColor(QPalette::WindowText, colour);
            label->setPalette(p);
        }
}

void Tfrm_TurnierDisplay::setGroupTextColour(const QColor& colour) {
    for (const TextSpec& spec : kTexts)
        if (spec.colour == Colour::Group) {
            QLabel* label = text(QLatin1String(spec.name));
            QPalette p = label->palette();
            p.setColor(QPalette::WindowText, colour);
            label->setPalette(p);
        }
}

void Tfrm_TurnierDisplay::setGroupBackground(const QColor& colour) {
    QPalette p = pnl_Gruppe->palette();
    p.setColor(QPalette::Window, colour);
    pnl_Gruppe->setPalette(p);
}

// Fills the texts from the cursors' current rows and lays all of them out again, since a label's
// size depends on its content. The notice is missing from the list because showNotice writes it.
void Tfrm_TurnierDisplay::updateTexts() {
    const Table& event = m_dm.tbl_Veranstaltung;
    // The organiser row only while it belongs to the event shown, never a club left from before.
    const Table& organiser = m_dm.tbl_VereinVeranstalter;
    const bool organiserShown =
        organiser.isOpen() && organiser.recNo() >= 0 && event.isOpen() && event.recNo() >= 0 &&
        organiser.value(QStringLiteral("id")) == event.value(QStringLiteral("Verein_id"));
    const QString title = field(event, QStringLiteral("Bezeichnung"));
    QString info;
    const QDate date =
        event.isOpen() && event.recNo() >= 0 ? event.value(QStringLiteral("Datum")).toDate() : QDate();
    if (date.isValid())
        info = QStringLiteral("Am ") + QLocale().toString(date, QStringLiteral("dd. MMMM yyyy")) + '\n';
    info += field(event, QStringLiteral("Ort"));

    const QList<std::pair<const char*, QString>> values = {
        {"dbt_StartTitel", title},
        {"dbt_StartUntertitel", field(event, QStringLiteral("Untertitel"))},
        {"lbl_Turnierinfo", info},
        {"dbt_Verein", organiserShown ? field(organiser, QStringLiteral("Bezeichnung")) : QString()},
        {"dbt_Jahrgang", field(m_dm.tbl_GruppeDisplay, QStringLiteral("Jahrgang"))},
        {"dbt_Gruppe", field(m_dm.tbl_GruppeDisplay, QStringLiteral("Bezeichnung"))},
        {"DBText4", field(m_dm.qry_DispGrpAktuell, QStringLiteral("Name"))},
        {"DBText5", field(m_dm.qry_DispGrpAktuell, QStringLiteral("Verein"))},
        {"DBText3", field(m_dm.qry_DispGrpVorbereiten, QStringLiteral("Name"))},
        {"DBText6", field(m_dm.qry_DispGrpVorbereiten, QStringLiteral("Verein"))},
        {"DBText1", title},
    };
    // Every name in the list must exist in kTexts, since the label returned is used without a null
    // check.
    for (const auto& [name, value] : values) text(QLatin1String(name))->setText(value);
    layoutTexts();
}

void Tfrm_TurnierDisplay::updateLogo() {
    const Table& event = m_dm.tbl_Veranstaltung;
    const Table& organiser = m_dm.tbl_VereinVeranstalter;
    const bool own = organiser.isOpen() && organiser.recNo() >= 0 && event.isOpen() && event.recNo() >= 0 &&
                     organiser.value(QStringLiteral("id")) == event.value(QStringLiteral("Verein_id"));
    // A club without emblem shows none, rather than a white square on the picture.
    Picture logo;
    // The picture is only read when the organiser belongs to the event. Setting an empty picture
    // otherwise matters beyond this method, as moveButtonsTo judges by it whether the logo may be
    // shown.
    const bool shown = own && m_dm.ShowImage(logo, img_Logo->size(), organiser, QStringLiteral("Logo"));
    img_Logo->setPicture(shown ? logo : Picture{});
    img_Logo->setVisible(shown);
    img_Logo->raise();
}

// The smaller ratio wins, so the whole design area fits: 1920 by 1080 gives min(1.875, 1.40625) =
// 1.40625. An empty panel gives 1.0, which also keeps centre and the dragging code from dividing
// by zero.
double Tfrm_TurnierDisplay::scale() const {
    const QSize panel = pnl_Gruppe->size();
    if (panel.isEmpty())
        return 1.0;
    return std::min(double(panel.width()) / kDesignSize.width(),
                    double(panel.height()) / kDesignSize.height());
}

// The top left corner of the scaled design area, centred in the panel. At 1920 by 1080 the area is
// 1440 wide, so the origin is (240, 0).
QPoint Tfrm_TurnierDisplay::origin() const {
    const double k = scale();
    return QPoint(roundHalfEven((pnl_Gruppe->width() - kDesignSize.width() * k) / 2),
                  roundHalfEven((pnl_Gruppe->height() - kDesignSize.height() * k) / 2));
}

void Tfrm_TurnierDisplay::layoutTexts() {
    for (const TextSpec& spec : kTexts) layoutText(QLatin1String(spec.name));
}

// Turns the stored design values into the label's font and geometry, without changing what is
// stored. Has to run again whenever the text, the stored layout or the panel size changes.
void Tfrm_TurnierDisplay::layoutText(const QString& name) {
    QLabel* label = text(name);
    const Layout stored = m_layout.value(name);
    const QSize panel = label->parentWidget()->size();
    const double k = scale();
    // A size of 48 points is 64 pixels at 96 per inch, and 90 pixels at a scale of 1.40625. It is
    // worked out from the stored size each time, so an earlier shrinking does not carry over to a
    // shorter text.
    QFont font = label->font();
    // Points as the design screen shows them: 96 pixels per inch.
    font.setPixelSize(std::max(1, roundHalfEven(stored.fontSize * 96.0 / 72.0 * k)));
    label->setFont(font);
    QSize size = label->sizeHint();
    if (size.width() > panel.width() && panel.width() > 0) {
        // A text wider than the panel is made smaller until it fits.
        font.setPixelSize(std::max(1, font.pixelSize() * panel.width() / size.width()));
        // A font of 90 pixels whose text is 2400 wide on a panel of 1920 shrinks to 72. Widths do
        // not follow font sizes exactly, so the new size hint is still cut to the panel's width.
        label->setFont(font);
        size = label->sizeHint().boundedTo(QSize(panel.width(), INT_MAX));
    }
    // At full width the clamping below leaves only 0 for x, so the stored left has no effect on
    // such a text.
    if (specOf(name).panelWide)
        size.setWidth(panel.width());
    const QPoint at = origin() + QPoint(roundHalfEven(stored.left * k), roundHalfEven(stored.top * k));
    // Whatever was stored, the text stays inside its panel.
    // ... and clear of its top edge, which a projector's picture often cuts.
    const int top = std::min(roundHalfEven(kTopMargin * k), std::max(0, panel.height() - size.height()));
    const int x = std::clamp(at.x(), 0, std::max(0, panel.width() - size.width()));
    const int y = std::clamp(at.y(), top, std::max(top, panel.height() - size.height()));
    label->setGeometry(QRect(QPoint(x, y), size));
}

void Tfrm_TurnierDisplay::procCenterControls() {
    // Every line of the group panel, so that they stand centred on each other.
    for (const TextSpec& spec : kTexts)
        if (!spec.startPanel)
            centre(text(QLatin1String(spec.name)));
}

// Moves the label sideways only and writes the new left back in design coordinates, so that later
// calls of layoutText keep it and the next save stores it. At 1920 by 1080 a label 480 wide goes
// to 720, which is stored as (720 - 240) / 1.40625, rounded to 341.
void Tfrm_TurnierDisplay::centre(QLabel* label) {
    const int left = roundHalfEven((pnl_Gruppe->width() - label->width()) / 2.0);
    label->move(left, label->y());
    m_layout[label->objectName()].left = roundHalfEven((left - origin().x()) / scale());
}

void Tfrm_TurnierDisplay::setNextVisible(bool visible) {
    text(QStringLiteral("DBText3"))->setVisible(visible);
    text(QStringLiteral("DBText6"))->setVisible(visible);
}

// Brings the next participant's lines and the notice into line with the cursors without moving
// them.
void Tfrm_TurnierDisplay::procShowGroupTexts() {
    setNextVisible(true);
    const Query& next = m_dm.qry_DispGrpVorbereiten;
    showNotice(startNumber(m_dm.qry_DispGrpAktuell), next.eof() ? 0 : startNumber(next));
}

void Tfrm_TurnierDisplay::showNotice(int a, int b) {
    QLabel* notice = text(QStringLiteral("lbl_Ausfall"));
    // A gap between the two start numbers means that the numbers in it are out: 4 and 7 give "5,6
    // abgesagt". A next number of 0 hides the notice.
    if (a + 1 < b) {
        notice->setText(funcAbsageNr(a, b) + QStringLiteral(" abgesagt"));
        // The label must have its size for the new text before it can be centred.
        layoutText(notice->objectName());
        // Centred for its own width, also where it comes after the centring of a step.
        centre(notice);
        notice->show();
    } else {
        notice->hide();
    }
}

// --- the participant cursors ---

void Tfrm_TurnierDisplay::procOpenGroup(Tdm& dm, int gruppeId) {
    Table& groups = dm.tbl_GruppeDisplay;
    // Groups made since the table was opened must be found too.
    if (groups.isOpen())
        groups.refresh();
    else
        groups.open();
    groups.locate({QStringLiteral("id")}, {gruppeId});
    for (Query* participants : {&dm.qry_DispGrpAktuell, &dm.qry_DispGrpVorbereiten}) {
        // The queries are closed and reopened so that the new group id takes effect, which places
        // both cursors on the same first row.
        participants->close();
        participants->setParam(QStringLiteral("Gruppe_id"), gruppeId);
        participants->open();
        participants->first();
    }
    // Puts the second cursor one row ahead of the first. In a group with a single participant it
    // runs to the end, which the other methods take as having no next participant.
    dm.qry_DispGrpVorbereiten.next();
}

// Rereads the group and its participants and puts both cursors back where they were, going by
// person because start numbers may have changed. Returns true only when the current participant is
// gone and the cursors had to move on; NextPart must then not advance the current one a second
// time. An empty list or a closed query returns false.
bool Tfrm_TurnierDisplay::followData() {
    Table& groups = m_dm.tbl_GruppeDisplay;
    if (groups.isOpen())
        groups.refresh();
    Query& current = m_dm.qry_DispGrpAktuell;
    Query& next = m_dm.qry_DispGrpVorbereiten;
    if (!current.isOpen())
        return false;
    const bool hadRow = current.recNo() >= 0;
    const QString person = hadRow ? personKey(current, current.recNo()) : QString();
    // With no row before, the lowest possible number makes the first participant count as the
    // successor.
    const int oldNr = hadRow ? startNumber(current) : INT_MIN;
    // The end flags are noted before the queries are reopened, because that loses the position.
    const bool atStart = current.bof();
    const bool atEnd = current.eof();
    const bool nextAtEnd = next.eof();
    current.open();
    next.open();
    const int count = current.recordCount();
    if (count == 0)
        return false;

    int row = -1;
    for (int r = 0; hadRow && r < count && row < 0; ++r)
        if (personKey(current, r) == person)
            row = r;
    if (row >= 0) {
        // first() and last() are used instead of moveTo so that the begin and end flags are
        // restored too; NextPart and PrevPart test them.
        if (atStart && row == 0)
            current.first();
        else if (atEnd && row == count - 1)
            current.last();
        else
            current.moveTo(row);
        // The next cursor goes one row behind the person found. If that was the last row, it
        // returns to the end only if it had been there before.
        if (row + 1 < count)
            next.moveTo(row + 1);
        else if (nextAtEnd)
            next.last();
        else
            next.moveTo(count - 1);
        return false;
    }
    // Gone: the participant after it in the start order takes its place.
    for (int r = 0; r < count && row < 0; ++r)
        if (current.valueAt(r, QStringLiteral("Nr")).toInt() > oldNr)
            row = r;
    // Nobody follows in the start order, so the last participant becomes the current one. The next
    // cursor is put on the same row without the end flag, and the following step of NextPart takes
    // it past the end.
    if (row < 0) {
        current.last();
        next.moveTo(count - 1);
    } else {
        // Both cursors deliberately share a row. With 4, 5, 6, 7 and number 5 withdrawn, both
        // stand on 6; NextPart then only moves the next cursor, giving 6 and 7. PrevPart moves
        // both back to 4 and then corrects the next one to 6.
        current.moveTo(row);
        next.moveTo(row);
    }
    return true;
}

// Sends the group and both start numbers to the other seats, with 0 for a missing participant. A
// failure is caught here, so the step already taken on this board stands.
void Tfrm_TurnierDisplay::announceStep() {
    const Query& current = m_dm.qry_DispGrpAktuell;
    const Query& next = m_dm.qry_DispGrpVorbereiten;
    if (!current.isOpen() || m_dm.tbl_GruppeDisplay.recNo() < 0)
        return;
    try {
        m_dm.seats().announceScoreboard(m_dm.tbl_GruppeDisplay.value(QStringLiteral("id")).toInt(),
                                        current.recNo() >= 0 ? startNumber(current) : 0,
                                        next.eof() ? 0 : startNumber(next));
    } catch (const SqlError&) {
        // The other seats miss one step; this one's status line tells of a lost connection.
    }
}

// Takes over a step from another seat by start number, not by counting rows, so this board ends up
// in the right place even if it missed earlier steps. It does not announce anything, otherwise
// seats would keep answering each other.
void Tfrm_TurnierDisplay::followStep(int groupId, int currentNr, int nextNr) {
    Query& current = m_dm.qry_DispGrpAktuell;
    Query& next = m_dm.qry_DispGrpVorbereiten;
    try {
        const Table& groups = m_dm.tbl_GruppeDisplay;
        if (!current.isOpen() || groups.recNo() < 0 ||
            groups.value(QStringLiteral("id")).toInt() != groupId) {
            procOpenGroup(m_dm, groupId);
        } else {
            // The other seat may have withdrawn a participant since this one read the group.
            current.open();
            next.open();
        }
        // Must come after the queries have been opened or reread, since that resets their
        // position.
        current.locate({QStringLiteral("Nr")}, {currentNr});
        if (nextNr == 0 || !next.locate({QStringLiteral("Nr")}, {nextNr})) {
            // Moves past the last row on purpose: the end flag is how the methods here recognise
            // that nobody is next.
            next.last();
            next.next();
        }
        setNextVisible(!next.eof());
        showNotice(currentNr, nextNr);
        if (!m_groupInFront)
            ShowPanelGruppe();
        procCenterControls();
    } catch (const SqlError& e) {
        Dialogs::error(operatorWindow(), e.text());
    }
}

// Refreshes the board after a data change elsewhere while keeping the participant shown. Group 0
// matches any group; other groups are ignored. The panel in front is left as it is.
void Tfrm_TurnierDisplay::followOtherSeat(int groupId) {
    const Table& groups = m_dm.tbl_GruppeDisplay;
    if (!m_dm.qry_DispGrpAktuell.isOpen() || groups.recNo() < 0 ||
        (groupId != 0 && groups.value(QStringLiteral("id")).toInt() != groupId))
        return;
    try {
        followData();
        const Query& next = m_dm.qry_DispGrpVorbereiten;
        setNextVisible(!next.eof());
        showNotice(startNumber(m_dm.qry_DispGrpAktuell), next.eof() ? 0 : startNumber(next));
        procCenterControls();
    } catch (const SqlError& e) {
        Dialogs::error(operatorWindow(), e.text());
    }
}

// Moves one participant forward. With the numbers 4, 5 and 7 and the board on 4, the cursors go to
// 5 and 7, and the notice reports 6 as withdrawn.
void Tfrm_TurnierDisplay::NextPart() {
    try {
        Query& current = m_dm.qry_DispGrpAktuell;
        Query& next = m_dm.qry_DispGrpVorbereiten;
        const bool gone = followData();
        if (!current.isOpen())
            return;
        // When followData has already moved on to the successor, another step here would skip that
        // participant.
        if (!gone && !current.eof())
            current.next();
        const int a = startNumber(current);
        if (!next.eof())
            next.next();
        // Stays 0 when nobody follows, which makes showNotice hide the notice.
        int b = 0;
        if (next.eof()) {
            setNextVisible(false);
        } else {
            setNextVisible(true);
            b = startNumber(next);
        }
        showNotice(a, b);
        procCenterControls();
        // Comes last so that the other seats receive the final position of both cursors.
        announceStep();
    } catch (const SqlError& e) {
        Dialogs::error(operatorWindow(), e.text());
    }
}

// Moves one participant back. The next cursor cannot simply be moved along in every case: it may
// be past the end, or share a row with the current one after a withdrawal, so both numbers are
// compared after the move and corrected.
void Tfrm_TurnierDisplay::PrevPart() {
    try {
        text(QStringLiteral("lbl_Ausfall"))->hide();
        Query& current = m_dm.qry_DispGrpAktuell;
        Query& next = m_dm.qry_DispGrpVorbereiten;
        followData();
        if (!current.isOpen())
            return;
        // With both cursors at the end, the next one is put on the last row and stays there, while
        // only the current one goes back. In a list of 1, 2, 3 the board then shows 2 with 3 to
        // follow.
        const bool both = next.eof() && current.eof();
        if (both)
            next.last();
        int a = 0;
        if (!current.bof()) {
            current.prior();
            a = startNumber(current);
        }
        int b = 0;
        // At the beginning the next cursor is placed on the second row anew, whatever its position
        // was. The current number is read here as well, because it is still 0 if the cursor stood
        // at the beginning from the start.
        if (current.bof()) {
            next.first();
            next.next();
            b = startNumber(next);
            a = startNumber(current);
        } else {
            if (!both)
                next.prior();
            b = startNumber(next);
            // Both cursors on the same participant would announce the current one as the next, so
            // the next cursor goes one row forward again.
            if (b == a) {
                next.next();
                b = startNumber(next);
            }
        }
        procCenterControls();
        // isHidden reports whether the label itself was hidden, as NextPart does at the end of the
        // list. isVisible would also be false whenever the group panel is not in front.
        if (text(QStringLiteral("DBText3"))->isHidden())
            setNextVisible(true);
        if (a + 1 < b)
            showNotice(a, b);
        announceStep();
    } catch (const SqlError& e) {
        Dialogs::error(operatorWindow(), e.text());
    }
}

// --- layout in kw.ini ---

void Tfrm_TurnierDisplay::procLoadControls() {
    const IniFile kw(m_dm.kwIniPath());
    for (const TextSpec& spec : kTexts) {
        const QString section = QLatin1String(spec.name);
        // A hand-edited kw.ini may hold any number: places stay within a few panels of the layout's
        // own size, and sizes within what can be asked for.
        const auto place = [&](const char* key, int standard, int extent) {
            // With the design size of 1024 by 768, left is kept between -4096 and 4096 and top
            // between -3072 and 3072, which also keeps the scaled positions well within the range
            // of int.
            return std::clamp(kw.readInteger(section, QLatin1String(key), standard), -4 * extent, 4 * extent);
        };
        m_layout[section] = Layout{
            place("Left", spec.left, kDesignSize.width()), place("Top", spec.top, kDesignSize.height()),
            std::clamp(kw.readInteger(section, QStringLiteral("FontSize"), spec.fontSize), 1, kMaxFontSize)};
    }
    layoutTexts();
}

// Stores the layout of all texts, not just the one changed last, including positions that centre
// has written back. The values are in design coordinates, so they suit any monitor size.
void Tfrm_TurnierDisplay::procSaveControls() {
    try {
        IniFile kw(m_dm.kwIniPath());
        for (const TextSpec& spec : kTexts) {
            const QString section = QLatin1String(spec.name);
            const Layout stored = m_layout.value(section);
            const std::pair<QString, int> values[] = {{QStringLiteral("Left"), stored.left},
                                                      {QStringLiteral("Top"), stored.top},
                                                      {QStringLiteral("FontSize"), stored.fontSize}};
            // Each write saves the file; what is there already is not written again.
            for (const auto& [key, value] : values)
                if (!kw.hasKey(section, key) ||
                    kw.readString(section, key, QString()) != QString::number(value))
                    kw.writeInteger(section, key, value);
        }
    } catch (const std::runtime_error& e) {
        Dialogs::error(operatorWindow(), QString::fromUtf8(e.what()));
    }
}

// Removes the sections of the texts, so that loading falls back to the values in kTexts; colours
// and the monitor choice have sections of their own and stay. Loading also runs after a failure,
// so the board shows what the file then holds.
void Tfrm_TurnierDisplay::procResetControls() {
    try {
        IniFile kw(m_dm.kwIniPath());
        for (const TextSpec& spec : kTexts) kw.eraseSection(QLatin1String(spec.name));
    } catch (const std::runtime_error& e) {
        Dialogs::error(operatorWindow(), QString::fromUtf8(e.what()));
    }
    procLoadControls();
}

// --- keys and mouse ---

void Tfrm_TurnierDisplay::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_Escape:
            close();
            return;
        case Qt::Key_Up:
        case Qt::Key_PageUp:
        case Qt::Key_Left:
            PrevPart();
            return;
        case Qt::Key_Down:
        case Qt::Key_PageDown:
        case Qt::Key_Right:
            NextPart();
            return;
        default:
            QWidget::keyPressEvent(event);
    }
}

bool Tfrm_TurnierDisplay::eventFilter(QObject* watched, QEvent* event) {
    auto* label = qobject_cast<QLabel*>(watched);
    // Only the labels in m_texts can be dragged; events of other watched objects take the normal
    // path.
    if (!label || !m_texts.contains(label->objectName()))
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
        case QEvent::MouseButtonPress: {
            const auto* mouse = static_cast<QMouseEvent*>(event);
            if (mouse->button() == Qt::LeftButton) {
                // The point where the label was gripped is kept relative to the label, as the
                // positions of later move events are too.
                FDragging = true;
                FCurrentControl = label;
                FOffsetX = mouse->position().toPoint().x();
                FOffsetY = mouse->position().toPoint().y();
            } else {
                // The label is remembered by name for procAskFontSize, since the menu's action
                // does not tell which text it was opened on.
                sFontControl = label->objectName();
                if (mouse->button() == Qt::RightButton)
                    mnu_Font->popup(mouse->globalPosition().toPoint());
            }
            return true;
        }
        case QEvent::MouseMove: {
            if (!FDragging || label != FCurrentControl)
                return true;
            const QPoint at = static_cast<QMouseEvent*>(event)->position().toPoint();
            // Because positions are relative to the label, the difference to the grip point is the
            // distance still to move: gripped at 10 with the mouse now at 25, the label moves 15
            // to the right.
            label->move(label->x() + at.x() - FOffsetX, label->y() + at.y() - FOffsetY);
            const double k = scale();
            // The reverse of the calculation in layoutText: without taking off the origin and
            // dividing by the scale, the text would jump at the next layout or on another monitor.
            const QPoint stored = label->pos() - origin();
            Layout& layout = m_layout[label->objectName()];
            layout.left = roundHalfEven(stored.x() / k);
            layout.top = roundHalfEven(stored.y() / k);
            return true;
        }
        case QEvent::MouseButtonRelease:
            FDragging = false;
            // Brings a label dragged over the edge back inside its panel before the layout is
            // saved.
            layoutText(label->objectName());
            procSaveControls();
            return true;
        default:
            return QWidget::eventFilter(watched, event);
    }
}

void Tfrm_TurnierDisplay::procAskFontSize() {
    // Does nothing unless a known text was clicked before.
    if (!text(sFontControl))
        return;
    QString answer;
    // Asks again until the entry is a whole number from 1 to kMaxFontSize or the user cancels. The
    // new size goes into m_layout and is shown at once; writing it to kw.ini is left to
    // procSaveControls.
    while (Dialogs::inputQuery(this, QStringLiteral("Schriftgröße"), QStringLiteral("Schriftgröße eingeben:"),
                               answer)) {
        bool ok = false;
        const int size = answer.trimmed().toInt(&ok);
        if (ok && size >= 1 && size <= kMaxFontSize) {
            m_layout[sFontControl].fontSize = size;
            layoutText(sFontControl);
            return;
        }
    }
}
