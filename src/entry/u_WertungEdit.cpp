/*
 * Takes the marks of one judge in one round, one participant at a time. The caller fills the
 * public fields before the window is shown; showEvent then opens qry_WertungEingabe, which lies in
 * the data module, and its cursor decides who is on screen. storeAndNext writes the mark and steps
 * on, while moveBy steps without writing and reads the list afresh. After a step showParticipant
 * copies the current row into the widgets.
 */
#include "u_WertungEdit.h"

#include "EntryParts.h"
#include "MarkEdit.h"
#include "data/MarkQueries.h"
#include "data/MarkRows.h"
#include "data/u_dm.h"
#include "platform/sql/SqlError.h"
#include "ui/Dialogs.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>

Tfrm_WertungEdit::Tfrm_WertungEdit(Tdm& dm, QWidget* parent) : Tfrm_BaseForm(parent), m_dm(dm) {
    setObjectName(QStringLiteral("frm_WertungEdit"));
    FormCreate();
    setWindowTitle(QStringLiteral("Wertung"));
    resize(520, 340);

    Panel1 = entryTitle(this, "Panel1", 1.2, true, 6);
    lbl_Teilnehmer = entryLabel(this, "lbl_Teilnehmer", 1.8, true);
    lbl_Nr = entryLabel(this, "lbl_Nr", 1.8, false);
    e_Wertung = entryMarkEdit(this);

    BitBtn1 = entryOkButton(this);
    bbtn_Prev = entryButton(this, "bbtn_Prev", QString(), "Previous",
                            QStringLiteral("Voriger Teilnehmer, ohne zu speichern (Pfeil hoch)"));
    bbtn_Next = entryButton(this, "bbtn_Next", QString(), "Next",
                            QStringLiteral("Nächster Teilnehmer, ohne zu speichern (Pfeil runter)"));
    BitBtn2 = entryButton(this, "BitBtn2", QStringLiteral("Abbrechen"), "Cancel",
                          QStringLiteral("Schließen; nicht mit OK Bestätigtes wird nicht gespeichert"));
    connect(BitBtn1, &QPushButton::clicked, this, &Tfrm_WertungEdit::storeAndNext);
    connect(bbtn_Prev, &QPushButton::clicked, this, &Tfrm_WertungEdit::showPrevious);
    connect(bbtn_Next, &QPushButton::clicked, this, &Tfrm_WertungEdit::showNext);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(bbtn_Prev);
    buttons->addWidget(bbtn_Next);
    buttons->addStretch(1);
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    layOutMarkWindow(this, {Panel1}, lbl_Teilnehmer, lbl_Nr, e_Wertung, buttons);
}

void Tfrm_WertungEdit::showEvent(QShowEvent* event) {
    Tfrm_BaseForm::showEvent(event);
    // Spontaneous show events come from the window system, as when a minimised window is restored.
    // Opening the list again then would lose the operator's place.
    if (event->spontaneous() || m_shown)
        return;
    m_shown = true;
    try {
        // Done ahead of openList, so that rows created here are already in the list when it is
        // read.
        MarkRows(m_dm).createGroupRows(iGruppe_id);
        m_range = MarkRange::ofGroup(m_dm, iGruppe_id);
        Panel1->setText(MarkQueries(m_dm).judgeOfGroup(iGruppe_id, iRichter_id));
        openList();
        if (iTeilnehmer_id >= 0)
            m_dm.qry_WertungEingabe.locate({QStringLiteral("id")}, {iTeilnehmer_id});
    } catch (const SqlError& e) {
        Dialogs::error(this, e.text());
    }
    showParticipant();
}

void Tfrm_WertungEdit::openList() {
    Query& list = m_dm.qry_WertungEingabe;
    MarkQueries::selectMarksToEnter(list, iGruppe_id, iDurchgang, iRichter_id);
    list.open();
}

void Tfrm_WertungEdit::showParticipant() {
    const Query& list = m_dm.qry_WertungEingabe;
    // Without a current row there is nothing to edit: OK gets the focus, and storeAndNext then
    // merely closes the window.
    if (!list.isOpen() || list.recNo() < 0) {
        lbl_Teilnehmer->clear();
        lbl_Nr->clear();
        e_Wertung->setEnabled(false);
        BitBtn1->setFocus();
        return;
    }
    lbl_Teilnehmer->setText(list.value(QStringLiteral("Nachname")).toString().trimmed() + QLatin1Char(' ') +
                            list.value(QStringLiteral("Vorname")).toString().trimmed());
    const bool withdrawn = list.value(QStringLiteral("Abgesagt")).toBool();
    const QString number = list.value(QStringLiteral("Nr")).toString();
    lbl_Nr->setText(withdrawn ? QStringLiteral("ABGESAGT ") + number : number);
    e_Wertung->setValue(list.value(QStringLiteral("Wertung")).toDouble());
    // storeAndNext reads this enabled state to tell a withdrawn participant from one whose mark
    // must be typed.
    e_Wertung->setEnabled(!withdrawn);
    // The focus stays in the edit while the next dancer is shown: keys typed ahead are not lost.
    if (withdrawn)
        BitBtn1->setFocus();
    else
        selectMark();
}

void Tfrm_WertungEdit::selectMark() {
    e_Wertung->setFocus();
    e_Wertung->selectAll();
}

void Tfrm_WertungEdit::storeAndNext() {
    Query& list = m_dm.qry_WertungEingabe;
    if (!list.isOpen() || list.recNo() < 0) {
        accept();
        return;
    }
    // Stays 0 for a withdrawn participant, whose disabled edit skips both the number and the range
    // check.
    double mark = 0;
    if (e_Wertung->isEnabled()) {
        const std::optional<double> typed = e_Wertung->value();
        if (!typed)
            QApplication::beep();
        // The test for a number comes first, because an empty optional must not be dereferenced.
        // Either refusal returns before the write, with the cursor unmoved.
        if (!typed || !markConfirmed(this, m_range, *typed)) {
            selectMark();
            return;
        }
        mark = *typed;
    }
    try {
        MarkRows(m_dm).storeMark(list.value(QStringLiteral("Wertung_id")).toInt(), mark);
    } catch (const SqlError& e) {
        // Leaving here keeps the typed text and the current row, so OK can be pressed again.
        Dialogs::error(this, e.text());
        return;
    }
    e_Wertung->setValue(0);
    // recNo counts from 0: of 12 participants the last has 11, and 11 + 1 >= 12 closes the window.
    if (bSingle || list.recNo() + 1 >= list.recordCount()) {
        accept();
        return;
    }
    list.next();
    showParticipant();
}

void Tfrm_WertungEdit::moveBy(int step) {
    Query& list = m_dm.qry_WertungEingabe;
    if (!list.isOpen() || list.recNo() < 0)
        return;
    // The bounds hold the cursor at the ends: row 0 with step -1 stays 0, row 11 of 12 with step 1
    // stays 11.
    list.moveTo(qBound(0, list.recNo() + step, list.recordCount() - 1));
    // Kept by id, since openList reads the rows anew and an old row number could then mean someone
    // else.
    const QVariant participant = list.value(QStringLiteral("id"));
    try {
        openList();
        list.locate({QStringLiteral("id")}, {participant});
    } catch (const SqlError& e) {
        Dialogs::error(this, e.text());
    }
    showParticipant();
}

void Tfrm_WertungEdit::showPrevious() {
    moveBy(-1);
}

void Tfrm_WertungEdit::showNext() {
    moveBy(1);
}

void Tfrm_WertungEdit::keyPressEvent(QKeyEvent* event) {
    // Up and Down pressed with a modifier go on to the base form, as other keys do.
    if (event->modifiers() == Qt::NoModifier && event->key() == Qt::Key_Up) {
        showPrevious();
        return;
    }
    if (event->modifiers() == Qt::NoModifier && event->key() == Qt::Key_Down) {
        showNext();
        return;
    }
    Tfrm_BaseForm::keyPressEvent(event);
}
