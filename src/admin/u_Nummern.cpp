/*
 * Hands out start numbers for one group. The toolbar buttons let m_numbers rewrite the stored
 * numbers and then refresh tbl_TeilnehmerNr, while a click on a row writes a single typed number
 * through that table. Closing up and moving to the front take the current row order as their
 * input, so the order set by the caller decides the result. A half-finished numbering is tolerated
 * while the dialog is open; done() checks it on closing and keeps the window open at the first
 * failure.
 */
#include "u_Nummern.h"

#include "data/u_dm.h"
#include "ui/DataGrid.h"
#include "ui/DbAction.h"
#include "ui/Dialogs.h"
#include "ui/IconCollection.h"
#include "ui/ImageButton.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// A start number as typed: digits only, a whole number the column can hold; -1 otherwise.
int enteredNumber(const QString& text) {
    // toInt() alone would let "-3" through as a number; the pattern refuses signs, letters and an
    // empty entry before it is asked.
    static const QRegularExpression digits(QStringLiteral("^\\d+$"));
    const QString trimmed = text.trimmed();
    if (!digits.match(trimmed).hasMatch())
        return -1;
    // A long row of digits such as "99999999999" passes the pattern but does not fit an int; ok
    // turns false and the entry counts as not a number.
    bool ok = false;
    const int number = trimmed.toInt(&ok);
    return ok ? number : -1;
}

}  // namespace

// Builds the widgets and binds m_numbers to the group. The table is not opened until showEvent(),
// because iAnz and the restriction to the group are set by the caller between construction and
// showing.
Tfrm_Nummern::Tfrm_Nummern(Tdm& dm, int gruppeId, QWidget* parent)
    : Tfrm_BaseForm(parent), m_dm(dm), m_numbers(dm, gruppeId) {
    setObjectName(QStringLiteral("frm_Nummern"));
    FormCreate();
    setWindowTitle(QStringLiteral("Nummern vergeben"));
    resize(420, 141);

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(4, 4, 4, 4);
    root->setSpacing(4);

    auto* bar = new QHBoxLayout;
    bar->setSpacing(2);
    QToolButton* draw =
        imageButton(this, "sbtn_Auslosen", "Generate", QStringLiteral("Nummern auslosen"), 24);
    QToolButton* closeUp =
        imageButton(this, "sbtn_Nachruecken", "Numbers", QStringLiteral("Nachrücken nach Lücke"), 24);
    QToolButton* front =
        imageButton(this, "sbtn_ErsteStelle", "Up", QStringLiteral("Teilnehmer an erste Stelle"), 24);
    QToolButton* remove =
        imageButton(this, "sbtn_Entfernen", "delete", QStringLiteral("alle Nummern wieder entfernen"), 24);
    for (QToolButton* b : {draw, closeUp, front, remove}) bar->addWidget(b);
    bar->addStretch(1);
    root->addLayout(bar);
    connect(draw, &QToolButton::clicked, this, guarded(this, &Tfrm_Nummern::procDrawNumbers));
    connect(closeUp, &QToolButton::clicked, this, guarded(this, &Tfrm_Nummern::procCloseUpGaps));
    connect(front, &QToolButton::clicked, this, guarded(this, &Tfrm_Nummern::procMoveToFront));
    connect(remove, &QToolButton::clicked, this, guarded(this, &Tfrm_Nummern::procRemoveNumbers));

    grd_Nummern = new DataGrid(this);
    grd_Nummern->setObjectName(QStringLiteral("grd_Nummern"));
    // Columns always fill the width, so the list never scrolls sideways and the club stays in view.
    grd_Nummern->setDataSource(&m_dm.DS_TeilnehmerNr, {{"Verein", {}}, {"Name", {}}, {"Nr", {}}});
    grd_Nummern->horizontalHeader()->hide();
    // The window grows by 21 pixels per participant; so do the rows.
    grd_Nummern->verticalHeader()->setDefaultSectionSize(qRound(21 * logicalDpiY() / 96.0));
    // The row in the grid is taken as the row in the table; procEnterNumber() checks the range
    // itself.
    connect(grd_Nummern, &QAbstractItemView::clicked, this,
            [this](const QModelIndex& index) { procEnterNumber(index.row()); });
    root->addWidget(grd_Nummern, 1);

    auto* bottom = new QHBoxLayout;
    lbl_Anzahl = new QLabel(this);
    lbl_Anzahl->setObjectName(QStringLiteral("lbl_Anzahl"));
    auto* ok = new QPushButton(IconCollection::icon(QStringLiteral("OK")), QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("btn_OK"));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    bottom->addWidget(lbl_Anzahl);
    bottom->addStretch(1);
    bottom->addWidget(ok);
    root->addLayout(bottom);
}

// At 96 dpi one participant gives 141 pixels and ten give 141 + 21 * 9 = 330; at 120 dpi the
// factor 1.25 makes that 413. iAnz must be set by now, as both the height and the count label come
// from it.
void Tfrm_Nummern::showEvent(QShowEvent* event) {
    m_dm.tbl_TeilnehmerNr.open();
    // 141 pixels for one participant and 21 for each further one at 96 dpi, never beyond the screen.
    const double scale = logicalDpiY() / 96.0;
    const int wanted = qRound((141 + 21 * (iAnz - 1)) * scale);
    // Without a screen the wanted height is its own limit, so qMin() changes nothing.
    const int room = screen() ? screen()->availableGeometry().height() : wanted;
    resize(width(), qMin(wanted, room));
    lbl_Anzahl->setText(QStringLiteral("Anzahl Gruppe: ") + QString::number(iAnz));
    Tfrm_BaseForm::showEvent(event);
}

QList<int> Tfrm_Nummern::idsInListOrder() const {
    const Table& list = m_dm.tbl_TeilnehmerNr;
    QList<int> ids;
    for (int row = 0; row < list.recordCount(); ++row) ids << list.valueAt(row, QStringLiteral("id")).toInt();
    return ids;
}

// An answer other than Yes, closing the question included, leaves the numbers as they are.
void Tfrm_Nummern::procDrawNumbers() {
    if (Dialogs::confirmation(this, QStringLiteral("Wollen Sie wirklich die Nummern auslosen? (Bestehende "
                                                   "\r\nNummern werden überschrieben)")) != QMessageBox::Yes)
        return;
    m_numbers.drawNumbers(iAnz);
    m_dm.tbl_TeilnehmerNr.refresh();
}

// Participants numbered 1, 3 and 7 are passed on in just that order, so closing up changes
// nobody's place. This holds as long as the list is sorted by "Nr".
void Tfrm_Nummern::procCloseUpGaps() {
    m_numbers.numberInOrder(idsInListOrder());
    m_dm.tbl_TeilnehmerNr.refresh();
}

void Tfrm_Nummern::procMoveToFront() {
    Table& list = m_dm.tbl_TeilnehmerNr;
    if (list.recNo() < 0)
        return;
    // The marked participant first, all others behind it in the order they have.
    const int marked = list.value(QStringLiteral("id")).toInt();
    // With the ids 4, 7, 9 and 9 marked, the list becomes 4, 7 and then 9, 4, 7. Without the
    // removal the marked id would be numbered twice.
    QList<int> ids = idsInListOrder();
    ids.removeOne(marked);
    ids.prepend(marked);
    m_numbers.numberInOrder(ids);
    list.refresh();
    // The refresh puts the participant in another row, so the mark is set again by id and not by
    // row.
    list.locate({QStringLiteral("id")}, {marked});
}

// A group without numbers passes done() unchecked, so this is also a way out of a numbering that
// cannot be closed.
void Tfrm_Nummern::procRemoveNumbers() {
    m_numbers.clearNumbers();
    m_dm.tbl_TeilnehmerNr.refresh();
}

void Tfrm_Nummern::procEnterNumber(int row) {
    Table& list = m_dm.tbl_TeilnehmerNr;
    if (row < 0 || row >= list.recordCount())
        return;
    // value(), edit() and setValue() work on the current record, so the clicked row has to become
    // current first.
    list.moveTo(row);
    const QString prompt = QStringLiteral("Startnummer ") + list.value(QStringLiteral("Name")).toString();
    // Declared outside the loop, so the text of a refused try is handed to the next question.
    QString entry;
    for (;;) {
        if (!Dialogs::inputQuery(this, QStringLiteral("Eingabe"), prompt, entry))
            return;
        const int number = enteredNumber(entry);
        if (number < 0) {
            Dialogs::error(this, QStringLiteral("Bitte nur Ziffern eingeben!"));
            continue;
        }
        // Zero is made of digits but stands for "no number" in the checks, so the question simply
        // comes again.
        if (number == 0)
            continue;
        // Repeats and gaps are not checked here. Two participants can thus swap numbers one after
        // the other, with a repeat in between that done() would refuse.
        list.edit();
        list.setValue(QStringLiteral("Nr"), number);
        list.post();
        return;
    }
}

bool Tfrm_Nummern::funcKeineNummern() {
    return m_numbers.hasNoNumbers();
}

bool Tfrm_Nummern::funcNrEinsFehlt() {
    return m_numbers.numberOneMissing();
}

// Numbers 3 and 5 given twice yield "3,5"; without repeats sNummern is emptied.
bool Tfrm_Nummern::funcNummernDoppelt(QString& sNummern) {
    const QList<int> repeated = m_numbers.repeatedNumbers();
    QStringList texts;
    for (int nr : repeated) texts << QString::number(nr);
    sNummern = texts.join(',');
    return !repeated.isEmpty();
}

// The pairs 3, 6 and 8, 10 become " 3<->6,  8<->10"; without gaps sLuecken is emptied.
bool Tfrm_Nummern::funcNummernLuecken(QString& sLuecken) {
    QStringList gaps;
    for (const auto& [before, after] : m_numbers.numberGaps())
        gaps << QStringLiteral(" %1<->%2").arg(before).arg(after);
    sLuecken = gaps.join(QStringLiteral(", "));
    return !gaps.isEmpty();
}

// OK, Escape and the window's close button all end here, so none of them gets round the checks.
// Returning without the base call keeps the dialog open. One message comes at a time: 1, 2, 2, 4
// is first refused for the repeated 2, and the gap is reported once that is mended.
void Tfrm_Nummern::done(int result) {
    if (!funcKeineNummern()) {
        QString text;
        if (funcNrEinsFehlt()) {
            Dialogs::error(this, QStringLiteral("Die Nummern müssen mit 1 beginnen!"));
            return;
        }
        if (funcNummernDoppelt(text)) {
            Dialogs::error(this, QStringLiteral("Doppelte Nummern sind nicht zulässig! (") + text + ')');
            return;
        }
        if (funcNummernLuecken(text)) {
            Dialogs::error(this, QStringLiteral("Nummern sind nicht fortlaufend! (") + text + ')');
            return;
        }
        // Rows that lost their person are of no use anywhere.
        m_dm.tbl_TeilnehmerNr.close();
        m_numbers.removeParticipantsWithoutPerson();
    }
    Tfrm_BaseForm::done(result);
}
