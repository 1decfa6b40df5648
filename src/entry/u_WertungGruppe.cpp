/*
 * Shows a group's marks by judge and round and leads from there into the entry window. enterScores
 * frames a whole session: it demands a judge, runs the window modally, then computes the result
 * and backs up if marks changed. Inside the window the judge cursor, the round tab and the sort
 * order are the three selections from which procCreateSQL reloads qry_WertungAnzeige. enterMarks
 * hands judge and round to Tfrm_WertungEdit and reloads afterwards. Both queries lie in the data
 * module, so their cursors are shared state, and a change reported by another seat rereads the
 * marks through followOtherSeat.
 */
#include "u_WertungGruppe.h"

#include "EntryParts.h"
#include "data/CompetitionFacts.h"
#include "data/MarkQueries.h"
#include "data/SeatLink.h"
#include "data/u_dm.h"
#include "platform/report/ReportError.h"
#include "platform/report/widgets/ReportRunner.h"
#include "platform/sql/SqlError.h"
#include "reports/PrintActions.h"
#include "scoring/GroupStatus.h"
#include "u_WertungEdit.h"
#include "ui/DataGrid.h"
#include "ui/Dialogs.h"
#include "ui/EditorParts.h"
#include "ui/PanelList.h"

#include <QAction>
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
constexpr int kJudgePanelHeight = 258;

// The judges' panels show the name and below it the judge's number in the group.
void addJudgeCaptions(Query& judges) {
    // The query belongs to the data module and outlives this window, so a second window finds the
    // fields already there and must not add them again.
    if (judges.hasField(QStringLiteral("Richter")))
        return;
    judges.addCalculatedField(QStringLiteral("Richter"), 61, [](const CursorRow& row) {
        return QVariant(row.value(QStringLiteral("Vorname")).toString().trimmed() + QLatin1Char(' ') +
                        row.value(QStringLiteral("Nachname")).toString().trimmed());
    });
    judges.addCalculatedField(QStringLiteral("RichterNr"), 20, [](const CursorRow& row) {
        // A judge without a number gets a null caption instead of the bare prefix; number 3 gives
        // "Richter-Nr. 3".
        const QVariant nr = row.value(QStringLiteral("Nr"));
        return nr.isNull() ? QVariant() : QVariant(QStringLiteral("Richter-Nr. ") + nr.toString());
    });
}

}  // namespace

// Builds and connects the widgets only. The group is not known yet: the caller sets iGruppe_id
// afterwards, and showEvent reads the data.
Tfrm_WertungGruppe::Tfrm_WertungGruppe(Tdm& dm, ReportRunner& report, QWidget* parent)
    : Tfrm_BaseForm(parent), m_dm(dm), m_report(report) {
    setObjectName(QStringLiteral("frm_WertungGruppe"));
    FormCreate();
    setWindowTitle(QStringLiteral("Wertungen"));
    resize(900, 600);

    pnl_Top = new QFrame(this);
    pnl_Top->setObjectName(QStringLiteral("pnl_Top"));
    pnl_Top->setFrameShape(QFrame::StyledPanel);
    auto* top = new QHBoxLayout(pnl_Top);
    SpeedButton9 =
        iconButton(pnl_Top, "SpeedButton9", "Checklist", QStringLiteral("Wertungen erfassen Strg-E"), 32);
    SpeedButton8 =
        iconButton(pnl_Top, "SpeedButton8", "print", QStringLiteral("Listen für Preisrichter"), 32);
    sbtn_Journal = iconButton(pnl_Top, "sbtn_Journal", "Doc1",
                              QStringLiteral("Änderungsprotokoll: berichtigte Wertungen der Gruppe"), 32);
    sbtn_Back = iconButton(pnl_Top, "sbtn_Back", "Previous", QStringLiteral("Zurück zur Übersicht"), 32);
    lbl_Titel = new QLabel(pnl_Top);
    lbl_Titel->setObjectName(QStringLiteral("lbl_Titel"));
    QFont titleFont = lbl_Titel->font();
    titleFont.setBold(true);
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.5);
    lbl_Titel->setFont(titleFont);
    top->addWidget(SpeedButton9);
    top->addWidget(SpeedButton8);
    top->addWidget(sbtn_Journal);
    top->addSpacing(16);
    top->addWidget(lbl_Titel, 1);
    top->addWidget(sbtn_Back);
    // The lambda drops the bool that clicked carries. Passed straight to enterMarks, false would
    // become participant id 0 and open the entry for a single mark.
    connect(SpeedButton9, &QToolButton::clicked, this, [this] { enterMarks(); });
    connect(SpeedButton8, &QToolButton::clicked, this, &Tfrm_WertungGruppe::printScoreSheet);
    connect(sbtn_Journal, &QToolButton::clicked, this, &Tfrm_WertungGruppe::printJournal);
    connect(sbtn_Back, &QToolButton::clicked, this, &QDialog::accept);

    act_EditWertung = new QAction(this);
    act_EditWertung->setObjectName(QStringLiteral("act_EditWertung"));
    act_EditWertung->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_E));
    connect(act_EditWertung, &QAction::triggered, this, [this] { enterMarks(); });
    addAction(act_EditWertung);
    new EntryKeys(this, [this] { enterMarks(); });

    // The panel list below names both calculated fields, so they are added before it is given its
    // data source.
    addJudgeCaptions(m_dm.qry_RichtWert);
    DBCtrlGrid1 = new PanelList(this);
    DBCtrlGrid1->setObjectName(QStringLiteral("DBCtrlGrid1"));
    DBCtrlGrid1->setDataSource(&m_dm.DS_RichtWert, QStringLiteral("Richter"), QStringLiteral("RichterNr"));
    DBCtrlGrid1->setFixedWidth(230);

    TabControl1 = new QTabBar(this);
    TabControl1->setObjectName(QStringLiteral("TabControl1"));
    TabControl1->setExpanding(false);
    TabControl1->setFocusPolicy(Qt::NoFocus);
    connect(TabControl1, &QTabBar::currentChanged, this, [this](int index) {
        iDurchgang = index + 1;
        // QTabBar already signals a change when its first tab is added. Until m_shown is set this
        // does not query; showEvent loads the marks itself once the tabs are built.
        if (m_shown)
            procCreateSQL();
    });
    // The rounds by keyboard, so that a whole group is keyed without the mouse.
    addTabKeys(this, [this] { return TabControl1; },
               {QKeySequence(Qt::CTRL | Qt::Key_Tab), QKeySequence(Qt::CTRL | Qt::Key_PageDown)},
               {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Tab), QKeySequence(Qt::CTRL | Qt::Key_PageUp)});

    JvDBUltimGrid1 = new DataGrid(this);
    JvDBUltimGrid1->setObjectName(QStringLiteral("JvDBUltimGrid1"));
    JvDBUltimGrid1->setDataSource(&m_dm.DSqry_WertungAnzeige, {{"Nr", "Nr"},
                                                               {"Nachname", "Nachname"},
                                                               {"Vorname", "Vorname"},
                                                               {"Wertung", "Wertung"},
                                                               {"gewertet", "G"}});
    JvDBUltimGrid1->setDisplayFormat({QStringLiteral("Wertung")}, QStringLiteral("0.0"));
    // Asks for the row being drawn, not the cursor's row, so that each withdrawn participant is
    // styled wherever the cursor stands.
    JvDBUltimGrid1->setRowStyle([this](int row) {
        return DataGrid::RowStyle{false,
                                  m_dm.qry_WertungAnzeige.valueAt(row, QStringLiteral("Abgesagt")).toBool()};
    });
    connect(JvDBUltimGrid1->horizontalHeader(), &QHeaderView::sectionClicked, this,
            &Tfrm_WertungGruppe::sortBy);
    connect(JvDBUltimGrid1, &QAbstractItemView::doubleClicked, this, &Tfrm_WertungGruppe::editMark);

    auto* judges = new QVBoxLayout;
    judges->setSpacing(2);
    judges->addWidget(sectionBar(QStringLiteral("Preisrichter"), this));
    judges->addWidget(DBCtrlGrid1, 1);
    auto* marks = new QVBoxLayout;
    marks->setSpacing(0);
    marks->addWidget(TabControl1);
    marks->addWidget(JvDBUltimGrid1, 1);
    auto* body = new QHBoxLayout;
    body->setContentsMargins(6, 6, 6, 6);
    body->addLayout(judges);
    body->addLayout(marks, 1);
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    root->addWidget(pnl_Top);
    root->addLayout(body, 1);

    // Group id 0 passes for whichever group is shown. With group 7 open, ids 0 and 7 reread the
    // marks and 8 does not; changes to the table "Gruppe" are passed over.
    connect(&m_dm.seats(), &SeatLink::changed, this, [this](const QString& table, int groupId) {
        if ((groupId == 0 || groupId == iGruppe_id) && table != QLatin1String("Gruppe"))
            followOtherSeat();
    });
}

void Tfrm_WertungGruppe::followOtherSeat() {
    Query& marks = m_dm.qry_WertungAnzeige;
    // showEvent may still be building the list, or the window may be closed already; in both cases
    // there is no view to keep up to date.
    if (!m_shown || !isVisible() || !marks.isOpen())
        return;
    const QVariant participant = marks.recNo() >= 0 ? marks.value(QStringLiteral("id")) : QVariant();
    // The row number is the fallback for when the participant is no longer in the list: row 9 of a
    // list now holding 8 rows becomes row 7. The inner maximum keeps the upper bound at 0 for an
    // empty list, as std::clamp needs bounds in order.
    const int row = marks.recNo();
    try {
        marks.open();
        if (participant.isNull() || !marks.locate({QStringLiteral("id")}, {participant}))
            marks.moveTo(std::clamp(row, 0, std::max(0, marks.recordCount() - 1)));
    } catch (const SqlError&) {
        // The list stays as it was; the main window's status line tells of a lost connection.
    }
}

void Tfrm_WertungGruppe::enterScores(Tdm& dm, ReportRunner& report, int groupId, QWidget* parent) {
    try {
        MarkQueries marks(dm);
        if (marks.judgeCount(groupId) == 0) {
            Dialogs::error(parent,
                           QStringLiteral("Es muss zu der Gruppe mindestens ein Richter erfasst werden,\r\n"
                                          "bevor Wertungen eingegeben werden können."));
            return;
        }
        // An entry run that changed no mark leaves no new backup.
        const QVariant marksBefore = marks.marksFingerprint(groupId);
        {
            // The inner block destroys the window, and with it its connections to the shared
            // queries, before the evaluation below starts.
            Tfrm_WertungGruppe frm(dm, report, parent);
            frm.iGruppe_id = groupId;
            frm.exec();
        }
        // Missing marks are only reported; the evaluation still runs. The message is left out when
        // funcGruppeWertungenNeu holds for the group.
        if (const QStringList missing = missingMarks(dm, groupId);
            !missing.isEmpty() && !dm.funcGruppeWertungenNeu(groupId))
            Dialogs::information(parent, QStringLiteral("Es fehlen noch Wertungen:\n") +
                                             missing.join(QLatin1Char('\n')) +
                                             QStringLiteral("\n\nDas Ergebnis der Gruppe ist vorläufig."));
        // Runs however the window was closed, because marks are stored one by one during entry. An
        // SqlError here skips the backup as well.
        dm.procAuswertung(groupId);
        if (marks.marksFingerprint(groupId) != marksBefore)
            dm.backupAfterChange();
    } catch (const SqlError& e) {
        Dialogs::error(parent, e.text());
    }
}

void Tfrm_WertungGruppe::showEvent(QShowEvent* event) {
    Tfrm_BaseForm::showEvent(event);
    if (event->spontaneous() || m_shown)
        return;
    m_order = MarkQueries::Order::ByMark;
    try {
        Query& judges = m_dm.qry_RichtWert;
        // Closed first, so that the judges are read with this group's id and not left over from
        // the group shown before.
        judges.close();
        judges.setParam(QStringLiteral("Gruppe_id"), iGruppe_id);
        judges.open();

        lbl_Titel->setText(groupName(m_dm, iGruppe_id));
        const int rounds = roundsOfGroup(m_dm, iGruppe_id);

        iDurchgang = 1;
        // The tabs cover the larger of the planned rounds and the rounds that hold marks: with 2
        // planned and marks in round 3 there are 3 tabs, so those marks stay reachable. With
        // neither, one tab remains. procDurchgangNeu raises iMaxDurchgang, which ends the loop.
        const int stored = qMax(1, MarkQueries(m_dm).highestRoundWithMarks(iGruppe_id));
        iMaxDurchgang = 0;
        while (iMaxDurchgang < qMax(stored, rounds)) procDurchgangNeu();
        TabControl1->setCurrentIndex(0);
        procCreateSQL();
    } catch (const SqlError& e) {
        Dialogs::error(this, e.text());
    }
    // Set after the first load, and the judge cursor is connected after that, so opening the
    // judges and adding tabs cause no extra queries. It is set after an SqlError too; showing the
    // window again does not repeat the loading.
    m_shown = true;
    // Another judge: that judge's marks.
    connect(&m_dm.qry_RichtWert, &Cursor::scrolled, this, &Tfrm_WertungGruppe::procCreateSQL);

    // This covers the button and the shortcut; a double-click on a mark still reaches enterMarks,
    // which tests the lock itself.
    const bool locked = isEventLocked(m_dm);
    SpeedButton9->setEnabled(!locked);
    act_EditWertung->setEnabled(!locked);
    DBCtrlGrid1->setFocus();
}

void Tfrm_WertungGruppe::procDurchgangNeu() {
    // The title uses the count before it is raised: from 0 comes "Durchgang 1" at tab index 0.
    // Index + 1 is therefore the round number throughout this class.
    TabControl1->addTab(QStringLiteral("Durchgang %1").arg(iMaxDurchgang + 1));
    ++iMaxDurchgang;
}

int Tfrm_WertungGruppe::selectedJudge() const {
    const Query& judges = m_dm.qry_RichtWert;
    // Gives -1 when no judge is current; procCreateSQL and enterMarks pass that value on as it is.
    return judges.isOpen() && judges.recNo() >= 0 ? judges.value(QStringLiteral("id")).toInt() : -1;
}

void Tfrm_WertungGruppe::procCreateSQL() {
    Query& marks = m_dm.qry_WertungAnzeige;
    // Tab, judge and header changes and the end of an entry meet here, so the list matches all
    // three selections at once.
    MarkQueries::selectGroupMarks(marks, iGruppe_id, iDurchgang, selectedJudge(), m_order);
    try {
        marks.open();
    } catch (const SqlError& e) {
        Dialogs::error(this, e.text());
    }
}

void Tfrm_WertungGruppe::sortBy(int column) {
    // Goes by field name, so the columns can be rearranged without touching this. A click on
    // another column keeps the current order and just reloads.
    const QString field = JvDBUltimGrid1->gridModel()->fieldOf(column);
    if (field == QLatin1String("Wertung"))
        m_order = MarkQueries::Order::ByMark;
    else if (field == QLatin1String("Nr"))
        m_order = MarkQueries::Order::ByNumber;
    procCreateSQL();
}

void Tfrm_WertungGruppe::enterMarks(int participantId) {
    // Tested on each call, since not each way in passes through the disabled button or action.
    if (isEventLocked(m_dm))
        return;
    try {
        // The question appears only when funcGruppeWertungenNeu holds. An answer other than Yes
        // returns before the entry window, and so before that window creates the group's rows.
        if (m_dm.funcGruppeWertungenNeu(iGruppe_id) &&
            Dialogs::confirmation(this,
                                  QStringLiteral("Wenn Sie fortfahren, wird die Gruppe geschlossen.\n\r"
                                                 "Es können keine weiteren Teilnehmer eingetragen werden.\n\r"
                                                 "Wollen Sie fortfahren?")) != QMessageBox::Yes)
            return;
    } catch (const SqlError& e) {
        Dialogs::error(this, e.text());
        return;
    }
    {
        Tfrm_WertungEdit frm(m_dm, this);
        frm.iGruppe_id = iGruppe_id;
        frm.iDurchgang = TabControl1->currentIndex() + 1;
        frm.iRichter_id = selectedJudge();
        frm.iTeilnehmer_id = participantId;
        // An id from 0 up means one mark: OK stores it and closes. Without an id the entry begins
        // at the first participant and runs through the list.
        frm.bSingle = participantId >= 0;
        frm.exec();
    }
    // Reloaded whatever the window returned: marks confirmed with OK before a cancel are already
    // stored. The reload moves the cursor, so a single corrected participant is looked up again.
    procCreateSQL();
    if (participantId >= 0)
        m_dm.qry_WertungAnzeige.locate({QStringLiteral("id")}, {participantId});
    // Back in the judges' list: Down and "*" go on with the next judge.
    DBCtrlGrid1->setFocus();
}

void Tfrm_WertungGruppe::editMark() {
    const Query& marks = m_dm.qry_WertungAnzeige;
    // No current row, as in an empty list, leaves nothing to correct.
    if (marks.recNo() < 0)
        return;
    enterMarks(marks.value(QStringLiteral("id")).toInt());
}

void Tfrm_WertungGruppe::printScoreSheet() {
    try {
        // currentIndex is -1 without tabs, which would give round 0; the maximum turns that into
        // round 1.
        PrintActions(m_dm, m_report).printScoreSheet(iGruppe_id, qMax(1, TabControl1->currentIndex() + 1));
    } catch (const ReportError& e) {
        Dialogs::error(this, e.text());
    } catch (const SqlError& e) {
        Dialogs::error(this, e.text());
    }
}

void Tfrm_WertungGruppe::printJournal() {
    try {
        PrintActions(m_dm, m_report).printJournal(0, iGruppe_id);
    } catch (const ReportError& e) {
        Dialogs::error(this, e.text());
    } catch (const SqlError& e) {
        Dialogs::error(this, e.text());
    }
}

void Tfrm_WertungGruppe::resizeEvent(QResizeEvent* event) {
    Tfrm_BaseForm::resizeEvent(event);
    // The back button keeps 5 pixels to the right edge of the top panel, whatever its frame.
    pnl_Top->layout()->setContentsMargins(4, 2, 5 - pnl_Top->frameWidth(), 2);
    // Without a screen the design value of 96 dpi is assumed. The panel count depends on the
    // list's height, so it is worked out again at each resize.
    const int ppi = screen() ? qRound(screen()->logicalDotsPerInch()) : 96;
    DBCtrlGrid1->setRowCount(judgeRowCount(kJudgePanelHeight, DBCtrlGrid1->height(), ppi));
}
