/*
 * Builds the main window from two page stacks side by side, under a top bar and above a connection
 * line. The left stack holds the start picture and the group list, the centre stack the event list
 * and the panel of an open event. Buttons and keys lead to the same methods, mostly through
 * guarded. Which of them are usable follows from m_eventOpen, the event's lock and the focus:
 * procUpdateShortcuts sets this for the keys, and m_lockDependent collects the buttons that depend
 * on the lock. Each resize recomputes the top bar's margin and the group list's row count.
 */
#include "u_Main.h"

#include "BackupActions.h"
#include "ScoreboardActions.h"
#include "data/CompetitionFacts.h"
#include "data/u_dm.h"
#include "reports/PrintActions.h"
#include "reports/u_Diagramm.h"
#include "reports/u_RichterListendruck.h"
#include "ui/DataGrid.h"
#include "ui/DbAction.h"
#include "ui/GridExport.h"
#include "ui/Handbook.h"
#include "ui/IconCollection.h"
#include "ui/ImageButton.h"
#include "ui/PanelList.h"
#include "ui/Themes.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QScreen>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>

// Building the main window: its controls, its theme menu and its keys; and laying it out again as
// it changes size.

namespace {

// One row of the table below, from which buildEventPanel makes a button. A new row gives a visible
// button, but it does nothing until it is also wired there.
struct ToolButton {
    // Becomes the object name by which the wiring finds the button, so the two spellings must
    // match.
    const char* name;
    const char* icon;
    // Read as UTF-8 because the hints contain umlauts; the name and icon are read as Latin-1 and
    // should stay plain ASCII.
    const char* hint;
};

// The tool bar of an open event, left to right.
const ToolButton kToolBar[] = {
    {"sbtn_NewGroup", "group", "Gruppe erstellen"},
    {"sbtn_NewParticipant", "Person1", "Teilnehmer erfassen Strg+T"},
    {"sbtn_ParticipantFromList", "Search1", "Teilnehmer aus Liste holen F3"},
    {"sbtn_RemoveParticipant", "delete", "Teilnehmer entfernen"},
    {"sbtn_StartNumbers", "Numbers", "Startnummern vergeben"},
    {"sbtn_PrintStartList", "PrintList", "Startliste drucken"},
    {"sbtn_JudgesLists", "print", "Listen für Preisrichter"},
    {"sbtn_ScoreEntry", "Checklist", "Wertungen eingeben"},
    {"sbtn_TieBreak", "Knight", "Rittern durchführen"},
    {"sbtn_GroupResult", "PrintDoc", "Ergebnisliste der Gruppe"},
    {"sbtn_OverallResult", "PrintDocs", "Gesamtergebnis drucken"},
    {"sbtn_SpecialList", "print", "Sonder-Liste ausdrucken"},
    {"sbtn_JudgesMarks", "Judgement", "Richter-Wertungen drucken"},
    {"sbtn_Chart", "Chart1", "Diagramm Richterwertungen"},
    {"sbtn_Scoreboard", "Monitor", "Anzeigetafel"},
};

// Round of the toolkit: to the nearest integer, halves to the even neighbour.
int roundHalfEven(double value) {
    // nearbyint follows the current rounding mode, which by default sends halves to the even side:
    // 2.5 gives 2 and 3.5 gives 4. qRound would give 3 for 2.5.
    return int(std::nearbyint(value));
}

}  // namespace

// Puts the parts together from top to bottom. Order matters: the centre stack must exist before
// buildEventPanel, which uses it as parent. Pages are numbered as they are added, so the event
// list is page 0 and the event panel page 1.
void Tfrm_Main::buildLayout() {
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    auto* topBar = new QFrame(this);
    topBar->setObjectName(QStringLiteral("pnl_Top"));
    topBar->setFrameShape(QFrame::StyledPanel);
    buildTopBar(topBar);
    root->addWidget(topBar);

    auto* body = new QHBoxLayout;
    body->setContentsMargins(4, 4, 4, 4);
    body->setSpacing(4);
    body->addWidget(buildLeftPanel());
    m_centre = new QStackedWidget(this);
    grd_Veranstaltung = new DataGrid(m_centre);
    grd_Veranstaltung->setObjectName(QStringLiteral("grd_Veranstaltung"));
    grd_Veranstaltung->setDataSource(&m_dm.DS_Veranstaltung, {{"Bezeichnung", "Bezeichnung"},
                                                              {"Datum", "Datum"},
                                                              {"Veranstalter", "Veranstalter"},
                                                              {"Ort", "Ort"},
                                                              {"AnzRichter", "Anzahl Richter"},
                                                              {"AnzRitter", "Plätze Rittern"}});
    // Asked for by row number, so it reads that row's Locked value and does not depend on the
    // current record. The participants' grid uses the other flag of RowStyle instead.
    grd_Veranstaltung->setRowStyle([this](int row) {
        return DataGrid::RowStyle{m_dm.tbl_Veranstaltung.valueAt(row, QStringLiteral("Locked")).toBool(),
                                  false};
    });
    // Names the key that buildShortcuts assigns to procNewEvent; keep the two in step.
    grd_Veranstaltung->setPlaceholderText(
        QStringLiteral("Noch keine Veranstaltung – mit Strg+N eine neue anlegen."));
    // With this policy Qt makes the context menu from the grid's own actions, so adding the action
    // is enough.
    grd_Veranstaltung->setContextMenuPolicy(Qt::ActionsContextMenu);
    auto* copy = new QAction(QStringLiteral("Veranstaltung mit Gruppen kopieren..."), grd_Veranstaltung);
    copy->setObjectName(QStringLiteral("mnu_CopyEvent"));
    connect(copy, &QAction::triggered, this, guarded(this, &Tfrm_Main::procCopyEvent));
    grd_Veranstaltung->addAction(copy);
    connect(grd_Veranstaltung, &QAbstractItemView::doubleClicked, this,
            guarded(this, &Tfrm_Main::procEditEvent));
    m_centre->addWidget(grd_Veranstaltung);
    m_centre->addWidget(buildEventPanel());
    // The stretch factor gives the centre all the extra width, as the left panel has a fixed one.
    body->addWidget(m_centre, 1);
    root->addLayout(body, 1);

    // The state of the connection to a database server; hidden while there is nothing to tell.
    lbl_Connection = new QLabel(this);
    lbl_Connection->setObjectName(QStringLiteral("lbl_Connection"));
    lbl_Connection->setContentsMargins(6, 2, 6, 2);
    lbl_Connection->hide();
    root->addWidget(lbl_Connection);
}

void Tfrm_Main::buildTopBar(QFrame* bar) {
    // Kept for FormResize, which adjusts the margins of this bar's layout.
    m_topBar = bar;
    auto* layout = new QHBoxLayout(bar);
    layout->setSpacing(2);
    sbtn_Back = imageButton(bar, QStringLiteral("sbtn_Back"), QStringLiteral("Previous"),
                            QStringLiteral("Zurück zur Übersicht"), 32);
    sbtn_NewEvent = imageButton(bar, QStringLiteral("sbtn_NewEvent"), QStringLiteral("Insert1"),
                                QStringLiteral("Neue Veranstaltung erstellen Strg+N"), 32);
    sbtn_Open = imageButton(bar, QStringLiteral("sbtn_Open"), QStringLiteral("DirOpen"),
                            QStringLiteral("Veranstaltung öffnen Strg-O"), 32);
    sbtn_Lock = imageButton(bar, QStringLiteral("sbtn_Lock"), QStringLiteral("Lock"),
                            QStringLiteral("Veranstaltung für Änderungen sperren"), 32);
    sbtn_Close = imageButton(bar, QStringLiteral("sbtn_Close"), QStringLiteral("Close"),
                             QStringLiteral("Programm beenden"), 32);
    for (QToolButton* b : {sbtn_Back, sbtn_NewEvent, sbtn_Open, sbtn_Lock}) layout->addWidget(b);
    // Backups: a click saves one, the button's menu also restores one.
    m_backups = new BackupActions(m_dm, this, [this] { procBack(); });
    auto* backup = imageButton(bar, QStringLiteral("sbtn_Backup"), QStringLiteral("Save"), QString(), 32);
    // The button takes its icon, text and tooltip from the action, and a click triggers it. That
    // is why no hint is passed above.
    backup->setDefaultAction(m_backups->act_Backup);
    backup->setMenu(new QMenu(backup));
    backup->menu()->addActions({m_backups->act_Backup, m_backups->act_Restore});
    backup->menu()->addSeparator();
    backup->menu()->addActions({m_backups->act_ToServer, m_backups->act_SaveServerData});
    backup->menu()->addSeparator();
    QAction* demo = backup->menu()->addAction(QStringLiteral("Beispielveranstaltung anlegen"));
    demo->setObjectName(QStringLiteral("act_DemoEvent"));
    connect(demo, &QAction::triggered, this, guarded(this, &Tfrm_Main::procDemoEvent));
    // Splits the button: its face runs the default action and the arrow beside it opens the menu.
    backup->setPopupMode(QToolButton::MenuButtonPopup);
    layout->addWidget(backup);
    auto* live = imageButton(bar, QStringLiteral("sbtn_Live"), QStringLiteral("Live"),
                             QStringLiteral("Live-Ergebnisse"), 32);
    connect(live, &QToolButton::clicked, this, &Tfrm_Main::procLiveResults);
    layout->addWidget(live);
    layout->addStretch(1);
    // Has no icon name; the large question mark set below stands in its place, and the text-only
    // style makes it show.
    auto* handbook =
        imageButton(bar, QStringLiteral("sbtn_Handbook"), QString(), QStringLiteral("Handbuch (F1)"), 32);
    handbook->setText(QStringLiteral("?"));
    handbook->setToolButtonStyle(Qt::ToolButtonTextOnly);
    handbook->setStyleSheet(QStringLiteral("font-size: 20pt; font-weight: bold;"));
    connect(handbook, &QToolButton::clicked, this, [this] { Handbook::open(this); });
    layout->addWidget(handbook);
    layout->addWidget(sbtn_Close);
    connect(sbtn_Back, &QToolButton::clicked, this, guarded(this, &Tfrm_Main::procBack));
    connect(sbtn_NewEvent, &QToolButton::clicked, this, guarded(this, &Tfrm_Main::procNewEvent));
    connect(sbtn_Open, &QToolButton::clicked, this, guarded(this, &Tfrm_Main::procOpenEvent));
    connect(sbtn_Lock, &QToolButton::clicked, this, guarded(this, &Tfrm_Main::procLock));
    connect(sbtn_Close, &QToolButton::clicked, this, &QWidget::close);

    // Stays empty here and is filled by buildStyleMenu. Listening to the menu rather than its
    // entries means that entries can be rebuilt without connecting them again.
    m_styleMenu = new QMenu(this);
    m_styleMenu->setObjectName(QStringLiteral("mnu_Style"));
    connect(m_styleMenu, &QMenu::triggered, this, &Tfrm_Main::mnu_StyleClick);
    bar->setToolTip(QStringLiteral("Rechtsklick: Farbschema wählen"));
    bar->setContextMenuPolicy(Qt::CustomContextMenu);
    // The position arrives relative to the bar, while popup expects screen coordinates.
    connect(bar, &QWidget::customContextMenuRequested, this,
            [this, bar](const QPoint& pos) { m_styleMenu->popup(bar->mapToGlobal(pos)); });
}

void Tfrm_Main::buildStyleMenu() {
    // Also deletes the old entries, which the menu owns, so this can be called again after a
    // change of theme.
    m_styleMenu->clear();
    for (const QString& name : Themes::names()) {
        QAction* item = m_styleMenu->addAction(name);
        item->setCheckable(true);
        // The entries form no exclusive group, so a click does not untick the former one. Building
        // the menu again from sStyle puts the tick right; a style that is not among the names
        // leaves all unticked.
        item->setChecked(name == sStyle);
    }
}

// Builds the two left pages, the start picture as page 0 and the group list as page 1, and adds
// the move buttons to m_lockDependent.
QWidget* Tfrm_Main::buildLeftPanel() {
    m_left = new QStackedWidget(this);
    m_left->setFixedWidth(260);

    auto* start = new QWidget(m_left);
    auto* startLayout = new QVBoxLayout(start);
    auto* picture = new QLabel(start);
    picture->setObjectName(QStringLiteral("img_Start"));
    // Passing the pixel ratio keeps the picture sharp: at a ratio of 2 it is asked for at 256
    // pixels and still takes up 128 on the layout.
    picture->setPixmap(
        IconCollection::icon(QStringLiteral("Start128")).pixmap(QSize(128, 128), devicePixelRatioF()));
    picture->setAlignment(Qt::AlignCenter);
    auto* caption = new QLabel(QStringLiteral("Auswertung\nKranzlwett"), start);
    caption->setObjectName(QStringLiteral("lbl_Caption"));
    caption->setAlignment(Qt::AlignCenter);
    QFont font(QStringLiteral("serif"));
    font.setStyleHint(QFont::Serif);
    font.setBold(true);
    font.setPixelSize(21);
    caption->setFont(font);
    caption->setStyleSheet(QStringLiteral("color: #2e8b3a;"));
    // One part of the free height goes above the picture and two parts below the caption, so the
    // pair sits above the middle.
    startLayout->addStretch(1);
    startLayout->addWidget(picture);
    startLayout->addWidget(caption);
    startLayout->addStretch(2);
    m_left->addWidget(start);

    auto* groups = new QWidget(m_left);
    auto* groupLayout = new QVBoxLayout(groups);
    groupLayout->setContentsMargins(0, 0, 0, 0);
    groupLayout->setSpacing(2);
    lst_Gruppe = new PanelList(groups);
    lst_Gruppe->setObjectName(QStringLiteral("lst_Gruppe"));
    lst_Gruppe->setDataSource(&m_dm.DS_Gruppe, QStringLiteral("Bezeichnung"), QStringLiteral("Plattler"));
    lst_Gruppe->setContextMenuPolicy(Qt::ActionsContextMenu);
    auto* edit = new QAction(QStringLiteral("Gruppe bearbeiten"), lst_Gruppe);
    edit->setObjectName(QStringLiteral("mnu_EditGroup"));
    connect(edit, &QAction::triggered, this, guarded(this, &Tfrm_Main::procEditGroup));
    auto* remove = new QAction(QStringLiteral("Gruppe löschen"), lst_Gruppe);
    remove->setObjectName(QStringLiteral("mnu_DeleteGroup"));
    connect(remove, &QAction::triggered, this, guarded(this, &Tfrm_Main::procDeleteGroup));
    lst_Gruppe->addActions({edit, remove});
    // A double click does the same as "Gruppe bearbeiten" in the context menu.
    connect(lst_Gruppe, &QAbstractItemView::doubleClicked, this, guarded(this, &Tfrm_Main::procEditGroup));
    groupLayout->addWidget(lst_Gruppe, 1);

    auto* bar = new QHBoxLayout;
    sbtn_GroupUp = imageButton(groups, QStringLiteral("sbtn_GroupUp"), QStringLiteral("Up"),
                               QStringLiteral("Gruppe nach Oben verschieben"), 24);
    sbtn_GroupDown = imageButton(groups, QStringLiteral("sbtn_GroupDown"), QStringLiteral("Down"),
                                 QStringLiteral("Gruppe nach Unten verschieben"), 24);
    connect(sbtn_GroupUp, &QToolButton::clicked, this, guarded(this, &Tfrm_Main::procGroupUp));
    connect(sbtn_GroupDown, &QToolButton::clicked, this, guarded(this, &Tfrm_Main::procGroupDown));
    bar->addStretch(1);
    bar->addWidget(sbtn_GroupUp);
    bar->addWidget(sbtn_GroupDown);
    bar->addStretch(1);
    groupLayout->addLayout(bar);
    m_left->addWidget(groups);
    // buildEventPanel appends to the same list, so add to it here and never assign it.
    m_lockDependent << sbtn_GroupUp << sbtn_GroupDown;
    return m_left;
}

// Builds the tool bar from kToolBar, then finds the buttons again by name to connect them, and
// puts the participants' grid and the group's state line below. The table must be worked through
// before anything is wired, because the lookup finds only buttons that already exist.
QWidget* Tfrm_Main::buildEventPanel() {
    auto* panel = new QWidget(m_centre);
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    auto* toolBar = new QFrame(panel);
    toolBar->setObjectName(QStringLiteral("pnl_ToolBar"));
    toolBar->setFrameShape(QFrame::StyledPanel);
    auto* tools = new QHBoxLayout(toolBar);
    tools->setContentsMargins(2, 2, 2, 2);
    tools->setSpacing(1);
    for (const ToolButton& t : kToolBar)
        tools->addWidget(imageButton(toolBar, QLatin1String(t.name), QLatin1String(t.icon),
                                     QString::fromUtf8(t.hint), 32));
    tools->addStretch(1);
    layout->addWidget(toolBar);
    // The windows behind the other tool buttons are wired here when they land.
    const auto wire = [this, toolBar](const char* name, auto action) {
        // A name that is missing from kToolBar gives a null button: Qt prints a warning and the
        // connection is not made. The action may be a method of this class or a lambda.
        connect(toolBar->findChild<QToolButton*>(QLatin1String(name)), &QToolButton::clicked, this,
                guarded(this, action));
    };
    wire("sbtn_NewGroup", &Tfrm_Main::procNewGroup);
    wire("sbtn_NewParticipant", &Tfrm_Main::procNewParticipant);
    wire("sbtn_ParticipantFromList", &Tfrm_Main::procParticipantFromList);
    wire("sbtn_RemoveParticipant", &Tfrm_Main::procRemoveParticipant);
    wire("sbtn_StartNumbers", &Tfrm_Main::procStartNumbers);
    wire("sbtn_ScoreEntry", &Tfrm_Main::procScoreEntry);
    wire("sbtn_TieBreak", &Tfrm_Main::procTieBreak);
    // The lambdas read m_printActions and m_scoreboard at the click, so these objects may be
    // created after the layout, as long as they exist before the first click.
    wire("sbtn_PrintStartList", [this] { m_printActions->printStartList(); });
    wire("sbtn_GroupResult", [this] { m_printActions->printGroupResult(); });
    wire("sbtn_OverallResult", [this] { m_printActions->printOverallResult(); });
    wire("sbtn_SpecialList", [this] { m_printActions->printSpecialList(); });
    wire("sbtn_JudgesMarks", [this] { m_printActions->printJudgesMarks(); });
    wire("sbtn_Scoreboard", [this] { m_scoreboard->procScoreboardButton(); });
    wire("sbtn_JudgesLists", [this] {
        // The dialog lives on the stack: exec blocks until it closes, and it is destroyed right
        // afterwards.
        Tfrm_RichterListendruck frm(m_dm, *frxReport1, this);
        frm.exec();
    });
    wire("sbtn_Chart", [this] {
        // 0 stands for no current group; the chart then does not open, and tbl_Gruppe is not read
        // below without a record.
        if (currentGroupId() == 0)
            return;
        Tfrm_Diagramm frm(m_dm, this);
        // The group's id and name must be set before exec, since the dialog gets them no other
        // way.
        frm.iGruppe_id = currentGroupId();
        frm.sGruppe = m_dm.tbl_Gruppe.value(QStringLiteral("Bezeichnung")).toString().trimmed();
        frm.exec();
    });
    // These five change groups, participants or start numbers. Score entry and the tie-break are
    // not put into the list, and neither are the printing buttons.
    for (const char* name : {"sbtn_NewGroup", "sbtn_NewParticipant", "sbtn_RemoveParticipant",
                             "sbtn_StartNumbers", "sbtn_ParticipantFromList"})
        m_lockDependent << toolBar->findChild<QToolButton*>(QLatin1String(name));

    grd_Teilnehmer = new DataGrid(panel);
    grd_Teilnehmer->setObjectName(QStringLiteral("grd_Teilnehmer"));
    // Each pair is a column of the query followed by the heading shown for it.
    grd_Teilnehmer->setDataSource(&m_dm.DSqry_GrpTeiln, {{"Nr", "Nr"},
                                                         {"Nachname", "Nachname"},
                                                         {"Vorname", "Vorname"},
                                                         {"Geschlecht", "G."},
                                                         {"Verein", "Verein"},
                                                         {"Wertung", "Wertung"},
                                                         {"Alle", "Alle"},
                                                         {"Rittern", "Rittern"},
                                                         {"Platz", "Platz"}});
    grd_Teilnehmer->setRowStyle([this](int row) {
        // Abgesagt sets the second flag, where the event list sets the first from Locked.
        return DataGrid::RowStyle{false, m_dm.qry_GrpTeiln.valueAt(row, QStringLiteral("Abgesagt")).toBool()};
    });
    connect(grd_Teilnehmer, &QAbstractItemView::doubleClicked, this,
            guarded(this, &Tfrm_Main::procParticipantDoubleClick));
    layout->addWidget(grd_Teilnehmer, 1);
    lbl_GroupState = new QLabel(panel);
    lbl_GroupState->setObjectName(QStringLiteral("lbl_GroupState"));
    lbl_GroupState->setWordWrap(true);
    lbl_GroupState->setContentsMargins(4, 2, 4, 2);
    layout->addWidget(lbl_GroupState);
    return panel;
}

// The window's keys work before its controls see them; a key whose action is off goes on to the
// control that has the focus.
void Tfrm_Main::buildShortcuts() {
    // Creates an action with its keys and adds it to the window; without addAction the keys would
    // not respond. The action is returned so that those which are switched on and off later can be
    // stored in a member.
    const auto key = [this](const char* name, const QList<QKeySequence>& keys, auto action) {
        auto* act = new QAction(this);
        act->setObjectName(QLatin1String(name));
        act->setShortcuts(keys);
        connect(act, &QAction::triggered, this, guarded(this, action));
        addAction(act);
        return act;
    };
    act_NewEvent = key("act_NewEvent", {Qt::CTRL | Qt::Key_N}, &Tfrm_Main::procNewEvent);
    // Unlike act_NewEvent, this action stays enabled while an event is open. The key is then taken
    // and does nothing, instead of being passed on to the focused control.
    key("act_OpenEvent", {Qt::CTRL | Qt::Key_O}, [this] {
        if (!m_eventOpen)
            procOpenEvent();
    });
    // Qt::Key_Return is the main key and Qt::Key_Enter the one on the number pad, so both are
    // needed. procUpdateShortcuts switches the action off in an open event, which leaves Return to
    // the controls there.
    act_EditEvent = key("act_EditEvent", {Qt::Key_Return, Qt::Key_Enter}, &Tfrm_Main::procEditEvent);
    key("act_NewParticipant", {Qt::CTRL | Qt::Key_T}, &Tfrm_Main::procNewParticipant);
    act_ParticipantFromList =
        key("act_ParticipantFromList", {Qt::Key_F3}, &Tfrm_Main::procParticipantFromList);
    key("act_RichterGrafiken", {Qt::CTRL | Qt::ALT | Qt::Key_G}, [this] { procRichterGrafiken(m_dm, this); });
    key("act_Report", {Qt::CTRL | Qt::ALT | Qt::Key_R}, [this] { showReportDesigner(); });

    // Keys of the grids: only while a grid has the focus.
    act_DeleteEvent = key("act_DeleteEvent", {Qt::CTRL | Qt::Key_Delete}, &Tfrm_Main::procDeleteEvent);
    act_ExportGrid = key("act_ExportGrid", {Qt::CTRL | Qt::ALT | Qt::Key_X}, [this] {
        // The grid is looked up when the key is pressed, so whichever grid has the focus is
        // exported. The cast gives null for other controls, and nothing happens.
        if (const auto* grid = qobject_cast<DataGrid*>(QApplication::focusWidget()))
            procExportGridToExcel(this, *grid, gridExportFolder());
    });
    // From here on each change of focus in the program runs procUpdateShortcuts. The actions and
    // the grid it uses without a check must therefore exist before the next focus change.
    connect(qApp, &QApplication::focusChanged, this, &Tfrm_Main::procUpdateShortcuts);
}

// Sets the state of the keys from m_eventOpen, the lock and the focus. The focus signal covers
// only the last of these, so it must also be called when an event is opened, closed, locked or
// unlocked.
void Tfrm_Main::procUpdateShortcuts() {
    for (QAction* eventList : {act_NewEvent, act_EditEvent}) eventList->setEnabled(!m_eventOpen);
    // The lock is asked for only while an event is open.
    act_ParticipantFromList->setEnabled(m_eventOpen && !isEventLocked(m_dm));
    act_Presenter->setEnabled(m_eventOpen);
    act_Gruppe->setEnabled(m_eventOpen);
    // Needs the focus as well, so Ctrl+Delete in another control does not delete an event.
    act_DeleteEvent->setEnabled(!m_eventOpen && grd_Veranstaltung->hasFocus());
    const auto* grid = qobject_cast<DataGrid*>(QApplication::focusWidget());
    // A grid in a dialog or another window can have the focus too; comparing the windows keeps
    // this key to the main window's own grids.
    act_ExportGrid->setEnabled(grid && grid->window() == this);
}

// --- laying the window out again as it changes size ---

int Tfrm_Main::groupRowCount(int listHeight, int pixelsPerInch) {
    // 592 pixels at 96 dpi is the height that holds ten rows, scaled to the screen: at 144 dpi it
    // becomes 888.
    const int panel = roundHalfEven(592.0 * pixelsPerInch / 96.0);
    // Gives the rows in proportion to the height: at 96 dpi a list 300 pixels high gets 3000 / 592
    // = 5.07, so 5 rows, and one of 148 gets exactly 2.5, so 2. A list with no height yet would
    // get 0 and is held at 1.
    return qMax(1, roundHalfEven(10.0 * listHeight / panel));
}

// The frame already takes its width from the edge, so the margin is reduced by it: a frame of 1
// leaves a margin of 4. The row count is then set anew from the list's present height.
void Tfrm_Main::FormResize() {
    // The close button keeps 5 pixels to the right edge of the top bar, whatever its frame.
    m_topBar->layout()->setContentsMargins(4, 2, 5 - m_topBar->frameWidth(), 2);
    // Falls back to 96 dpi while the window has no screen.
    const int ppi = screen() ? qRound(screen()->logicalDotsPerInch()) : 96;
    lst_Gruppe->setRowCount(groupRowCount(lst_Gruppe->height(), ppi));
}

void Tfrm_Main::resizeEvent(QResizeEvent* event) {
    Tfrm_BaseForm::resizeEvent(event);
    // Uses the top bar's layout and the group list without a check, so buildLayout must have run
    // before the first resize event arrives.
    FormResize();
}
