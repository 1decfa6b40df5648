/*
 * Lets the user tick groups and judges and turns the ticks into judging sheets. The first show
 * fills both lists, the judges for the whole event; choosing a group row afterwards refills the
 * judge list for that group. Each list is paired with a string list of ids by index, so the two
 * have to be cleared and filled together. Printing collects the ticked ids, has the shared report
 * runner build the pages, and then either opens its preview or exports them to a PDF.
 */
#include "u_RichterListendruck.h"

#include "JudgeAnalysisWindow.h"
#include "PrintActions.h"
#include "data/CompetitionFacts.h"
#include "data/JudgeLists.h"
#include "data/u_dm.h"
#include "platform/desktop/DesktopShell.h"
#include "platform/report/ReportError.h"
#include "platform/report/widgets/ReportRunner.h"
#include "platform/sql/SqlError.h"
#include "ui/Dialogs.h"
#include "ui/IconCollection.h"
#include "ui/ImageButton.h"
#include "ui/WaitCursor.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QString kPdfName = QStringLiteral("Wertungsliste.pdf");

QLabel* header(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    return label;
}

// A check list with its pop-up menu to tick all or none.
QListWidget* checkList(QWidget* parent, const char* name, const QString& all, const QString& none) {
    auto* list = new QListWidget(parent);
    list->setObjectName(QLatin1String(name));
    // With this policy Qt builds the pop-up from the widget's own actions, so adding the two
    // actions below is all the menu needs.
    list->setContextMenuPolicy(Qt::ActionsContextMenu);
    for (const auto& [caption, state] : {std::pair{all, Qt::Checked}, std::pair{none, Qt::Unchecked}}) {
        auto* action = new QAction(caption, list);
        // The init-capture copies the state because a structured binding cannot be captured by its
        // plain name before C++20. The list as context object ends the connection together with
        // the list.
        QObject::connect(action, &QAction::triggered, list, [list, state = state] {
            for (int i = 0; i < list->count(); ++i) list->item(i)->setCheckState(state);
        });
        list->addAction(action);
    }
    return list;
}

QListWidgetItem* addEntry(QListWidget* list, const QString& text, bool ticked) {
    auto* item = new QListWidgetItem(text, list);
    // This replaces the default flags and so turns off dragging. The check box itself only appears
    // once a check state is set, which is why the state is also set for unticked entries.
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
    item->setCheckState(ticked ? Qt::Checked : Qt::Unchecked);
    return item;
}

}  // namespace

Tfrm_RichterListendruck::Tfrm_RichterListendruck(Tdm& dm, ReportRunner& runner, QWidget* parent)
    : Tfrm_BaseForm(parent), m_dm(dm), m_runner(runner) {
    setObjectName(QStringLiteral("frm_RichterListendruck"));
    FormCreate();
    setWindowTitle(QStringLiteral("Bewertungslisten"));
    resize(420, 640);

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(6, 6, 6, 6);
    root->addWidget(header(QStringLiteral("Altersgruppen"), this));
    cb_Gruppen = checkList(this, "cb_Gruppen", QStringLiteral("Alle Gruppen auswählen"),
                           QStringLiteral("Keine Gruppe auswählen"));
    root->addWidget(cb_Gruppen, 1);
    root->addWidget(header(QStringLiteral("Preisrichter"), this));
    cb_Richter = checkList(this, "cb_Richter", QStringLiteral("Alle Richter auswählen"),
                           QStringLiteral("Keinen Richter auswählen"));
    root->addWidget(cb_Richter, 1);

    auto* bar = new QFrame(this);
    bar->setObjectName(QStringLiteral("pnl_Bottom"));
    bar->setFrameShape(QFrame::StyledPanel);
    auto* buttons = new QHBoxLayout(bar);
    buttons->setContentsMargins(4, 2, 4, 2);
    QToolButton* print = imageButton(bar, "sbtn_Print", "print", QStringLiteral("Listen für Preisrichter"));
    cbx_Export = new QCheckBox(QStringLiteral("Pdf-Export"), bar);
    cbx_Export->setObjectName(QStringLiteral("cbx_Export"));
    QToolButton* close = imageButton(bar, "sbtn_Close", "Close", QStringLiteral("Zurück zum Hauptfenster"));
    QToolButton* analysis =
        imageButton(bar, "sbtn_Richteranalyse", "Chart1", QStringLiteral("Richteranalyse"));
    buttons->addWidget(print);
    buttons->addWidget(cbx_Export);
    buttons->addStretch(1);
    buttons->addWidget(analysis);
    buttons->addWidget(close);
    root->addWidget(bar);

    connect(print, &QToolButton::clicked, this, &Tfrm_RichterListendruck::procPrint);
    connect(close, &QToolButton::clicked, this, &QDialog::reject);
    connect(analysis, &QToolButton::clicked, this, &Tfrm_RichterListendruck::procRichteranalyse);
    // Connected to two signals: currentRowChanged covers moves by keyboard, while itemClicked also
    // fires on the row that is already current, so clicking the preselected group narrows the
    // event's judges to it. The range check covers the row -1 of a list without a current row. A
    // refill leaves all judges unticked.
    const auto groupChosen = [this] {
        const int row = cb_Gruppen->currentRow();
        if (row >= 0 && row < sli.size())
            procFillRichter(sli[row].toInt());
    };
    connect(cb_Gruppen, &QListWidget::currentRowChanged, this, groupChosen);
    connect(cb_Gruppen, &QListWidget::itemClicked, this, groupChosen);
}

void Tfrm_RichterListendruck::showEvent(QShowEvent* event) {
    Tfrm_BaseForm::showEvent(event);
    // Restoring the minimised window shows it again; the ticks made so far stay.
    if (m_filled)
        return;
    m_filled = true;
    fillGroups();
    // A negative id loads the judges of the whole event, although fillGroups has already made a
    // group row current.
    procFillRichter(-1);
}

void Tfrm_RichterListendruck::fillGroups() {
    const Table& groups = m_dm.tbl_Gruppe;
    const QVariant current =
        groups.isOpen() && groups.recNo() >= 0 ? groups.value(QStringLiteral("id")) : QVariant();
    // Picking a row below would otherwise run groupChosen and query the judges of one group. With
    // the signals blocked, the judges are left to showEvent.
    const QSignalBlocker quiet(cb_Gruppen);
    cb_Gruppen->clear();
    sli.clear();
    // Read row by row without moving the group cursor, so the main window stays as it was.
    for (int row = 0; groups.isOpen() && row < groups.recordCount(); ++row) {
        const QVariant id = groups.valueAt(row, QStringLiteral("id"));
        const bool isCurrent = !current.isNull() && id == current;
        addEntry(cb_Gruppen, groups.valueAt(row, QStringLiteral("Bezeichnung")).toString().trimmed(),
                 isCurrent);
        if (isCurrent)
            cb_Gruppen->setCurrentRow(row);
        sli << id.toString();
    }
    // Set here, the list does not pick a row of its own when it takes the focus.
    if (cb_Gruppen->currentRow() < 0 && cb_Gruppen->count() > 0)
        cb_Gruppen->setCurrentRow(0);
}

// Both lists are emptied before the query, so when it fails they stay empty together and no id
// from an earlier group remains behind a judge entry.
void Tfrm_RichterListendruck::procFillRichter(int a) {
    cb_Richter->clear();
    slr.clear();
    try {
        const QList<JudgeLists::Judge> judges =
            a < 0
                ? JudgeLists::judgesOfEvent(m_dm, m_dm.tbl_Veranstaltung.value(QStringLiteral("id")).toInt())
                : JudgeLists::judgesOfGroup(m_dm, a);
        for (const JudgeLists::Judge& judge : judges) {
            addEntry(cb_Richter, judge.label, false);
            slr << QString::number(judge.id);
        }
    } catch (const SqlError& e) {
        Dialogs::error(this, e.text());
    }
}

void Tfrm_RichterListendruck::procRichteranalyse() {
    const int row = cb_Gruppen->currentRow();
    // Group 0 is passed when no row is current. The window lives on the stack, and exec returns
    // only after it has been closed.
    JudgeAnalysisWindow window(m_dm, m_runner, m_dm.tbl_Veranstaltung.value(QStringLiteral("id")).toInt(),
                               row >= 0 && row < sli.size() ? sli[row].toInt() : 0, this);
    window.exec();
}

// Used when exactly one group is ticked; for several groups prepareSheets loads one fixed template
// instead. The event's setting picks the template name and the group's rounds pick the number.
QString Tfrm_RichterListendruck::funcReportName(int groupId) {
    const bool withNames = m_dm.tbl_Veranstaltung.value(QStringLiteral("ListenMitNamen")).toBool();
    const int rounds = roundsOfGroup(m_dm, groupId);
    return PrintActions::numberedTemplate(
        m_dm.programFolder(),
        withNames ? QStringLiteral("PreisrichterWertung_einfach") : QStringLiteral("PreisrichterWertung"),
        rounds);
}

// Pairs entries and ids by index and stops at the shorter of the two. With the ids 4, 7 and 9 and
// the first and third entries ticked, the result is 4 and 9, in list order.
QList<int> Tfrm_RichterListendruck::tickedIds(const QListWidget* list, const QStringList& ids) const {
    QList<int> ticked;
    for (int i = 0; i < list->count() && i < ids.size(); ++i)
        if (list->item(i)->checkState() == Qt::Checked)
            ticked << ids[i].toInt();
    return ticked;
}

bool Tfrm_RichterListendruck::funcHatTeilnehmer(int groupId) {
    return JudgeLists::groupHasParticipants(m_dm, groupId);
}

bool Tfrm_RichterListendruck::funcRichterInGruppe(int judgeId, int groupId) {
    return JudgeLists::isJudgeOfGroup(m_dm, judgeId, groupId);
}

// A single group gets one report for the whole group, and the ticks in the judge list are not
// looked at. With several groups a separate sheet is built for each ticked judge and group that
// belong together. Callers must pass at least one group to get the intended result: an empty list
// ends in None.
Tfrm_RichterListendruck::Sheets Tfrm_RichterListendruck::prepareSheets(const QList<int>& groups) {
    if (groups.size() == 1) {
        m_runner.loadFromFile(funcReportName(groups.front()));
        m_runner.setShowPrintDialog(true);
        m_runner.setVariable(QStringLiteral("Gruppe_id"), groups.front());
        m_runner.setVariable(QStringLiteral("Durchgang"), 1);
        const bool built = m_runner.prepareReport();
        m_runner.setOutlineVisible(false);
        return built ? Sheets::Ready : Sheets::Failed;
    }
    const QString sheet =
        QDir(m_dm.programFolder()).filePath(QStringLiteral("Report/PreisrichterWertungEinzeln.fr3"));
    int k = 0;
    // The judges form the outer loop, so the sheets of one judge follow each other. Judges 3 and 5
    // with groups 1 and 2 give 3/1, 3/2, 5/1, 5/2, less the pairs skipped below.
    for (int judge : tickedIds(cb_Richter, slr))
        for (int group : groups) {
            if (!funcHatTeilnehmer(group) || !funcRichterInGruppe(judge, group))
                continue;
            // Counts the sheets that are built, not the pairs tried, so the first real sheet
            // passes true to prepareReport even when earlier pairs were skipped, and every later
            // one passes false.
            ++k;
            m_runner.loadFromFile(sheet);
            m_runner.setShowPrintDialog(true);
            m_runner.setVariable(QStringLiteral("Richter_id"), judge);
            m_runner.setVariable(QStringLiteral("Gruppe_id"), group);
            m_runner.setVariable(QStringLiteral("Durchgang"), 1);
            const bool built = m_runner.prepareReport(k == 1);
            m_runner.setOutlineVisible(false);
            if (!built)
                return Sheets::Failed;
        }
    // None means that no pair qualified, which is also the outcome when no judge is ticked.
    return k > 0 ? Sheets::Ready : Sheets::None;
}

void Tfrm_RichterListendruck::procPrint() {
    const QList<int> groups = tickedIds(cb_Gruppen, sli);
    if (groups.isEmpty()) {
        Dialogs::information(this, QStringLiteral("Bitte eine Gruppe zum Drucken auswählen."));
        return;
    }
    Sheets sheets = Sheets::None;
    try {
        // The wait cursor is local to the try block, so it is gone before a handler below opens
        // its message.
        WaitCursor wait;
        sheets = prepareSheets(groups);
    } catch (const ReportError& e) {
        Dialogs::error(this, e.text());
        return;
    } catch (const SqlError& e) {
        Dialogs::error(this, e.text());
        return;
    }
    // The runner has told why a sheet could not be built; the pages it holds are not these.
    if (sheets == Sheets::Failed)
        return;
    if (sheets == Sheets::None) {
        Dialogs::information(this,
                             QStringLiteral("Keiner der ausgewählten Preisrichter ist einer ausgewählten "
                                            "Gruppe mit Teilnehmern zugeteilt. Es gibt nichts zu drucken."));
        return;
    }
    if (!cbx_Export->isChecked()) {
        m_runner.showPreview();
        return;
    }
    // This is a reference to the runner's own options: what is set here is what exportPdf works
    // with, and it stays set in the runner afterwards.
    PdfExportOptions& pdf = m_runner.pdfExport();
    pdf.showDialog = false;
    pdf.backgrounds = true;
    pdf.openAfterExport = false;
    pdf.fileName = QDir(m_dm.programFolder()).filePath(kPdfName);
    pdf.keywords = QStringLiteral("Wertungsliste");
    try {
        WaitCursor wait;
        m_runner.exportPdf();
    } catch (const ReportError& e) {
        Dialogs::error(this, e.text());
        return;
    }
    // Reached only when the export did not throw, so an older PDF of the same name is not
    // presented as the result of a failed run.
    DesktopShell::showInFileManager(pdf.fileName);
}
