/*
 * Edits one group and the judges assigned to it. procUpdateButtons() switches between two states:
 * either the group's fields can be edited, or the judges' list can be worked on. The data lives in
 * the shared tables of m_dm: the current records of tbl_Gruppe and tbl_Veranstaltung supply the
 * ids, tbl_Gruppe_Richter holds the assignments and qry_GrpRicht feeds the list. Actions on the
 * judges therefore end with UpdateRichter(), which runs the query again, and those that must keep
 * a row marked note its GR_id beforehand.
 */
#include "u_Gruppe.h"

#include "data/JudgeAssignments.h"
#include "data/u_dm.h"
#include "u_RichterSearch.h"
#include "ui/AmountBox.h"
#include "ui/DataGrid.h"
#include "ui/DbAction.h"
#include "ui/Dialogs.h"
#include "ui/EditorParts.h"
#include "ui/RecordBinder.h"
#include "ui/TabOrder.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QShowEvent>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QString kId = QStringLiteral("id");

// 0 stands for no record: the table is closed or has no current row. A record being inserted is
// read too, although it need not have a row number yet; an id still empty also turns into 0.
int currentId(const Table& table) {
    return table.isOpen() && (table.recNo() >= 0 || table.state() == Cursor::State::Insert)
               ? table.value(kId).toInt()
               : 0;
}

// Lifts a restriction of the judges' table however the dialog that needed it ends.
class JudgeFilter {
  public:
    JudgeFilter(Table& judges, const QString& filter) : m_judges(judges) { judges.setFilter(filter); }
    // The filter is cleared, not set back to an earlier one, so these guards must not be nested on
    // the same table.
    ~JudgeFilter() { m_judges.setFilter(QString()); }

  private:
    Table& m_judges;
};

}  // namespace

Tfrm_Gruppe::Tfrm_Gruppe(Tdm& dm, QWidget* parent) : Tfrm_BaseForm(parent), m_dm(dm) {
    setObjectName(QStringLiteral("frm_Gruppe"));
    FormCreate();
    setWindowTitle(QStringLiteral("Gruppe"));
    resize(900, 460);
    // Must exist before buildFields() is called further down, which binds its inputs to it.
    m_binder = new RecordBinder(dm.tbl_Gruppe, this);

    const EditorBar bar =
        editorBar(this, QStringLiteral("Daten ändern Strg+E"), QStringLiteral("Änderungen speichern"),
                  QStringLiteral("Änderungen verwerfen Esc"));
    sbtn_Edit = bar.edit;
    sbtn_Save = bar.save;
    sbtn_Cancel = bar.cancel;
    connect(sbtn_Edit, &QToolButton::clicked, this, guarded(this, &Tfrm_Gruppe::procBearbeiten));
    connect(sbtn_Save, &QToolButton::clicked, this, guarded(this, &Tfrm_Gruppe::procSpeichern));
    connect(sbtn_Cancel, &QToolButton::clicked, this, guarded(this, &Tfrm_Gruppe::procVerwerfen));

    grd_Richter = new DataGrid(this);
    grd_Richter->setObjectName(QStringLiteral("grd_Richter"));
    grd_Richter->setDataSource(
        &dm.DSqry_GrpRicht,
        {{"Nr", "Nr."}, {"Nachname", "Nachname"}, {"Vorname", "Vorname"}, {"Verein", "Verein"}});
    connect(grd_Richter, &QAbstractItemView::doubleClicked, this, guarded(this, &Tfrm_Gruppe::procRichterNr));
    auto* sbtn_Suchen =
        iconButton(this, "sbtn_RichterSuchen", "Search1", QStringLiteral("Preisrichter suchen"));
    auto* sbtn_Entfernen =
        iconButton(this, "sbtn_RichterEntfernen", "delete", QStringLiteral("Preisrichter entfernen"));
    auto* sbtn_Nummern =
        iconButton(this, "sbtn_Durchnummerieren", "Numbers", QStringLiteral("automatisch durchnummerieren"));
    auto* sbtn_Alle =
        iconButton(this, "sbtn_AlleRichter", "DocStack", QStringLiteral("alle Preisrichter übernehmen"));
    connect(sbtn_Suchen, &QToolButton::clicked, this, guarded(this, &Tfrm_Gruppe::procRichterSuchen));
    connect(sbtn_Entfernen, &QToolButton::clicked, this, guarded(this, &Tfrm_Gruppe::procRichterEntfernen));
    connect(sbtn_Nummern, &QToolButton::clicked, this, guarded(this, &Tfrm_Gruppe::procDurchnummerieren));
    connect(sbtn_Alle, &QToolButton::clicked, this, guarded(this, &Tfrm_Gruppe::procAlleRichter));
    // Return on a judge asks for the number like a double click does, while Insert and Delete
    // press the search and remove buttons.
    listKeys(
        grd_Richter, [this] { procRichterNr(); }, sbtn_Suchen, sbtn_Entfernen);

    m_richter = new QWidget(this);
    auto* judges = new QVBoxLayout(m_richter);
    judges->setContentsMargins(0, 0, 0, 0);
    judges->setSpacing(2);
    judges->addWidget(sectionBar(QStringLiteral("Preisrichter"), m_richter));
    auto* row = new QHBoxLayout;
    auto* column = new QVBoxLayout;
    for (QToolButton* b : {sbtn_Suchen, sbtn_Entfernen, sbtn_Nummern, sbtn_Alle}) {
        // The buttons and the grid were created with the window as parent. Moving them into
        // m_richter lets procUpdateButtons() enable or disable the whole judges' part with one
        // call.
        b->setParent(m_richter);
        column->addWidget(b);
    }
    column->addStretch(1);
    row->addLayout(column);
    row->addWidget(grd_Richter, 1);
    grd_Richter->setParent(m_richter);
    judges->addLayout(row, 1);

    auto* left = new QVBoxLayout;
    left->addWidget(sectionBar(QStringLiteral("Gruppe"), this));
    left->addWidget(buildFields());
    left->addStretch(1);
    auto* body = new QHBoxLayout;
    body->setContentsMargins(6, 6, 6, 6);
    body->addLayout(left, 2);
    body->addWidget(m_richter, 3);
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    root->addWidget(bar.frame);
    root->addLayout(body, 1);
    tabOrder({grd_Richter, sbtn_Suchen, sbtn_Entfernen, sbtn_Nummern, sbtn_Alle});
}

QWidget* Tfrm_Gruppe::buildFields() {
    m_fields = new QWidget(this);
    m_fields->setObjectName(QStringLiteral("pnl_Gruppe"));
    auto* grid = new QGridLayout(m_fields);
    grid->setContentsMargins(2, 4, 2, 4);
    edt_Bezeichnung = new QLineEdit(m_fields);
    edt_Bezeichnung->setObjectName(QStringLiteral("edt_Bezeichnung"));
    auto* edt_Plattler = new QLineEdit(m_fields);
    auto* edt_Jahrgang = new QLineEdit(m_fields);
    auto* cbx_Geschlecht = new QComboBox(m_fields);
    cbx_Geschlecht->setObjectName(QStringLiteral("cbx_Geschlecht"));
    cbx_Geschlecht->addItem(QStringLiteral("männlich"), 1);
    cbx_Geschlecht->addItem(QStringLiteral("weiblich"), 2);
    auto* edt_Durchgaenge = new QSpinBox(m_fields);
    edt_Durchgaenge->setObjectName(QStringLiteral("edt_Durchgaenge"));
    edt_Durchgaenge->setRange(1, 99);
    auto* edt_Gebuehr = new AmountBox(m_fields);
    edt_Gebuehr->setObjectName(QStringLiteral("edt_Gebuehr"));

    m_binder->bind(edt_Bezeichnung, QStringLiteral("Bezeichnung"));
    m_binder->bind(edt_Plattler, QStringLiteral("Plattler"));
    m_binder->bind(edt_Jahrgang, QStringLiteral("Jahrgang"));
    m_binder->bind(cbx_Geschlecht, QStringLiteral("Geschlecht"));
    m_binder->bind(edt_Durchgaenge, QStringLiteral("Durchgaenge"));
    // The cast passes the amount box to bind() as the QDoubleSpinBox it is derived from.
    m_binder->bind(static_cast<QDoubleSpinBox*>(edt_Gebuehr), QStringLiteral("Gebuehr"));

    // The letter after each "&" is the Alt key that jumps to the field through the label's buddy.
    // The letters must differ within the window, which is why "Geschlecht" uses its e: G is taken
    // by "Gruppe".
    const QList<QPair<QString, QWidget*>> rows{
        {QStringLiteral("&Gruppe"), edt_Bezeichnung},     {QStringLiteral("&Plattler"), edt_Plattler},
        {QStringLiteral("&Jahrgang"), edt_Jahrgang},      {QStringLiteral("G&eschlecht"), cbx_Geschlecht},
        {QStringLiteral("&Durchgänge"), edt_Durchgaenge}, {QStringLiteral("&Beitrag"), edt_Gebuehr}};
    for (int i = 0; i < rows.size(); ++i) {
        auto* label = new QLabel(rows[i].first, m_fields);
        label->setBuddy(rows[i].second);
        grid->addWidget(label, i, 0);
        // Rows 0 to 2 are the text fields and fill the column; the combo box and number fields
        // from row 3 on keep their own width at the left.
        grid->addWidget(rows[i].second, i, 1, i < 3 ? Qt::Alignment() : Qt::AlignLeft);
    }
    cbx_Geschlecht->setMinimumWidth(140);
    edt_Durchgaenge->setMinimumWidth(80);
    edt_Gebuehr->setMinimumWidth(140);
    grid->setColumnStretch(1, 1);
    return m_fields;
}

int Tfrm_Gruppe::groupId() const {
    return currentId(m_dm.tbl_Gruppe);
}

int Tfrm_Gruppe::eventId() const {
    return currentId(m_dm.tbl_Veranstaltung);
}

void Tfrm_Gruppe::showEvent(QShowEvent* event) {
    Tfrm_BaseForm::showEvent(event);
    // Spontaneous events come from the window system, for example when a minimised window is
    // restored. Loading again then would disturb an edit in progress.
    if (event->spontaneous())
        return;
    m_binder->load();
    UpdateRichter();
    // The caller can open the window with a new record already begun; it then starts in edit mode
    // at once.
    if (m_dm.tbl_Gruppe.state() == Cursor::State::Insert)
        procUpdateButtons(true);
    else if (!m_fields->isEnabled())
        grd_Richter->setFocus();
}

// The two halves exclude each other because assignments are stored under groupId(), and a new
// group has its key only after it is posted.
void Tfrm_Gruppe::procUpdateButtons(bool bEdit) {
    sbtn_Edit->setEnabled(!bEdit);
    sbtn_Save->setEnabled(bEdit);
    sbtn_Cancel->setEnabled(bEdit);
    m_fields->setEnabled(bEdit);
    m_richter->setEnabled(!bEdit);
    // Comes after the fields are enabled, since a disabled widget cannot take the focus.
    if (bEdit)
        edt_Bezeichnung->setFocus();
}

// The query takes a new group id only when it is opened again, hence close, set, open. Reopening
// gives up the current row, so callers that want it marked must locate it afterwards.
void Tfrm_Gruppe::UpdateRichter() {
    Query& judges = m_dm.qry_GrpRicht;
    judges.close();
    judges.setParam(QStringLiteral("Gruppe_id"), groupId());
    judges.open();
}

void Tfrm_Gruppe::procBearbeiten() {
    procUpdateButtons(true);
    m_dm.tbl_Gruppe.edit();
}

void Tfrm_Gruppe::procSpeichern() {
    Table& groups = m_dm.tbl_Gruppe;
    // Noted before post(), which ends the insert state; the steps after the post still need to
    // know.
    const bool inserting = groups.state() == Cursor::State::Insert;
    {
        // A new group and its judges are stored together.
        Transaction transaction(m_dm.Db);
        if (inserting)
            groups.setValue(QStringLiteral("Veranstaltung_id"), eventId());
        groups.post();
        // Needs the post before it, as lastAutoInc() supplies the key of the group just stored. A
        // group that was only edited keeps its judges as they are.
        if (inserting)
            copyEventJudgesToGroup(m_dm, int(groups.lastAutoInc()), eventId());
        transaction.commit();
    }
    // The judges were copied past this table object, so it has to read its rows again.
    m_dm.tbl_Gruppe_Richter.refresh();
    // Enables the judges' part first; otherwise the grid could not take the focus below.
    procUpdateButtons(false);
    UpdateRichter();
    grd_Richter->setFocus();
}

void Tfrm_Gruppe::procVerwerfen() {
    // Read before cancel() ends the insert. A discarded new group leaves nothing to show, so the
    // window closes; a discarded change leaves it open on the stored record.
    bEnde = m_dm.tbl_Gruppe.state() == Cursor::State::Insert;
    procUpdateButtons(false);
    // Must come before close(), which leads to done(), and done() refuses while the table is still
    // in an edit.
    m_dm.tbl_Gruppe.cancel();
    if (bEnde)
        close();
}

void Tfrm_Gruppe::keyPressEvent(QKeyEvent* event) {
    // Escape discards an edit; with nothing being edited it closes the window.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier && sbtn_Cancel->isEnabled()) {
        procVerwerfen();
        return;
    }
    Tfrm_BaseForm::keyPressEvent(event);
}

// Accepting, rejecting and closing a dialog all pass through done(), so this one check covers
// them. Returning without the base call keeps the window open.
void Tfrm_Gruppe::done(int result) {
    if (m_dm.tbl_Gruppe.state() != Cursor::State::Browse) {
        Dialogs::information(this, QStringLiteral("Bitte erst die Bearbeitung der Gruppe beenden."));
        return;
    }
    Tfrm_BaseForm::done(result);
}

void Tfrm_Gruppe::procRichterSuchen() {
    QStringList terms;
    // Builds one condition for each judge of the event, so judges 3 and 8 give the filter "id=3 or
    // id=8". With no judges the filter would be empty and restrict nothing, so that case is turned
    // away first.
    for (int judge : judgesOfEvent(m_dm, eventId())) terms << QStringLiteral("id=%1").arg(judge);
    if (terms.isEmpty()) {
        Dialogs::information(
            this, QStringLiteral("Bitte zuerst bei der Veranstaltung alle Preisrichter erfassen."));
        return;
    }
    // Stays -1 if the search is cancelled, and then no assignment is made.
    int judge = -1;
    {
        // The inner block ends the restriction as soon as the dialog is done, before the
        // assignment is written.
        const JudgeFilter restricted(m_dm.tbl_Richter, terms.join(QStringLiteral(" or ")));
        Tfrm_RichterSearch dialog(m_dm, this);
        dialog.exec();
        if (dialog.bOK)
            judge = dialog.iRichterId;
    }
    if (judge >= 0) {
        Table& assignments = m_dm.tbl_Gruppe_Richter;
        assignments.insert();
        assignments.setValue(QStringLiteral("Richter_id"), judge);
        assignments.setValue(QStringLiteral("Gruppe_id"), groupId());
        // Every judge added this way starts as number 1; procRichterNr() or procDurchnummerieren()
        // sets the final one.
        assignments.setValue(QStringLiteral("Nr"), 1);
        assignments.post();
    }
    UpdateRichter();
}

void Tfrm_Gruppe::procRichterEntfernen() {
    Query& list = m_dm.qry_GrpRicht;
    if (list.isEmpty() || list.recNo() < 0)
        return;
    const QString name = list.value(QStringLiteral("Vorname")).toString().trimmed() + QLatin1Char(' ') +
                         list.value(QStringLiteral("Nachname")).toString().trimmed();
    if (Dialogs::confirmation(this, QStringLiteral("Möchten Sie den Preisrichter \"") + name +
                                        QStringLiteral("\"\r\nwirklich von der Gruppe entfernen?")) !=
        QMessageBox::Yes)
        return;
    const int row = list.recNo();
    // Picks the neighbour to mark afterwards, while the old list is still open: the next row, or
    // the one before if the last is removed. Of rows 0 to 2, removing row 1 marks the former row
    // 2, and removing row 2 marks row 1.
    const QVariant marked =
        list.valueAt(row + 1 < list.recordCount() ? row + 1 : row - 1, QStringLiteral("GR_id"));
    // Holds back painting until the row is marked again, so the list does not flicker through the
    // reopening.
    grd_Richter->setUpdatesEnabled(false);
    // In this query "id" is the judge and "GR_id" the assignment, so removal by judge also needs
    // the group.
    removeJudgeFromGroup(m_dm, list.value(kId).toInt(), groupId());
    m_dm.tbl_Gruppe_Richter.refresh();
    UpdateRichter();
    if (!marked.isNull())
        list.locate({QStringLiteral("GR_id")}, {marked});
    grd_Richter->setUpdatesEnabled(true);
}

// Uses the same copy step as the saving of a new group, here for a group that already exists. Its
// rows too are written past the table object, hence the refresh.
void Tfrm_Gruppe::procAlleRichter() {
    copyEventJudgesToGroup(m_dm, groupId(), eventId());
    m_dm.tbl_Gruppe_Richter.refresh();
    UpdateRichter();
}

void Tfrm_Gruppe::procDurchnummerieren() {
    Query& list = m_dm.qry_GrpRicht;
    if (list.isEmpty())
        return;
    QList<int> judges;
    // The ids are collected in the order shown and before the query is reopened; that order is
    // what numberGroupJudges() receives.
    for (int row = 0; row < list.recordCount(); ++row) judges << list.valueAt(row, kId).toInt();
    grd_Richter->setUpdatesEnabled(false);
    numberGroupJudges(m_dm, groupId(), judges);
    m_dm.tbl_Gruppe_Richter.refresh();
    UpdateRichter();
    grd_Richter->setUpdatesEnabled(true);
}

void Tfrm_Gruppe::procRichterNr() {
    Query& list = m_dm.qry_GrpRicht;
    if (list.isEmpty() || list.recNo() < 0)
        return;
    static const QRegularExpression digits(QStringLiteral("^\\d+$"));
    QString entry;
    int nr = 0;
    // Repeats until a number other than 0 is entered or the dialog is cancelled. The text is kept
    // outside the loop, so a rejected entry is handed to the next question.
    while (nr == 0) {
        if (!Dialogs::inputQuery(this, QStringLiteral("Eingabe"), QStringLiteral("Nummer des Richters: "),
                                 entry))
            return;
        bool ok = false;
        const QString text = entry.trimmed();
        // The pattern rejects signs that toInt() would accept, such as "+5" or "-3"; ok then stays
        // false. " 12 " is trimmed and gives 12. A run of digits too long for an int passes the
        // pattern but fails in toInt(), and ends in the same message.
        nr = digits.match(text).hasMatch() ? text.toInt(&ok) : 0;
        if (!ok) {
            nr = 0;
            Dialogs::error(this, QStringLiteral("Bitte nur Ziffern eingeben!"));
        }
    }
    // Taken while the row is still current, because it serves twice: to find the assignment in the
    // table and to mark the same row again after the list is reopened.
    const QVariant assignment = list.value(QStringLiteral("GR_id"));
    Table& assignments = m_dm.tbl_Gruppe_Richter;
    assignments.refresh();  // rows inserted by statements are found too
    // If the assignment no longer exists, nothing is written and the list is just read again.
    if (assignments.locate({kId}, {assignment})) {
        assignments.edit();
        assignments.setValue(QStringLiteral("Nr"), nr);
        assignments.post();
    }
    UpdateRichter();
    list.locate({QStringLiteral("GR_id")}, {assignment});
}
