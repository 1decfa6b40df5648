/*
 * Runs the tie-breaks of a group, one modal window for each place that is tied. runTieBreaks
 * analyses the group, opens the windows in turn and has the results stored and evaluated after
 * each. Inside a window the judge list, the two tab rows and the check box choose what is shown,
 * and buildOverview turns that choice into the text of the shared display query. Marks are typed
 * in Tfrm_RitternEdit; afterwards the entries concerned are evaluated again and the overview is
 * rebuilt. The group, place and repetition must be set before the window is shown.
 */
#include "u_RitternGruppe.h"

#include "EntryParts.h"
#include "data/CompetitionFacts.h"
#include "data/MarkRows.h"
#include "data/u_dm.h"
#include "platform/report/ReportError.h"
#include "platform/sql/SqlError.h"
#include "reports/PrintActions.h"
#include "scoring/TieBreak.h"
#include "scoring/TieBreakMarks.h"
#include "u_RitternEdit.h"
#include "ui/DataGrid.h"
#include "ui/Dialogs.h"
#include "ui/EditorParts.h"
#include "ui/PanelList.h"

#include <QAction>
#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QScreen>
#include <QShowEvent>
#include <QTabBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The design height of one judge's panel, in pixels at 96 dpi.
constexpr int kJudgePanelHeight = 259;

// Read from the current row of the shared event table; 0 when the table is closed or has no
// current row.
int placesDecidedByTieBreak(const Tdm& dm) {
    const Table& events = dm.tbl_Veranstaltung;
    return events.isOpen() && events.recNo() >= 0 ? events.value(QStringLiteral("AnzRitter")).toInt() : 0;
}

}  // namespace

Tfrm_RitternGruppe::Tfrm_RitternGruppe(Tdm& dm, ReportRunner& report, QWidget* parent)
    : Tfrm_BaseForm(parent), m_dm(dm), m_report(report) {
    setObjectName(QStringLiteral("frm_RitternGruppe"));
    FormCreate();
    setWindowTitle(QStringLiteral("Rittern"));
    resize(960, 620);

    pnl_Top = new QFrame(this);
    pnl_Top->setObjectName(QStringLiteral("pnl_Top"));
    pnl_Top->setFrameShape(QFrame::StyledPanel);
    auto* top = new QHBoxLayout(pnl_Top);
    SpeedButton9 =
        iconButton(pnl_Top, "SpeedButton9", "Checklist", QStringLiteral("Wertungen erfassen Strg+E"), 32);
    SpeedButton8 =
        iconButton(pnl_Top, "SpeedButton8", "print", QStringLiteral("Listen für Preisrichter"), 32);
    SpeedButton10 = iconButton(pnl_Top, "SpeedButton10", "Knight", QStringLiteral("Rittern durchführen"), 32);
    sbtn_Back = iconButton(pnl_Top, "sbtn_Back", "Previous", QStringLiteral("Zurück zur Übersicht"), 32);
    lbl_Titel1 = new QLabel(pnl_Top);
    lbl_Titel1->setObjectName(QStringLiteral("lbl_Titel1"));
    QFont titleFont = lbl_Titel1->font();
    titleFont.setBold(true);
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.5);
    lbl_Titel1->setFont(titleFont);
    lbl_Titel2 = new QLabel(pnl_Top);
    lbl_Titel2->setObjectName(QStringLiteral("lbl_Titel2"));
    auto* titles = new QVBoxLayout;
    titles->setSpacing(0);
    titles->addWidget(lbl_Titel1);
    titles->addWidget(lbl_Titel2);
    lbl_Replaced = new QLabel(pnl_Top);
    lbl_Replaced->setObjectName(QStringLiteral("lbl_Replaced"));
    lbl_Replaced->setStyleSheet(QStringLiteral("color: #a0281e;"));
    lbl_Replaced->setVisible(false);
    titles->addWidget(lbl_Replaced);
    cbx_Gesamt = new QCheckBox(QStringLiteral("Gesamtergebnis anzeigen"), pnl_Top);
    cbx_Gesamt->setObjectName(QStringLiteral("cbx_Gesamt"));
    // Set before the signal is connected further down, so it triggers no rebuild while the grid
    // does not exist yet.
    cbx_Gesamt->setChecked(true);
    for (QToolButton* b : {SpeedButton9, SpeedButton8, SpeedButton10}) top->addWidget(b);
    top->addSpacing(16);
    top->addLayout(titles, 1);
    top->addWidget(cbx_Gesamt);
    top->addSpacing(16);
    top->addWidget(sbtn_Back);
    connect(SpeedButton9, &QToolButton::clicked, this, &Tfrm_RitternGruppe::enterMarks);
    connect(SpeedButton8, &QToolButton::clicked, this, &Tfrm_RitternGruppe::printSheet);
    connect(SpeedButton10, &QToolButton::clicked, this, &Tfrm_RitternGruppe::decideRepetition);
    connect(sbtn_Back, &QToolButton::clicked, this, &QDialog::accept);
    connect(cbx_Gesamt, &QCheckBox::toggled, this, &Tfrm_RitternGruppe::buildOverview);

    act_EditRittern = new QAction(this);
    act_EditRittern->setObjectName(QStringLiteral("act_EditRittern"));
    act_EditRittern->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_E));
    connect(act_EditRittern, &QAction::triggered, this, &Tfrm_RitternGruppe::enterMarks);
    addAction(act_EditRittern);
    // Makes "*" run the same command as Ctrl+E. The object belongs to the window through its
    // parent, so no pointer is kept.
    new EntryKeys(this, [this] { enterMarks(); });

    DBCtrlGrid1 = new PanelList(this);
    DBCtrlGrid1->setObjectName(QStringLiteral("DBCtrlGrid1"));
    DBCtrlGrid1->setDataSource(&m_dm.DS_RichtRittern, QStringLiteral("Nachname"), QStringLiteral("Vorname"));
    DBCtrlGrid1->setFixedWidth(230);

    TabControl1 = new QTabBar(this);
    TabControl1->setObjectName(QStringLiteral("TabControl1"));
    TabControl2 = new QTabBar(this);
    TabControl2->setObjectName(QStringLiteral("TabControl2"));
    for (QTabBar* tabs : {TabControl1, TabControl2}) {
        tabs->setExpanding(false);
        // A click on a tab leaves the focus where it was, so the judge list can still be worked
        // with the keyboard.
        tabs->setFocusPolicy(Qt::NoFocus);
        // The first tab added to an empty row becomes current and emits this signal too;
        // buildOverview ignores it until m_shown is set.
        connect(tabs, &QTabBar::currentChanged, this, &Tfrm_RitternGruppe::buildOverview);
    }
    // Ctrl+Tab steps through the rounds as in the score overview; Ctrl+PageDown through the
    // repetitions once there are several, otherwise through the rounds too.
    addTabKeys(this, [this] { return TabControl2; }, {QKeySequence(Qt::CTRL | Qt::Key_Tab)},
               {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Tab)});
    addTabKeys(this, [this] { return TabControl1->count() > 0 ? TabControl1 : TabControl2; },
               {QKeySequence(Qt::CTRL | Qt::Key_PageDown)}, {QKeySequence(Qt::CTRL | Qt::Key_PageUp)});

    JvDBUltimGrid1 = new DataGrid(this);
    JvDBUltimGrid1->setObjectName(QStringLiteral("JvDBUltimGrid1"));
    JvDBUltimGrid1->setDataSource(&m_dm.DSqry_RitternAnzeige, {});
    JvDBUltimGrid1->setDisplayFormat({QStringLiteral("Wertung")}, QStringLiteral("0.0"));
    connect(JvDBUltimGrid1->horizontalHeader(), &QHeaderView::sectionClicked, this,
            &Tfrm_RitternGruppe::buildOverview);
    connect(JvDBUltimGrid1, &QAbstractItemView::doubleClicked, this, &Tfrm_RitternGruppe::editMark);

    auto* judges = new QVBoxLayout;
    judges->setSpacing(2);
    judges->addWidget(sectionBar(QStringLiteral("Preisrichter"), this));
    judges->addWidget(DBCtrlGrid1, 1);
    auto* list = new QVBoxLayout;
    list->setSpacing(0);
    list->addWidget(TabControl1);
    list->addWidget(TabControl2);
    list->addWidget(JvDBUltimGrid1, 1);
    auto* body = new QHBoxLayout;
    body->setContentsMargins(6, 6, 6, 6);
    body->addLayout(judges);
    body->addLayout(list, 1);
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    root->addWidget(pnl_Top);
    root->addLayout(body, 1);
}

// Works through the places found by a single analysis at the start; evaluations made between the
// windows do not change that list. A database error ends the run and leaves out the remaining
// places.
void Tfrm_RitternGruppe::runTieBreaks(Tdm& dm, ReportRunner& report, int groupId, QWidget* parent,
                                      const std::function<void()>& refresh) {
    const QString noResults = QStringLiteral("Bitte erst Ergebnisse erfassen!");
    // Only the current row of the participants query is looked at: without a place above 0 there,
    // the group counts as not yet evaluated.
    const Query& participants = dm.qry_GrpTeiln;
    if (!participants.isOpen() || participants.recNo() < 0 ||
        participants.value(QStringLiteral("Platz")).toInt() <= 0) {
        Dialogs::information(parent, noResults);
        return;
    }
    try {
        TieBreak tieBreak(dm);
        const TieBreakAnalysis analysis = tieBreak.analyse(groupId, placesDecidedByTieBreak(dm));
        if (analysis.noResults) {
            Dialogs::information(parent, noResults);
            return;
        }
        // There is no return here: with no places the loop is skipped, but the evaluation after it
        // still runs. When entries exist and no place is left to decide, the same happens without
        // a message.
        if (analysis.places.empty() && !analysis.hasEntries) {
            Dialogs::information(parent, QStringLiteral("In der Gruppe \"%1\" muss nicht gerittert werden.")
                                             .arg(groupName(dm, groupId)));
        }
        if (analysis.replacedEntries > 0)
            Dialogs::information(parent, QStringLiteral("Nach einer Korrektur der Wertungen sind Teilnehmer "
                                                        "gleichauf, die nicht miteinander gerittert haben. "
                                                        "Diese Plätze werden neu gerittert; die früheren "
                                                        "Ritterwertungen bleiben als ersetzt gespeichert."));
        if (!analysis.places.empty())
            dm.backupAfterChange();  // the state before the dance-offs can always be gone back to
        for (int place : analysis.places) {
            {
                Tfrm_RitternGruppe frm(dm, report, parent);
                frm.iGruppe_id = groupId;
                frm.iPlatz = place;
                frm.iWiederholung = 1;
                frm.exec();
            }
            // The block above has destroyed the window by now, and with it its connections to the
            // shared queries. The order matters from here: the tie-break values are stored first,
            // then the group is evaluated with them, then the table and the caller's view are read
            // again. How the window was closed makes no difference.
            tieBreak.storeTieBreakValues(groupId, place);
            dm.procAuswertung(groupId);
            dm.tbl_Teilnehmer.refresh();
            refresh();
        }
        dm.procAuswertung(groupId);
    } catch (const SqlError& e) {
        Dialogs::error(parent, e.text());
    }
    // Outside the try block, so the caller's view is brought up to date after an error too.
    refresh();
}

// Fills the window once. The judges are opened first, then the tabs are added and the rows for the
// entries created, and only then is the overview built, which depends on all of them.
void Tfrm_RitternGruppe::showEvent(QShowEvent* event) {
    Tfrm_BaseForm::showEvent(event);
    if (event->spontaneous() || m_shown)
        return;
    try {
        Query& judges = m_dm.qry_RichtRittern;
        TieBreakMarks::selectJudges(judges, iGruppe_id);
        judges.open();

        lbl_Titel1->setText(QStringLiteral("Rittern um Platz %1").arg(iPlatz));
        lbl_Titel2->setText(groupName(m_dm, iGruppe_id));
        const int repetitions = TieBreak(m_dm).latestRepetition(iGruppe_id, iPlatz);
        // A single repetition gets no tab, and iWiederholung then keeps the caller's value. With
        // three, tabs 1 to 3 appear and the first is current, so the overview starts at repetition
        // 1.
        if (repetitions > 1)
            for (int w = 1; w <= repetitions; ++w) TabControl1->addTab(QStringLiteral("Rittern %1").arg(w));
        const int rounds = roundsOfGroup(m_dm, iGruppe_id);
        for (int d = 1; d <= rounds; ++d) TabControl2->addTab(QStringLiteral("Durchgang %1").arg(d));

        MarkRows(m_dm).createTieBreakRows(iGruppe_id, iPlatz, iWiederholung);
        judges.first();
        if (const auto [count, when] = TieBreak(m_dm).replacedEntries(iGruppe_id, iPlatz); count > 0) {
            lbl_Replaced->setText(QStringLiteral("Frühere Rittern um diesen Platz (%1 Einträge) wurden am %2 "
                                                 "nach einer Korrektur ersetzt; sie bleiben gespeichert.")
                                      .arg(count)
                                      .arg(when.toString(QStringLiteral("dd.MM.yyyy HH:mm"))));
            lbl_Replaced->setVisible(true);
        }
    } catch (const SqlError& e) {
        Dialogs::error(this, e.text());
    }
    // Must be set before the call below, which otherwise returns at once. It is set after an error
    // as well, so the window stays usable with what could be read.
    m_shown = true;
    buildOverview();
    // Another judge: that judge's marks.
    connect(&m_dm.qry_RichtRittern, &Cursor::scrolled, this, &Tfrm_RitternGruppe::buildOverview);

    // A locked event can still be viewed and printed; only entering marks and deciding on a
    // repetition are switched off. Both methods check the lock again themselves, as "*" reaches
    // enterMarks without the button or the action.
    const bool locked = isEventLocked(m_dm);
    for (QToolButton* b : {SpeedButton9, SpeedButton10}) b->setEnabled(!locked);
    act_EditRittern->setEnabled(!locked);
    DBCtrlGrid1->setFocus();
}

// Gives -1 when the query is closed or has no current judge.
int Tfrm_RitternGruppe::selectedJudge() const {
    const Query& judges = m_dm.qry_RichtRittern;
    return judges.isOpen() && judges.recNo() >= 0 ? judges.value(QStringLiteral("id")).toInt() : -1;
}

// Every change of tab, judge or check box comes through here. It first brings iWiederholung in
// line with the tab row, which the entry window and the printed sheet then use, and afterwards
// sets the query text and opens it.
void Tfrm_RitternGruppe::buildOverview() {
    if (!m_shown)
        return;
    // Tab indexes count from 0 and repetitions from 1: the second tab is repetition 2.
    if (TabControl1->count() > 0)
        iWiederholung = TabControl1->currentIndex() + 1;
    // Without a round tab the index is -1 and round 1 is shown.
    const int round = TabControl2->currentIndex() < 0 ? 1 : TabControl2->currentIndex() + 1;
    Query& view = m_dm.qry_RitternAnzeige;
    const bool overall = cbx_Gesamt->isChecked();
    if (overall)
        TieBreakMarks::selectResults(view, iGruppe_id, iPlatz, iWiederholung, round);
    else
        TieBreakMarks::selectJudgeMarks(view, iGruppe_id, iPlatz, iWiederholung, round, selectedJudge());
    QStringList fields{QStringLiteral("Nr"), QStringLiteral("Teilnehmer"), QStringLiteral("Verein"),
                       QStringLiteral("Wertung")};
    if (!overall)
        fields << QStringLiteral("W");
    // The columns are set only when the list differs from the one in the grid: four ending in
    // "Wertung" for the overall result, five ending in "W" for one judge. A change of tab or judge
    // alone leaves them as they are.
    if (JvDBUltimGrid1->gridModel()->fieldOf(fields.size() - 1) != fields.last() ||
        JvDBUltimGrid1->gridModel()->columnCount() != fields.size())
        JvDBUltimGrid1->gridModel()->setColumns(fields);
    try {
        view.open();
    } catch (const SqlError& e) {
        Dialogs::error(this, e.text());
    }
}

// Opens the entry window for the selected judge and the current round, then evaluates every entry
// in the overall view. The window's result is not looked at, because each OK has already stored
// its mark, even if the run was broken off later.
void Tfrm_RitternGruppe::enterMarks() {
    if (isEventLocked(m_dm))
        return;
    cbx_Gesamt->setChecked(true);
    // Needed besides the line above: a box that was already checked emits no signal and would
    // rebuild nothing.
    buildOverview();
    DBCtrlGrid1->setFocus();
    {
        Tfrm_RitternEdit frm(m_dm, this);
        frm.iGruppe_id = iGruppe_id;
        frm.iWiederholung = iWiederholung;
        frm.iDurchgang = TabControl2->currentIndex() + 1;
        frm.iPlatz = iPlatz;
        frm.iRichter_id = selectedJudge();
        frm.exec();
    }
    try {
        const Query& view = m_dm.qry_RitternAnzeige;
        // The ids are gathered before the first evaluation, so the loop does not depend on the
        // shared query keeping its rows while the evaluations run.
        std::vector<int> entries;
        for (int row = 0; row < view.recordCount(); ++row)
            entries.push_back(view.valueAt(row, QStringLiteral("Teilnehmer_Rittern_id")).toInt());
        for (int entry : entries) m_dm.procAuswertenRittern(entry);
    } catch (const SqlError& e) {
        Dialogs::error(this, e.text());
    }
    buildOverview();
    DBCtrlGrid1->setFocus();
}

void Tfrm_RitternGruppe::editMark() {
    const Query& view = m_dm.qry_RitternAnzeige;
    // A mark can be corrected only in the view of one judge; in the overall view a double-click
    // does nothing.
    if (cbx_Gesamt->isChecked() || isEventLocked(m_dm) || view.recNo() < 0)
        return;
    // Both ids are taken before the dialog opens, and the mark's id is used again after the
    // rebuild, when the query has been opened anew.
    const int markId = view.value(QStringLiteral("id")).toInt();
    const int entryId = view.value(QStringLiteral("Teilnehmer_Rittern_id")).toInt();
    try {
        const std::optional<TieBreakMarkToCorrect> stored = TieBreakMarks(m_dm).markToCorrect(markId);
        if (!stored)
            return;
        Tfrm_RitternEdit frm(m_dm, this);
        frm.iGruppe_id = iGruppe_id;
        frm.iPlatz = stored->place;
        // Puts the window into its single mode and therefore has to come before exec.
        frm.showSingle(stored->dancer, stored->judge, stored->mark);
        frm.exec();
        // However the window was closed, what it shows is stored (a mark outside the range only as
        // the window confirmed it); text that is no number is not.
        if (const std::optional<double> mark = frm.value()) {
            MarkRows(m_dm).storeTieBreakMark(markId, *mark);
            // The corrected mark counts in the result at once, not only after the next entry run.
            m_dm.procAuswertenRittern(entryId);
        }
    } catch (const SqlError& e) {
        Dialogs::error(this, e.text());
    }
    buildOverview();
    // The rebuild opened the query again, so the cursor is put back on the row that was
    // double-clicked.
    m_dm.qry_RitternAnzeige.locate({QStringLiteral("id")}, {markId});
}

// Asks the scoring whether the place needs another repetition and, if so, adds a tab for it. The
// tabs change only after that call has succeeded, so an error leaves them as they were.
void Tfrm_RitternGruppe::decideRepetition() {
    if (isEventLocked(m_dm))
        return;
    try {
        // An empty tab row stands for one repetition, so the count passed on is at least 1.
        const RepetitionDecision decision = TieBreak(m_dm).decideRepetition(
            iGruppe_id, iPlatz, qMax(1, TabControl1->count()), placesDecidedByTieBreak(m_dm));
        if (!decision.repeat) {
            Dialogs::information(this, QStringLiteral("In der Gruppe muss nicht mehr gerittert werden."));
            return;
        }
    } catch (const SqlError& e) {
        Dialogs::error(this, e.text());
        return;
    }
    // The first extra repetition adds two tabs: an empty row gets "Rittern 1" here and "Rittern 2"
    // below. A row of two only gets "Rittern 3".
    if (TabControl1->count() == 0)
        TabControl1->addTab(QStringLiteral("Rittern 1"));
    TabControl1->addTab(QStringLiteral("Rittern %1").arg(TabControl1->count() + 1));
    // Appending a tab does not select it, so the repetition on view stays until the operator
    // switches to the new one.
    buildOverview();
}

// Prints the repetition on view, as buildOverview last set it. Report and database errors are
// separate types, and each needs its own handler.
void Tfrm_RitternGruppe::printSheet() {
    try {
        PrintActions(m_dm, m_report).printTieBreakSheet(iGruppe_id, iPlatz, iWiederholung);
    } catch (const ReportError& e) {
        Dialogs::error(this, e.text());
    } catch (const SqlError& e) {
        Dialogs::error(this, e.text());
    }
}

void Tfrm_RitternGruppe::resizeEvent(QResizeEvent* event) {
    Tfrm_BaseForm::resizeEvent(event);
    // The back button keeps 5 pixels to the right edge of the window, whatever the frame.
    pnl_Top->layout()->setContentsMargins(4, 2, 5 - pnl_Top->frameWidth(), 2);
    // Without a screen the design resolution of 96 is assumed, at which the panel height is not
    // scaled.
    const int ppi = screen() ? qRound(screen()->logicalDotsPerInch()) : 96;
    // The row count follows the list's height: at 96 ppi a list 520 pixels high gives 6 / 259 ×
    // 520 = 12.05, so 12 rows.
    DBCtrlGrid1->setRowCount(judgeRowCount(kJudgePanelHeight, DBCtrlGrid1->height(), ppi));
}
