/*
 * Runs the main window around two pages, the event list and one open event, which procOpenEvent
 * and procBack switch by turning both stacked widgets and m_eventOpen together. The event and
 * group actions work on the current row of the data module's shared tables, so moving a cursor
 * changes what they act on. While an event is open, a move in the group table leads through
 * UpdateGruppe to the participant query and on to the status line below it. News from other seats
 * takes the shorter way through followOtherSeat, which keeps the selected participant.
 * Participant, scoreboard, scoring and printing work is handed to helper objects that share the
 * data module.
 */
#include "u_Main.h"

#include "BackupActions.h"
#include "LiveResultsWindow.h"
#include "ParticipantActions.h"
#include "ScoreboardActions.h"
#include "admin/u_Gruppe.h"
#include "admin/u_Veranstaltung.h"
#include "data/CompetitionFacts.h"
#include "data/Events.h"
#include "data/GroupOrder.h"
#include "data/SeatLink.h"
#include "data/u_dm.h"
#include "entry/u_RitternGruppe.h"
#include "entry/u_WertungGruppe.h"
#include "live/LiveResults.h"
#include "platform/desktop/IniFile.h"
#include "platform/report/widgets/ReportRunner.h"
#include "platform/sql/SqlError.h"
#include "platform/sql/SqlText.h"
#include "reports/PrintActions.h"
#include "reports/u_ReportDesigner.h"
#include "scoreboard/u_TurnierDisplay.h"
#include "scoring/DemoEvent.h"
#include "scoring/GroupStatus.h"
#include "ui/DataGrid.h"
#include "ui/Dialogs.h"
#include "ui/IconCollection.h"
#include "ui/PanelList.h"
#include "ui/Themes.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QSaveFile>
#include <QScreen>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QTimer>
#include <QToolButton>

namespace {

// The window title while no event is open; procOpenEvent puts the event's own name there and
// procBack brings this one back.
const QString kCaption = QStringLiteral("Kranzlwett");

// A theme menu item's caption without the accelerator mark a menu may have put in.
QString themeName(const QAction& item) {
    QString caption = item.text();
    // Only the first mark goes: "&Wedgewood Light" becomes "Wedgewood Light", the form that
    // Themes::apply() and the ini file work with.
    const qsizetype mark = caption.indexOf('&');
    if (mark >= 0)
        caption.remove(mark, 1);
    return caption;
}

// Whether a shared table stands on a row to act on.
bool onRow(const Cursor& table) {
    // The open check comes first, so a closed table is not asked for its row number.
    return table.isOpen() && table.recNo() >= 0;
}

}  // namespace

// PrintActions takes a reference to the report runner, so frxReport1 has to stay declared before
// m_printActions in the class: members are initialised in the order of declaration, not in the
// order written here.
Tfrm_Main::Tfrm_Main(Tdm& dm, QWidget* parent)
    : Tfrm_BaseForm(parent),
      m_dm(dm),
      frxReport1(std::make_unique<ReportRunner>(dm.Db, dm.programFolder(), this)),
      m_printActions(std::make_unique<PrintActions>(dm, *frxReport1)) {
    // The main window keeps its placement directly under the organisation: no FormCreate() here.
    setObjectName(QStringLiteral("frm_Main"));
    // The runner gets a callback instead of the designer itself, because the designer is made only
    // when showReportDesigner first needs it.
    frxReport1->setTemplateEditor([this](const QString& file) { showReportDesigner(file); });
    setWindowFlags(Qt::Window);
    setWindowTitle(kCaption);
    setWindowIcon(IconCollection::icon(QStringLiteral("Start128")));
    // The designed size, as far as the screen holds it.
    resize(QSize(1116, 788).boundedTo(screen()->availableGeometry().size()));
    // Group and live results are passed as functions because both change later: the group with
    // every move of the cursor, the live results from null to an object when liveResults() is
    // first called.
    m_scoreboard = new ScoreboardActions(
        m_dm, this, [this] { return currentGroupId(); }, [this] { return m_liveResults.get(); });
    act_Presenter = m_scoreboard->act_Presenter;
    act_Gruppe = m_scoreboard->act_Gruppe;
    m_participants = std::make_unique<ParticipantActions>(m_dm, *this);
    // The buttons, pages and labels are null until the layout is built. It has to stand before the
    // connections below and before procBack(), which use them at once.
    buildLayout();
    buildShortcuts();

    // The lock button always describes the current event, however the event list moved.
    Table* events = &m_dm.tbl_Veranstaltung;
    connect(events, &Cursor::scrolled, this, &Tfrm_Main::procUpdateLockButton);
    connect(events, &Cursor::rowChanged, this, &Tfrm_Main::procUpdateLockButton);
    connect(events, &Cursor::rowsReset, this, &Tfrm_Main::procUpdateLockButton);
    // While the event list is in front, group moves are ignored; procOpenEvent loads the
    // participants itself when an event opens.
    connect(&m_dm, &Tdm::GruppeAfterScroll, this, [this] {
        if (m_eventOpen)
            UpdateGruppe();
    });
    SeatLink* seats = &m_dm.seats();
    connect(seats, &SeatLink::changed, this,
            [this](const QString&, int groupId) { followOtherSeat(groupId); });
    connect(seats, &SeatLink::connectionLost, this, [this] { showConnection(false); });
    connect(seats, &SeatLink::connectionRestored, this, [this] { showConnection(true); });

    // FormCreate: the event list in front, then the theme of the last run.
    procBack();
    IniFile kw(m_dm.kwIniPath());
    // Set before the saved theme is tried: if that one cannot be applied, sStyle still names the
    // theme really in use, and closeEvent saves that name.
    sStyle = Themes::current();
    applyStyle(
        kw.readString(QStringLiteral("Style"), QStringLiteral("Last"), QStringLiteral("Wedgewood Light")));
    buildStyleMenu();
}

Tfrm_Main::~Tfrm_Main() {
    // The controls go before the window does: their focus changes must not reach it any more.
    disconnect(qApp, nullptr, this, nullptr);
}

// --- the theme ---

void Tfrm_Main::applyStyle(const QString& name) {
    // On failure sStyle keeps the old name, so the menu's check mark and the saved setting stay
    // with the theme that is still showing.
    if (!Themes::apply(name)) {
        Dialogs::error(
            this, QStringLiteral("Das Farbschema „%1“ kann nicht angewendet werden.").arg(shortened(name)));
        return;
    }
    sStyle = name;
}

void Tfrm_Main::mnu_StyleClick(QAction* item) {
    // The check marks are set again from sStyle after the attempt, not from the clicked item. A
    // theme that fails to apply thus leaves the mark on the previous one.
    for (QAction* a : m_styleMenu->actions()) a->setChecked(false);
    applyStyle(themeName(*item));
    for (QAction* a : m_styleMenu->actions()) a->setChecked(themeName(*a) == sStyle);
    repaint();
}

// --- events ---

void Tfrm_Main::procOpenEvent() {
    Table& events = m_dm.tbl_Veranstaltung;
    // A row whose id is still null counts as no event, because the groups and the lock are found
    // through the id.
    if (!onRow(events) || events.value(QStringLiteral("id")).isNull()) {
        Dialogs::information(this, QStringLiteral("Bitte zuerst eine Veranstaltung erstellen."));
        return;
    }
    for (QToolButton* b : {sbtn_NewEvent, sbtn_Open, sbtn_Lock}) b->hide();
    sbtn_Back->show();
    m_centre->setCurrentIndex(1);
    m_left->setCurrentIndex(1);
    m_eventOpen = true;

    // Moves of the group cursor reload the participants only from now on, so the group that is
    // already current needs this call of its own.
    UpdateGruppe();
    setWindowTitle(events.value(QStringLiteral("Bezeichnung")).toString().trimmed());
    lst_Gruppe->setFocus();
    // Lets Qt handle the events queued by the page switch before FormResize() does its work.
    QCoreApplication::processEvents();
    FormResize();

    // procUpdateLockButton does not touch the m_lockDependent buttons, so their state is set here
    // at each opening.
    const bool locked = isEventLocked(m_dm);
    for (QToolButton* b : m_lockDependent) b->setEnabled(!locked);
    procUpdateShortcuts();

    // Puts the organiser table on the club that the event names in Verein_id; a closed table is
    // left alone.
    if (m_dm.tbl_VereinVeranstalter.isOpen())
        m_dm.tbl_VereinVeranstalter.locate({QStringLiteral("id")},
                                           {events.value(QStringLiteral("Verein_id"))});
}

// Only the window changes here. The event table keeps its row, so the event just left stays the
// current one for opening, locking or editing. Clearing m_eventOpen also stops group moves and
// other seats' changes from reloading the participants.
void Tfrm_Main::procBack() {
    for (QToolButton* b : {sbtn_NewEvent, sbtn_Open, sbtn_Lock}) b->show();
    sbtn_Back->hide();
    m_eventOpen = false;
    m_left->setCurrentIndex(0);
    m_centre->setCurrentIndex(0);
    setWindowTitle(kCaption);
    procUpdateShortcuts();
}

void Tfrm_Main::procLock() {
    Table& events = m_dm.tbl_Veranstaltung;
    if (!onRow(events))
        return;
    Events(m_dm).toggleLock();
    procUpdateLockButton();
}

// Icon and tooltip show what a click will do, not the present state: a locked event shows
// "Unlock". The keys depend on the lock as well, so they are updated along with the button.
void Tfrm_Main::procUpdateLockButton() {
    const bool locked = isEventLocked(m_dm);
    sbtn_Lock->setIcon(IconCollection::icon(locked ? QStringLiteral("Unlock") : QStringLiteral("Lock")));
    sbtn_Lock->setToolTip(locked ? QStringLiteral("Veranstaltung entsperren")
                                 : QStringLiteral("Veranstaltung für Änderungen sperren"));
    procUpdateShortcuts();
}

// The dialog edits the row that insertEvent() has just begun, so the insert has to come before
// exec(). The true tells the dialog's buttons that the record is new; procEditEvent passes false.
void Tfrm_Main::procNewEvent() {
    Tfrm_Veranstaltung editor(m_dm, this);
    editor.setReportRunner(*frxReport1);
    Events(m_dm).insertEvent();
    editor.procUpdateButtons(true);
    editor.exec();
    // The dialog's result is not asked for: the list is read again whether the user saved or
    // cancelled.
    m_dm.tbl_Veranstaltung.refresh();
}

void Tfrm_Main::procEditEvent() {
    Table& events = m_dm.tbl_Veranstaltung;
    if (!onRow(events))
        return;
    Tfrm_Veranstaltung editor(m_dm, this);
    editor.setReportRunner(*frxReport1);
    editor.procUpdateButtons(false);
    editor.exec();
    events.refresh();
}

void Tfrm_Main::procDeleteEvent() {
    Table& events = m_dm.tbl_Veranstaltung;
    if (!onRow(events))
        return;
    // Any answer but Yes leaves the event alone.
    if (Dialogs::confirmation(this, QStringLiteral("Datensatz löschen?")) != QMessageBox::Yes)
        return;
    Events(m_dm).deleteEvent();
}

QString Tfrm_Main::failedCopyFile() {
    return QDir(QStandardPaths::writableLocation(QStandardPaths::CacheLocation))
        .filePath(QStringLiteral("slsql.sql"));
}

void Tfrm_Main::procCopyEvent() {
    Table& events = m_dm.tbl_Veranstaltung;
    if (!onRow(events))
        return;
    QString title;
    // Cancelling the question ends here, before anything is copied.
    if (!Dialogs::inputQuery(this, QStringLiteral("Abfrage"), QStringLiteral("Neue Bezeichnung"), title))
        return;
    // The copy can succeed in part: it returns the new event's id and, when copying the groups
    // failed, the statements that were meant to do it. The new event is therefore listed and
    // selected in either case.
    const Tdm::EventCopy copy = m_dm.copyEvent(events.value(QStringLiteral("id")).toInt(), title);
    events.refresh();
    events.locate({QStringLiteral("id")}, {copy.id});
    if (!copy.failedGroupScript.isEmpty()) {
        Dialogs::message(this, QStringLiteral("Fehler beim Gruppen kopieren."));
        QDir().mkpath(QFileInfo(failedCopyFile()).absolutePath());
        // QSaveFile writes to a temporary file and puts it in place at commit(), so an interrupted
        // write does not destroy the statements kept from an earlier failure.
        QSaveFile file(failedCopyFile());
        if (file.open(QIODevice::WriteOnly)) {
            file.write(copy.failedGroupScript.toUtf8() + '\n');
            file.commit();
        }
    }
    m_dm.tbl_Gruppe.refresh();
}

void Tfrm_Main::procDemoEvent() {
    // The event list comes to the front first, because the new event is only selected there and
    // not opened.
    procBack();
    const int id = DemoEvent(m_dm).create();
    m_dm.tbl_Veranstaltung.refresh();
    m_dm.tbl_Veranstaltung.locate({QStringLiteral("id")}, {id});
}

// --- groups ---

void Tfrm_Main::UpdateGruppe() {
    Table& groups = m_dm.tbl_Gruppe;
    // Closed before the parameter changes, so the rows of the previous group cannot stay on show.
    // Without a current group a null id is bound.
    m_dm.qry_GrpTeiln.close();
    m_dm.qry_GrpTeiln.setParam(QStringLiteral("Gruppe_id"),
                               onRow(groups) ? groups.value(QStringLiteral("id")) : QVariant());
    m_dm.qry_GrpTeiln.open();
    grd_Teilnehmer->setDisplayFormat(
        {QStringLiteral("Wertung"), QStringLiteral("Alle"), QStringLiteral("Rittern")},
        QStringLiteral("0.0"));
    showGroupState();
}

void Tfrm_Main::followOtherSeat(int groupId) {
    // With group 7 on show, news about group 7 or about 0 (perhaps any) reloads the list, and news
    // about group 9 is ignored. Without an open event or a current group there is nothing to
    // reload.
    const int shown = currentGroupId();
    if (!m_eventOpen || shown == 0 || (groupId != 0 && groupId != shown))
        return;
    Query& participants = m_dm.qry_GrpTeiln;
    // Id and row number are both noted before the query runs again, because reading it anew loses
    // the position.
    const QVariant person = onRow(participants) ? participants.value(QStringLiteral("id")) : QVariant();
    const int row = participants.recNo();
    try {
        participants.open();
        // If the participant is gone, the cursor stays at about the same height: from row 5 of a
        // list that now has five rows it goes to row 4, the last. The inner max keeps the upper
        // bound at 0 for an empty list, since std::clamp needs a lower bound no greater than the
        // upper one.
        if (person.isNull() || !participants.locate({QStringLiteral("id")}, {person}))
            participants.moveTo(std::clamp(row, 0, std::max(0, participants.recordCount() - 1)));
    } catch (const SqlError&) {
        // The list stays as it was; the status line tells of a lost connection.
    }
    showGroupState();
}

void Tfrm_Main::showConnection(bool connected) {
    lbl_Connection->setText(connected
                                ? QStringLiteral("Wieder mit dem Datenbankserver verbunden.")
                                : QStringLiteral("Keine Verbindung zum Datenbankserver – neuer Versuch …"));
    lbl_Connection->setStyleSheet(QStringLiteral("color: white; background: %1;")
                                      .arg(QLatin1String(connected ? "#1e5a32" : "#a0281e")));
    lbl_Connection->show();
    // The good news goes away after five seconds, the bad news stays. The timer asks for the
    // connection again, so a loss within those seconds keeps its line. With the label as context,
    // the timer does nothing once the label is destroyed.
    if (connected)
        QTimer::singleShot(5000, lbl_Connection, [this] {
            if (m_dm.seats().isConnected())
                lbl_Connection->hide();
        });
}

void Tfrm_Main::showGroupState() {
    const Table& groups = m_dm.tbl_Gruppe;
    if (!onRow(groups)) {
        lbl_GroupState->clear();
        return;
    }
    try {
        // Provisional results show in red, final ones in green and anything else in grey.
        const GroupStatus status = groupStatus(m_dm, groups.value(QStringLiteral("id")).toInt());
        const char* colour = status.state == GroupStatus::State::Provisional ? "#a0281e"
                             : status.state == GroupStatus::State::Final     ? "#1e5a32"
                                                                             : "#555555";
        lbl_GroupState->setStyleSheet(
            QStringLiteral("color: %1; font-weight: bold;").arg(QLatin1String(colour)));
        lbl_GroupState->setText(status.text());
    } catch (const SqlError& e) {
        // The error goes into the label and not into a dialog, because this runs at every change
        // of group while an event is open.
        lbl_GroupState->setText(e.text());
    }
}

void Tfrm_Main::procNewGroup() {
    // The lock is asked at the moment of the call; the buttons only show what it was when the
    // event was opened.
    if (isEventLocked(m_dm))
        return;
    Tfrm_Gruppe editor(m_dm, this);
    GroupOrder(m_dm).insertGroup();
    editor.exec();
    m_dm.tbl_Gruppe.refresh();
    UpdateGruppe();
}

void Tfrm_Main::procEditGroup() {
    if (isEventLocked(m_dm))
        return;
    if (!onRow(m_dm.tbl_Gruppe))
        return;
    Tfrm_Gruppe editor(m_dm, this);
    editor.procUpdateButtons(false);
    editor.exec();
    m_dm.tbl_Gruppe.refresh();
}

void Tfrm_Main::procDeleteGroup() {
    Table& groups = m_dm.tbl_Gruppe;
    if (!onRow(groups))
        return;
    const QString name = groups.value(QStringLiteral("Bezeichnung")).toString().trimmed();
    if (Dialogs::confirmation(this, QStringLiteral("Gruppe ") + name +
                                        QStringLiteral(" wirklich löschen?")) != QMessageBox::Yes)
        return;
    // A false answer means that the group still has participants; it stays until they are taken
    // out.
    if (!GroupOrder(m_dm).deleteGroup()) {
        Dialogs::information(this, QStringLiteral("Bitte zuerst die Teilnehmer aus der Gruppe entfernen."));
        return;
    }
    QCoreApplication::processEvents();
}

void Tfrm_Main::procGroupUp() {
    // moveGroup() answers false when nothing moved, and then the participant list needs no reload.
    if (GroupOrder(m_dm).moveGroup(GroupOrder::Direction::Up))
        UpdateGruppe();
}

void Tfrm_Main::procGroupDown() {
    if (GroupOrder(m_dm).moveGroup(GroupOrder::Direction::Down))
        UpdateGruppe();
}

int Tfrm_Main::currentGroupId() const {
    const Table& groups = m_dm.tbl_Gruppe;
    // 0 stands for no group, and followOtherSeat relies on that to tell that nothing is on show.
    return onRow(groups) ? groups.value(QStringLiteral("id")).toInt() : 0;
}

// --- participants ---

void Tfrm_Main::procNewParticipant() {
    // The work is done in ParticipantActions; the five methods of this section only pass the call
    // on.
    m_participants->procNewParticipant();
}

void Tfrm_Main::procParticipantFromList() {
    m_participants->procParticipantFromList();
}

void Tfrm_Main::procRemoveParticipant() {
    m_participants->procRemoveParticipant();
}

void Tfrm_Main::procParticipantDoubleClick() {
    m_participants->procParticipantDoubleClick();
}

void Tfrm_Main::procStartNumbers() {
    m_participants->procStartNumbers();
}

// --- the tasks of a competition ---

void Tfrm_Main::procScoreEntry() {
    if (!m_eventOpen)
        return;
    Tfrm_WertungGruppe::enterScores(m_dm, *frxReport1, currentGroupId(), this);
    // The marks just entered change the participants' totals and perhaps the group's state, so
    // both are read again.
    UpdateGruppe();
}

void Tfrm_Main::procTieBreak() {
    if (!m_eventOpen)
        return;
    // The reload goes along as a callback, so the list can be brought up to date from within the
    // tie-breaks.
    Tfrm_RitternGruppe::runTieBreaks(m_dm, *frxReport1, currentGroupId(), this, [this] { UpdateGruppe(); });
}

void Tfrm_Main::showReportDesigner(const QString& file) {
    // Made at first use and then kept, so a later call finds the same designer again.
    if (!frm_ReportDesigner)
        frm_ReportDesigner = std::make_unique<Tfrm_ReportDesigner>(Tfrm_ReportDesigner::Variant::MainProgram,
                                                                   m_dm.Db, m_dm.programFolder(), this);
    // If the requested template cannot be opened, the designer does not appear. An empty name
    // skips the loading and shows it as it is.
    if (!file.isEmpty() && !frm_ReportDesigner->openTemplate(file))
        return;
    frm_ReportDesigner->exec();
}

LiveResults& Tfrm_Main::liveResults() {
    // The window owns the object, so live results go on after their settings window is gone. Until
    // the first call here the scoreboard's callback gets null.
    if (!m_liveResults)
        m_liveResults = std::make_unique<LiveResults>(m_dm);
    return *m_liveResults;
}

void Tfrm_Main::procLiveResults() {
    // The window is created below as a child of this one, so findChild() finds it on a second
    // call, and it is brought forward instead of being made twice.
    if (auto* open = findChild<LiveResultsWindow*>()) {
        open->raise();
        open->activateWindow();
        return;
    }
    (new LiveResultsWindow(m_dm, liveResults(), this))->show();
}

void Tfrm_Main::procTurnierDisplaySettingsShow() {
    m_scoreboard->procTurnierDisplaySettingsShow();
}

// --- the window ---

void Tfrm_Main::showEvent(QShowEvent* event) {
    Tfrm_BaseForm::showEvent(event);
    procUpdateLockButton();
    // Shown again after being minimised, the scoreboard may still be open.
    m_dm.bMonitorCreated = Tfrm_TurnierDisplay::find() != nullptr;
}

// Removes the files directly in the folder, hidden and system files included; subfolders stay. If
// the folder does not exist, the list is empty and nothing happens.
void Tfrm_Main::emptyTempFolder() const {
    const QDir temp(QDir(m_dm.programFolder()).filePath(QStringLiteral("temp")));
    for (const QString& file : temp.entryList(QDir::Files | QDir::Hidden | QDir::System))
        QFile::remove(temp.filePath(file));
}

// A theme that cannot be saved is reported but does not keep the window from closing; the temp
// folder is emptied in either case.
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
