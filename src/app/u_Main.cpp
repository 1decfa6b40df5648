#include "u_Main.h"

#include "BackupActions.h"
#include "LiveResultsWindow.h"
#include "admin/u_Gruppe.h"
#include "admin/u_Nummern.h"
#include "admin/u_Person.h"
#include "admin/u_PersonSearch.h"
#include "admin/u_Veranstaltung.h"
#include "data/CompetitionFacts.h"
#include "data/MarkJournal.h"
#include "data/u_dm.h"
#include "entry/u_RitternGruppe.h"
#include "entry/u_WertungGruppe.h"
#include "live/LiveResults.h"
#include "platform/desktop/IniFile.h"
#include "platform/report/widgets/ReportRunner.h"
#include "platform/sql/SqlError.h"
#include "platform/sql/SqlText.h"
#include "reports/PrintActions.h"
#include "reports/u_Diagramm.h"
#include "reports/u_ReportDesigner.h"
#include "reports/u_RichterListendruck.h"
#include "scoreboard/u_TurnierDisplay.h"
#include "scoreboard/u_TurnierDisplaySettings.h"
#include "scoring/DemoEvent.h"
#include "scoring/GroupStatus.h"
#include "ui/DataGrid.h"
#include "ui/DbAction.h"
#include "ui/Dialogs.h"
#include "ui/GridExport.h"
#include "ui/Handbook.h"
#include "ui/IconCollection.h"
#include "ui/ImageButton.h"
#include "ui/PanelList.h"
#include "ui/Themes.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QRegularExpression>
#include <QSaveFile>
#include <QScreen>
#include <QSpinBox>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>

namespace {

const QString kCaption = QStringLiteral("Kranzlwett");

// Round of the toolkit: to the nearest integer, halves to the even neighbour.
int roundHalfEven(double value) {
    return int(std::nearbyint(value));
}

// A theme menu item's caption without the accelerator mark a menu may have put in.
QString themeName(const QAction& item) {
    QString caption = item.text();
    const qsizetype mark = caption.indexOf('&');
    if (mark >= 0)
        caption.remove(mark, 1);
    return caption;
}

struct ToolButton {
    const char* name;
    const char* icon;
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

}  // namespace

Tfrm_Main::Tfrm_Main(Tdm& dm, QWidget* parent)
    : Tfrm_BaseForm(parent),
      m_dm(dm),
      frxReport1(std::make_unique<ReportRunner>(dm.Db, dm.programFolder(), this)),
      m_printActions(std::make_unique<PrintActions>(dm, *frxReport1)) {
    // The main window keeps its placement directly under the organisation: no FormCreate() here.
    setObjectName(QStringLiteral("frm_Main"));
    frxReport1->setTemplateEditor([this](const QString& file) { showReportDesigner(file); });
    setWindowFlags(Qt::Window);
    setWindowTitle(kCaption);
    setWindowIcon(IconCollection::icon(QStringLiteral("Start128")));
    // The designed size, as far as the screen holds it.
    resize(QSize(1116, 788).boundedTo(screen()->availableGeometry().size()));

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
    grd_Veranstaltung->setRowStyle([this](int row) {
        return DataGrid::RowStyle{m_dm.tbl_Veranstaltung.valueAt(row, QStringLiteral("Locked")).toBool(),
                                  false};
    });
    grd_Veranstaltung->setPlaceholderText(
        QStringLiteral("Noch keine Veranstaltung – mit Strg+N eine neue anlegen."));
    grd_Veranstaltung->setContextMenuPolicy(Qt::ActionsContextMenu);
    auto* copy = new QAction(QStringLiteral("Veranstaltung mit Gruppen kopieren..."), grd_Veranstaltung);
    copy->setObjectName(QStringLiteral("mnu_CopyEvent"));
    connect(copy, &QAction::triggered, this, guarded(this, &Tfrm_Main::procCopyEvent));
    grd_Veranstaltung->addAction(copy);
    connect(grd_Veranstaltung, &QAbstractItemView::doubleClicked, this,
            guarded(this, &Tfrm_Main::procEditEvent));
    m_centre->addWidget(grd_Veranstaltung);
    m_centre->addWidget(buildEventPanel());
    body->addWidget(m_centre, 1);
    root->addLayout(body, 1);

    // The lock button always describes the current event, however the event list moved.
    Table* events = &m_dm.tbl_Veranstaltung;
    connect(events, &Cursor::scrolled, this, &Tfrm_Main::procUpdateLockButton);
    connect(events, &Cursor::rowChanged, this, &Tfrm_Main::procUpdateLockButton);
    connect(events, &Cursor::rowsReset, this, &Tfrm_Main::procUpdateLockButton);
    connect(&m_dm, &Tdm::GruppeAfterScroll, this, [this] {
        if (m_eventOpen)
            UpdateGruppe();
    });
    qApp->installEventFilter(this);
    act_Presenter = new QAction(QStringLiteral("Anzeigetafel"), this);
    act_Presenter->setObjectName(QStringLiteral("act_Presenter"));
    connect(act_Presenter, &QAction::triggered, this, &Tfrm_Main::procPresenter);
    act_Gruppe = new QAction(QStringLiteral("Gruppe anzeigen"), this);
    act_Gruppe->setObjectName(QStringLiteral("act_Gruppe"));
    connect(act_Gruppe, &QAction::triggered, this, &Tfrm_Main::procGruppe);

    // FormCreate: the event list in front, then the theme of the last run.
    procBack();
    IniFile kw(m_dm.kwIniPath());
    sStyle = Themes::current();
    applyStyle(
        kw.readString(QStringLiteral("Style"), QStringLiteral("Last"), QStringLiteral("Wedgewood Light")));
    buildStyleMenu();
}

void Tfrm_Main::buildTopBar(QFrame* bar) {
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
    backup->setDefaultAction(m_backups->act_Backup);
    backup->setMenu(new QMenu(backup));
    backup->menu()->addActions({m_backups->act_Backup, m_backups->act_Restore});
    QAction* demo = backup->menu()->addAction(QStringLiteral("Beispielveranstaltung anlegen"));
    demo->setObjectName(QStringLiteral("act_DemoEvent"));
    connect(demo, &QAction::triggered, this, guarded(this, &Tfrm_Main::procDemoEvent));
    backup->setPopupMode(QToolButton::MenuButtonPopup);
    layout->addWidget(backup);
    auto* live = imageButton(bar, QStringLiteral("sbtn_Live"), QStringLiteral("Live"),
                             QStringLiteral("Live-Ergebnisse"), 32);
    connect(live, &QToolButton::clicked, this, &Tfrm_Main::procLiveResults);
    layout->addWidget(live);
    layout->addStretch(1);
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

    m_styleMenu = new QMenu(this);
    m_styleMenu->setObjectName(QStringLiteral("mnu_Style"));
    connect(m_styleMenu, &QMenu::triggered, this, &Tfrm_Main::mnu_StyleClick);
    bar->setToolTip(QStringLiteral("Rechtsklick: Farbschema wählen"));
    bar->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(bar, &QWidget::customContextMenuRequested, this,
            [this, bar](const QPoint& pos) { m_styleMenu->popup(bar->mapToGlobal(pos)); });
}

QWidget* Tfrm_Main::buildLeftPanel() {
    m_left = new QStackedWidget(this);
    m_left->setFixedWidth(260);

    auto* start = new QWidget(m_left);
    auto* startLayout = new QVBoxLayout(start);
    auto* picture = new QLabel(start);
    picture->setObjectName(QStringLiteral("img_Start"));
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
    m_lockDependent << sbtn_GroupUp << sbtn_GroupDown;
    return m_left;
}

Tfrm_Main::~Tfrm_Main() = default;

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
    wire("sbtn_PrintStartList", [this] { m_printActions->printStartList(); });
    wire("sbtn_GroupResult", [this] { m_printActions->printGroupResult(); });
    wire("sbtn_OverallResult", [this] { m_printActions->printOverallResult(); });
    wire("sbtn_SpecialList", [this] { m_printActions->printSpecialList(); });
    wire("sbtn_JudgesMarks", [this] { m_printActions->printJudgesMarks(); });
    wire("sbtn_Scoreboard", &Tfrm_Main::procScoreboardButton);
    wire("sbtn_JudgesLists", [this] {
        Tfrm_RichterListendruck frm(m_dm, *frxReport1, this);
        frm.exec();
    });
    wire("sbtn_Chart", [this] {
        if (currentGroupId() == 0)
            return;
        Tfrm_Diagramm frm(m_dm, this);
        frm.iGruppe_id = currentGroupId();
        frm.sGruppe = m_dm.tbl_Gruppe.value(QStringLiteral("Bezeichnung")).toString().trimmed();
        frm.exec();
    });
    for (const char* name : {"sbtn_NewGroup", "sbtn_NewParticipant", "sbtn_RemoveParticipant",
                             "sbtn_StartNumbers", "sbtn_ParticipantFromList"})
        m_lockDependent << toolBar->findChild<QToolButton*>(QLatin1String(name));

    grd_Teilnehmer = new DataGrid(panel);
    grd_Teilnehmer->setObjectName(QStringLiteral("grd_Teilnehmer"));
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

void Tfrm_Main::buildStyleMenu() {
    m_styleMenu->clear();
    for (const QString& name : Themes::names()) {
        QAction* item = m_styleMenu->addAction(name);
        item->setCheckable(true);
        item->setChecked(name == sStyle);
    }
}

void Tfrm_Main::applyStyle(const QString& name) {
    if (!Themes::apply(name)) {
        Dialogs::error(
            this, QStringLiteral("Das Farbschema „%1“ kann nicht angewendet werden.").arg(shortened(name)));
        return;
    }
    sStyle = name;
}

void Tfrm_Main::showReportDesigner(const QString& file) {
    if (!frm_ReportDesigner)
        frm_ReportDesigner = std::make_unique<Tfrm_ReportDesigner>(Tfrm_ReportDesigner::Variant::MainProgram,
                                                                   m_dm.Db, m_dm.programFolder(), this);
    if (!file.isEmpty() && !frm_ReportDesigner->openTemplate(file))
        return;
    frm_ReportDesigner->exec();
}

void Tfrm_Main::mnu_StyleClick(QAction* item) {
    for (QAction* a : m_styleMenu->actions()) a->setChecked(false);
    applyStyle(themeName(*item));
    for (QAction* a : m_styleMenu->actions()) a->setChecked(themeName(*a) == sStyle);
    repaint();
}

void Tfrm_Main::UpdateGruppe() {
    Table& groups = m_dm.tbl_Gruppe;
    m_dm.qry_GrpTeiln.close();
    m_dm.qry_GrpTeiln.setParam(QStringLiteral("Gruppe_id"), groups.isOpen() && groups.recNo() >= 0
                                                                ? groups.value(QStringLiteral("id"))
                                                                : QVariant());
    m_dm.qry_GrpTeiln.open();
    grd_Teilnehmer->setDisplayFormat(
        {QStringLiteral("Wertung"), QStringLiteral("Alle"), QStringLiteral("Rittern")},
        QStringLiteral("0.0"));
    showGroupState();
}

void Tfrm_Main::showGroupState() {
    const Table& groups = m_dm.tbl_Gruppe;
    if (!groups.isOpen() || groups.recNo() < 0) {
        lbl_GroupState->clear();
        return;
    }
    try {
        const GroupStatus status = groupStatus(m_dm, groups.value(QStringLiteral("id")).toInt());
        const char* colour = status.state == GroupStatus::State::Provisional ? "#a0281e"
                             : status.state == GroupStatus::State::Final     ? "#1e5a32"
                                                                             : "#555555";
        lbl_GroupState->setStyleSheet(
            QStringLiteral("color: %1; font-weight: bold;").arg(QLatin1String(colour)));
        lbl_GroupState->setText(status.text());
    } catch (const SqlError& e) {
        lbl_GroupState->setText(e.text());
    }
}

void Tfrm_Main::procOpenEvent() {
    Table& events = m_dm.tbl_Veranstaltung;
    if (!events.isOpen() || events.recNo() < 0 || events.value(QStringLiteral("id")).isNull()) {
        Dialogs::information(this, QStringLiteral("Bitte zuerst eine Veranstaltung erstellen."));
        return;
    }
    for (QToolButton* b : {sbtn_NewEvent, sbtn_Open, sbtn_Lock}) b->hide();
    sbtn_Back->show();
    m_centre->setCurrentIndex(1);
    m_left->setCurrentIndex(1);
    m_eventOpen = true;

    UpdateGruppe();
    setWindowTitle(events.value(QStringLiteral("Bezeichnung")).toString().trimmed());
    lst_Gruppe->setFocus();
    QCoreApplication::processEvents();
    FormResize();

    const bool locked = isEventLocked(m_dm);
    for (QToolButton* b : m_lockDependent) b->setEnabled(!locked);

    if (m_dm.tbl_VereinVeranstalter.isOpen())
        m_dm.tbl_VereinVeranstalter.locate({QStringLiteral("id")},
                                           {events.value(QStringLiteral("Verein_id"))});
}

void Tfrm_Main::procBack() {
    for (QToolButton* b : {sbtn_NewEvent, sbtn_Open, sbtn_Lock}) b->show();
    sbtn_Back->hide();
    m_eventOpen = false;
    m_left->setCurrentIndex(0);
    m_centre->setCurrentIndex(0);
    setWindowTitle(kCaption);
}

void Tfrm_Main::procLock() {
    Table& events = m_dm.tbl_Veranstaltung;
    if (!events.isOpen() || events.recNo() < 0)
        return;
    events.edit();
    events.setValue(QStringLiteral("Locked"), !events.value(QStringLiteral("Locked")).toBool());
    events.post();
    procUpdateLockButton();
}

void Tfrm_Main::procUpdateLockButton() {
    const bool locked = isEventLocked(m_dm);
    sbtn_Lock->setIcon(IconCollection::icon(locked ? QStringLiteral("Unlock") : QStringLiteral("Lock")));
    sbtn_Lock->setToolTip(locked ? QStringLiteral("Veranstaltung entsperren")
                                 : QStringLiteral("Veranstaltung für Änderungen sperren"));
}

void Tfrm_Main::procDeleteEvent() {
    Table& events = m_dm.tbl_Veranstaltung;
    if (!events.isOpen() || events.recNo() < 0)
        return;
    if (Dialogs::confirmation(this, QStringLiteral("Datensatz löschen?")) != QMessageBox::Yes)
        return;
    Transaction transaction(m_dm.Db);
    MarkJournal::removeEvent(m_dm.Db, events.value(QStringLiteral("id")).toInt());
    events.remove();
    transaction.commit();
}

void Tfrm_Main::procDemoEvent() {
    procBack();
    const int id = DemoEvent(m_dm).create();
    m_dm.tbl_Veranstaltung.refresh();
    m_dm.tbl_Veranstaltung.locate({QStringLiteral("id")}, {id});
}

QString Tfrm_Main::failedCopyFile() {
    return QDir(QStandardPaths::writableLocation(QStandardPaths::CacheLocation))
        .filePath(QStringLiteral("slsql.sql"));
}

void Tfrm_Main::procCopyEvent() {
    Table& events = m_dm.tbl_Veranstaltung;
    if (!events.isOpen() || events.recNo() < 0)
        return;
    QString title;
    if (!Dialogs::inputQuery(this, QStringLiteral("Abfrage"), QStringLiteral("Neue Bezeichnung"), title))
        return;
    const Tdm::EventCopy copy = m_dm.copyEvent(events.value(QStringLiteral("id")).toInt(), title);
    events.refresh();
    events.locate({QStringLiteral("id")}, {copy.id});
    if (!copy.failedGroupScript.isEmpty()) {
        Dialogs::message(this, QStringLiteral("Fehler beim Gruppen kopieren."));
        QDir().mkpath(QFileInfo(failedCopyFile()).absolutePath());
        QSaveFile file(failedCopyFile());
        if (file.open(QIODevice::WriteOnly)) {
            file.write(copy.failedGroupScript.toUtf8() + '\n');
            file.commit();
        }
    }
    m_dm.tbl_Gruppe.refresh();
}

void Tfrm_Main::procEditGroup() {
    if (isEventLocked(m_dm))
        return;
    if (!m_dm.tbl_Gruppe.isOpen() || m_dm.tbl_Gruppe.recNo() < 0)
        return;
    Tfrm_Gruppe editor(m_dm, this);
    editor.procUpdateButtons(false);
    editor.exec();
    m_dm.tbl_Gruppe.refresh();
}

void Tfrm_Main::procNewGroup() {
    if (isEventLocked(m_dm))
        return;
    Tfrm_Gruppe editor(m_dm, this);
    m_dm.tbl_Gruppe.insert();
    m_dm.tbl_Gruppe.setValue(QStringLiteral("Durchgaenge"), 1);
    editor.exec();
    m_dm.tbl_Gruppe.refresh();
    UpdateGruppe();
}

void Tfrm_Main::procNewEvent() {
    Table& events = m_dm.tbl_Veranstaltung;
    Tfrm_Veranstaltung editor(m_dm, this);
    editor.setReportRunner(*frxReport1);
    events.insert();
    editor.procUpdateButtons(true);
    events.setValue(QStringLiteral("AnzRitter"), 3);
    events.setValue(QStringLiteral("Auswertung"), QStringLiteral("Summe"));
    events.setValue(QStringLiteral("ListenMitNamen"), false);
    events.setValue(QStringLiteral("MarkMin"), 0.0);
    events.setValue(QStringLiteral("MarkMax"), 10.0);
    editor.exec();
    events.refresh();
}

void Tfrm_Main::procEditEvent() {
    Table& events = m_dm.tbl_Veranstaltung;
    if (!events.isOpen() || events.recNo() < 0)
        return;
    Tfrm_Veranstaltung editor(m_dm, this);
    editor.setReportRunner(*frxReport1);
    editor.procUpdateButtons(false);
    editor.exec();
    events.refresh();
}

void Tfrm_Main::procDeleteGroup() {
    Table& groups = m_dm.tbl_Gruppe;
    if (!groups.isOpen() || groups.recNo() < 0)
        return;
    const QString name = groups.value(QStringLiteral("Bezeichnung")).toString().trimmed();
    if (Dialogs::confirmation(this, QStringLiteral("Gruppe ") + name +
                                        QStringLiteral(" wirklich löschen?")) != QMessageBox::Yes)
        return;
    const int id = groups.value(QStringLiteral("id")).toInt();
    Query& qry = m_dm.qry;
    qry.setSql(QStringLiteral("select Count(*) from Teilnehmer where Gruppe_id=%1").arg(id));
    qry.open();
    if (qry.valueAt(0, 0).toInt() >= 1) {
        Dialogs::information(this, QStringLiteral("Bitte zuerst die Teilnehmer aus der Gruppe entfernen."));
        return;
    }
    {
        Transaction transaction(m_dm.Db);
        qry.execSql(QStringLiteral("delete from Gruppe_Richter where Gruppe_id=%1").arg(id));
        groups.remove();
        transaction.commit();
    }
    groups.refresh();
    QCoreApplication::processEvents();
}

void Tfrm_Main::moveGroup(bool up) {
    Table& groups = m_dm.tbl_Gruppe;
    if (!groups.isOpen() || groups.recNo() < 0)
        return;
    const int neighbour = groups.recNo() + (up ? -1 : 1);
    if (neighbour < 0 || neighbour >= groups.recordCount())
        return;
    const QVariant id = groups.value(QStringLiteral("id"));
    const QVariant sort = groups.value(QStringLiteral("Sort"));
    if (up)
        groups.prior();
    else
        groups.next();
    const QVariant neighbourId = groups.value(QStringLiteral("id"));
    const QVariant neighbourSort = groups.value(QStringLiteral("Sort"));
    const auto number = [](const QVariant& v) {
        return v.isNull() ? QStringLiteral("NULL") : QString::number(v.toInt());
    };
    Query& qry = m_dm.qry;
    qry.execSql(
        QStringLiteral("update Gruppe set Sort=%1 where id=%2;\nupdate Gruppe set Sort=%3 where id=%4;")
            .arg(number(sort), number(neighbourId), number(neighbourSort), number(id)));
    groups.refresh();
    UpdateGruppe();
}

void Tfrm_Main::procGroupUp() {
    moveGroup(true);
}

void Tfrm_Main::procGroupDown() {
    moveGroup(false);
}

int Tfrm_Main::currentGroupId() const {
    const Table& groups = m_dm.tbl_Gruppe;
    return groups.isOpen() && groups.recNo() >= 0 ? groups.value(QStringLiteral("id")).toInt() : 0;
}

bool Tfrm_Main::groupMissing() {
    if (currentGroupId() != 0)
        return false;
    // A participant always belongs to a group.
    Dialogs::information(this, QStringLiteral("Bitte zuerst eine Gruppe erstellen."));
    return true;
}

void Tfrm_Main::selectParticipant(const QVariant& personId) {
    if (!personId.isNull())
        m_dm.qry_GrpTeiln.locate({QStringLiteral("id")}, {personId});
}

namespace {

// Once score entry has begun for the group, no participant may join it.
bool marksRefuseNewParticipants(QWidget* parent, Tdm& dm, int group) {
    if (dm.funcGruppeWertungenNeu(group))
        return false;
    Dialogs::confirmation(
        parent,
        QStringLiteral("Es wurde bei der Gruppe schon mit der Eingabe von Wertungen begonnen.") +
            QStringLiteral("\n\r") + QStringLiteral("Keine Erfassung weiterer Teilnehmer mehr möglich!"),
        QMessageBox::Ok);
    return true;
}

}  // namespace

void Tfrm_Main::procNewParticipant() {
    if (isEventLocked(m_dm))
        return;
    if (marksRefuseNewParticipants(this, m_dm, currentGroupId()))
        return;
    if (!m_eventOpen || groupMissing())
        return;
    Tfrm_Person frm(m_dm, this);
    frm.bRichter = false;
    if (frm.exec() == QDialog::Accepted) {
        const QString vorname = frm.edt_Vorname->text();
        const QString nachname = frm.edt_Nachname->text();
        const int verein = frm.selectedVereinId();
        const int geschlecht = frm.cbx_Geschlecht->currentIndex() + 1;
        const int jahrgang = frm.edt_Jahrgang->value();
        Table& persons = m_dm.tbl_Person;
        Transaction transaction(m_dm.Db);
        // The same person: the same names in any case, the same club and sex.
        QVariant person;
        if (persons.locate({QStringLiteral("Vorname"), QStringLiteral("Nachname"),
                            QStringLiteral("Verein_id"), QStringLiteral("Geschlecht")},
                           {vorname, nachname, verein, geschlecht}, true)) {
            person = persons.value(QStringLiteral("id"));
        } else {
            persons.insert();
            persons.setValue(QStringLiteral("Vorname"), vorname);
            persons.setValue(QStringLiteral("Nachname"), nachname);
            persons.setValue(QStringLiteral("Verein_id"), verein);
            persons.setValue(QStringLiteral("Geschlecht"), geschlecht);
            if (jahrgang > 1900)
                persons.setValue(QStringLiteral("Jahrgang"), jahrgang);
            persons.post();
            person = persons.lastAutoInc();
        }
        insertParticipant(person.toInt());
        transaction.commit();
        UpdateGruppe();
        selectParticipant(person);
        return;
    }
    UpdateGruppe();
}

void Tfrm_Main::procParticipantFromList() {
    if (marksRefuseNewParticipants(this, m_dm, currentGroupId()) || groupMissing())
        return;
    Tfrm_PersonSearch frm(m_dm, this);
    frm.exec();
    if (frm.bOK)
        insertParticipant(frm.iPersonId);
    UpdateGruppe();
    if (frm.bOK)
        selectParticipant(frm.iPersonId);
}

void Tfrm_Main::insertParticipant(int personId) {
    m_dm.qry.execSql(
        QStringLiteral("insert into Teilnehmer (Person_id, Gruppe_id, Abgesagt) values (%1, %2, FALSE)")
            .arg(personId)
            .arg(currentGroupId()));
}

void Tfrm_Main::procRemoveParticipant() {
    Query& list = m_dm.qry_GrpTeiln;
    const int group = currentGroupId();
    if (!m_eventOpen || group == 0 || !list.isOpen() || list.recNo() < 0)
        return;
    const QVariant person = list.value(QStringLiteral("id"));

    Query& qry = m_dm.qry;
    qry.setSql(QStringLiteral("select Nr from Teilnehmer where Gruppe_id=%1 order by 1").arg(group));
    qry.open();
    const int highest = qry.valueAt(qry.recordCount() - 1, 0).toInt();
    qry.close();

    QString name;
    if (m_dm.tbl_Person.locate({QStringLiteral("id")}, {person}))
        name = '"' + m_dm.tbl_Person.value(QStringLiteral("Vorname")).toString() + ' ' +
               m_dm.tbl_Person.value(QStringLiteral("Nachname")).toString() + QStringLiteral("\" ");
    if (list.value(QStringLiteral("Wertung")).toDouble() > 0.1)
        name += QStringLiteral(" (mit Wertungen)");

    // The row to select afterwards: the next one; after the last row the one two above it; none
    // when that would lie before the first row.
    const int row = list.recNo();
    const int noted = row + 1 < list.recordCount() ? row + 1 : row - 2;
    const QVariant notedPerson = list.valueAt(noted, QStringLiteral("id"));

    const QString where =
        QStringLiteral("where Gruppe_id=%1\nand Person_id=%2").arg(group).arg(person.toInt());
    if (highest > 1) {
        const auto answer =
            Dialogs::confirmation(this,
                                  QStringLiteral("Teilnehmer ") + name +
                                      QStringLiteral(" entfernen (Ja) oder deaktivieren (Absage) (Nein)?"),
                                  QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        if (answer == QMessageBox::No) {
            m_dm.qry.execSql(QStringLiteral("Update Teilnehmer set Abgesagt=True\n") + where);
            UpdateGruppe();
            selectParticipant(notedPerson);
            return;
        }
        if (answer != QMessageBox::Yes)
            return;
    }
    if (Dialogs::confirmation(this, QStringLiteral("Teilnehmer ") + name +
                                        QStringLiteral(" wirklich aus der Gruppe entfernen?")) ==
        QMessageBox::Yes) {
        qry.setSql(QStringLiteral("select id from Teilnehmer ") + where);
        qry.open();
        const QVariant id = qry.valueAt(0, 0);
        qry.close();
        if (!id.isNull())
            m_dm.qry.execSql(QStringLiteral("delete from Teilnehmer where id=%1;\n"
                                            "delete from Wertung where Teilnehmer_id=%1;\n"
                                            "delete from Rittern where Teilnehmer_Rittern_id in\n"
                                            "(select id from Teilnehmer_Rittern where Teilnehmer_id=%1);\n"
                                            "delete from Teilnehmer_Rittern where Teilnehmer_id=%1;")
                                 .arg(id.toInt()));
    }
    UpdateGruppe();
    selectParticipant(notedPerson);
}

void Tfrm_Main::procParticipantDoubleClick() {
    Query& list = m_dm.qry_GrpTeiln;
    if (isEventLocked(m_dm) || !list.isOpen() || list.recNo() < 0)
        return;
    const QVariant person = list.value(QStringLiteral("id"));
    if (list.value(QStringLiteral("Abgesagt")).toBool() &&
        Dialogs::confirmation(this, QStringLiteral("Teilnehmer wieder aktiv setzen?")) == QMessageBox::Yes) {
        m_dm.qry.execSql(
            QStringLiteral("Update Teilnehmer set Abgesagt=False\nwhere Gruppe_id=%1\nand Person_id=%2")
                .arg(currentGroupId())
                .arg(person.toInt()));
        UpdateGruppe();
        selectParticipant(person);
        return;
    }
    procCorrectPerson(person);
}

void Tfrm_Main::procCorrectPerson(const QVariant& personId) {
    Table& persons = m_dm.tbl_Person;
    if (!persons.locate({QStringLiteral("id")}, {personId}))
        return;
    Tfrm_Person frm(m_dm, this);
    frm.bRichter = false;
    frm.edt_Vorname->setText(persons.value(QStringLiteral("Vorname")).toString());
    frm.edt_Nachname->setText(persons.value(QStringLiteral("Nachname")).toString());
    const QVariant verein = persons.value(QStringLiteral("Verein_id"));
    frm.iVerein_id = verein.isNull() ? -1 : verein.toInt();
    const int geschlecht = persons.value(QStringLiteral("Geschlecht")).toInt();
    if (geschlecht == 1 || geschlecht == 2)
        frm.presetGeschlecht(geschlecht - 1);
    const QVariant jahrgang = persons.value(QStringLiteral("Jahrgang"));
    if (!jahrgang.isNull())
        frm.edt_Jahrgang->setValue(jahrgang.toInt());
    // The dialog may move the person table (a new club), so find the person again before writing.
    if (frm.exec() == QDialog::Accepted && persons.locate({QStringLiteral("id")}, {personId})) {
        persons.edit();
        persons.setValue(QStringLiteral("Vorname"), frm.edt_Vorname->text());
        persons.setValue(QStringLiteral("Nachname"), frm.edt_Nachname->text());
        persons.setValue(QStringLiteral("Verein_id"), frm.selectedVereinId());
        persons.setValue(QStringLiteral("Geschlecht"), frm.cbx_Geschlecht->currentIndex() + 1);
        if (frm.edt_Jahrgang->value() > 1900)
            persons.setValue(QStringLiteral("Jahrgang"), frm.edt_Jahrgang->value());
        persons.post();
    }
    UpdateGruppe();
    selectParticipant(personId);
}

void Tfrm_Main::procStartNumbers() {
    const int group = currentGroupId();
    if (!m_eventOpen || group == 0)
        return;
    Tfrm_Nummern frm(m_dm, group, this);
    Table& list = m_dm.tbl_TeilnehmerNr;
    list.setFilter(QStringLiteral("Gruppe_id=%1").arg(group));
    list.setIndexName(QStringLiteral("Nr"));
    Query& qry = m_dm.qry;
    qry.setSql(QStringLiteral("select Count(*) from Teilnehmer where Gruppe_id=%1").arg(group));
    qry.open();
    frm.iAnz = qry.valueAt(0, 0).toInt();
    qry.close();
    frm.exec();
    UpdateGruppe();
}

void Tfrm_Main::procScoreEntry() {
    if (!m_eventOpen)
        return;
    Tfrm_WertungGruppe::enterScores(m_dm, *frxReport1, currentGroupId(), this);
    UpdateGruppe();
}

void Tfrm_Main::procTieBreak() {
    if (!m_eventOpen)
        return;
    Tfrm_RitternGruppe::runTieBreaks(m_dm, *frxReport1, currentGroupId(), this, [this] { UpdateGruppe(); });
}

int Tfrm_Main::groupRowCount(int listHeight, int pixelsPerInch) {
    const int panel = roundHalfEven(592.0 * pixelsPerInch / 96.0);
    return qMax(1, roundHalfEven(10.0 * listHeight / panel));
}

void Tfrm_Main::FormResize() {
    // The close button keeps 5 pixels to the right edge of the top bar, whatever its frame.
    m_topBar->layout()->setContentsMargins(4, 2, 5 - m_topBar->frameWidth(), 2);
    const int ppi = screen() ? qRound(screen()->logicalDotsPerInch()) : 96;
    lst_Gruppe->setRowCount(groupRowCount(lst_Gruppe->height(), ppi));
}

void Tfrm_Main::resizeEvent(QResizeEvent* event) {
    Tfrm_BaseForm::resizeEvent(event);
    FormResize();
}

void Tfrm_Main::showEvent(QShowEvent* event) {
    Tfrm_BaseForm::showEvent(event);
    procUpdateLockButton();
    // Shown again after being minimised, the scoreboard may still be open.
    m_dm.bMonitorCreated = Tfrm_TurnierDisplay::find() != nullptr;
}

void Tfrm_Main::emptyTempFolder() const {
    const QDir temp(QDir(m_dm.programFolder()).filePath(QStringLiteral("temp")));
    for (const QString& file : temp.entryList(QDir::Files | QDir::Hidden | QDir::System))
        QFile::remove(temp.filePath(file));
}

void Tfrm_Main::closeEvent(QCloseEvent* event) {
    try {
        IniFile(m_dm.kwIniPath()).writeString(QStringLiteral("Style"), QStringLiteral("Last"), sStyle);
    } catch (const std::runtime_error& e) {
        Dialogs::error(this, QString::fromLocal8Bit(e.what()));
    }
    emptyTempFolder();
    Tfrm_BaseForm::closeEvent(event);
}

void Tfrm_Main::keyPressEvent(QKeyEvent* event) {
    // Escape closes a dialog, never the main window.
    if (event->key() == Qt::Key_Escape)
        return;
    Tfrm_BaseForm::keyPressEvent(event);
}

bool Tfrm_Main::eventFilter(QObject* watched, QEvent* event) {
    // The window sees keys before its controls.
    if (event->type() == QEvent::KeyPress && watched->isWidgetType() &&
        static_cast<QWidget*>(watched)->window() == this) {
        // A failing action shows its message here; the key counts as handled.
        bool handled = true;
        runAction(this, [&] { handled = handleKey(static_cast<QKeyEvent*>(event)); });
        return handled;
    }
    return Tfrm_BaseForm::eventFilter(watched, event);
}

bool Tfrm_Main::handleKey(QKeyEvent* event) {
    const Qt::KeyboardModifiers mods =
        event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier);
    const int key = event->key();
    const bool ctrl = mods == Qt::ControlModifier;
    const bool ctrlAlt = mods == (Qt::ControlModifier | Qt::AltModifier);
    if (ctrl && key == Qt::Key_N) {
        if (!m_eventOpen)
            procNewEvent();
        return !m_eventOpen;
    }
    if (ctrl && key == Qt::Key_O) {
        if (!m_eventOpen)
            procOpenEvent();
        return true;
    }
    if (mods == Qt::NoModifier && (key == Qt::Key_Return || key == Qt::Key_Enter)) {
        if (!m_eventOpen)
            procEditEvent();
        return !m_eventOpen;
    }
    if (ctrl && key == Qt::Key_Delete) {
        if (!grd_Veranstaltung->hasFocus() || m_eventOpen)
            return false;
        procDeleteEvent();
        return true;
    }
    if (ctrl && key == Qt::Key_T) {
        procNewParticipant();
        return true;
    }
    if (mods == Qt::NoModifier && key == Qt::Key_F3) {
        if (!m_eventOpen || isEventLocked(m_dm))
            return false;
        procParticipantFromList();
        return true;
    }
    if (ctrlAlt && (key == Qt::Key_S || key == Qt::Key_A)) {
        (key == Qt::Key_A ? act_Presenter : act_Gruppe)->trigger();
        return m_eventOpen;
    }
    if (ctrlAlt && key == Qt::Key_G) {
        try {
            procRichterGrafiken(m_dm, this);
        } catch (const std::runtime_error& e) {
            Dialogs::error(this, QString::fromStdString(e.what()));
        }
        return true;
    }
    if (ctrlAlt && key == Qt::Key_R) {
        showReportDesigner();
        return true;
    }
    if (ctrlAlt && key == Qt::Key_X) {
        const auto* grid = qobject_cast<DataGrid*>(QApplication::focusWidget());
        if (grid)
            procExportGridToExcel(this, *grid, gridExportFolder());
        return grid != nullptr;
    }
    return false;
}

// --- the scoreboard ---

Tfrm_TurnierDisplay& Tfrm_Main::procTurnierDisplayShow() {
    Tfrm_TurnierDisplay* display = Tfrm_TurnierDisplay::find();
    if (display) {
        display->update();
    } else {
        display = new Tfrm_TurnierDisplay(m_dm, this);
        connect(display, &Tfrm_TurnierDisplay::settingsRequested, this,
                &Tfrm_Main::procTurnierDisplaySettingsShow);
        // Made for the hall: a new scoreboard goes straight to its monitor.
        display->placeOnMonitor(Tfrm_TurnierDisplay::storedMonitor(m_dm));
        if (m_liveResults)
            display->showQrCode(m_liveResults->scoreboardQrCode());
    }
    display->raise();
    return *display;
}

void Tfrm_Main::procPresenter() {
    if (!m_eventOpen)
        return;
    procTurnierDisplayShow();
    QCoreApplication::processEvents();
    Tfrm_TurnierDisplay* display = Tfrm_TurnierDisplay::find();
    if (!display)
        return;
    display->placeOnMonitor(Tfrm_TurnierDisplay::storedMonitor(m_dm));
    display->FormShow();
    display->raise();
    display->activateWindow();
}

void Tfrm_Main::procGruppe() {
    const int group = currentGroupId();
    if (!m_eventOpen || group == 0)
        return;
    try {
        Tfrm_TurnierDisplay::procOpenGroup(m_dm, group);
    } catch (const SqlError& e) {
        Dialogs::error(this, e.text());
        return;
    }
    Tfrm_TurnierDisplay& display = procTurnierDisplayShow();
    display.procShowGroupTexts();
    display.ShowPanelGruppe();
    display.procCenterControls();
}

LiveResults& Tfrm_Main::liveResults() {
    if (!m_liveResults)
        m_liveResults = std::make_unique<LiveResults>(m_dm);
    return *m_liveResults;
}

void Tfrm_Main::procLiveResults() {
    if (auto* open = findChild<LiveResultsWindow*>()) {
        open->raise();
        open->activateWindow();
        return;
    }
    (new LiveResultsWindow(m_dm, liveResults(), this))->show();
}

void Tfrm_Main::procScoreboardButton() {
    act_Presenter->trigger();
    procTurnierDisplaySettingsShow();
}

void Tfrm_Main::procTurnierDisplaySettingsShow() {
    if (Tfrm_TurnierDisplaySettings* settings = Tfrm_TurnierDisplaySettings::find()) {
        settings->update();
        settings->raise();
        settings->activateWindow();
        return;
    }
    auto* settings = new Tfrm_TurnierDisplaySettings(m_dm, this);
    connect(settings, &Tfrm_TurnierDisplaySettings::startRequested, act_Presenter, &QAction::trigger);
    connect(settings, &Tfrm_TurnierDisplaySettings::groupRequested, this, [this] {
        procScoreboardButton();
        act_Gruppe->trigger();
    });
    settings->show();
}
