/*
 * Takes tie-break marks from the operator in one of two modes. For a list, the caller sets the
 * group, place, repetition, round and judge before the window is shown; the first show opens the
 * shared query, and each OK stores one mark and moves that query on until the last row closes the
 * window. For a single mark, the caller uses showSingle first and reads value() after closing, as
 * nothing is stored here. Both modes check the mark against the range read at the first show.
 */
#include "u_RitternEdit.h"

#include "EntryParts.h"
#include "MarkEdit.h"
#include "data/MarkRows.h"
#include "data/u_dm.h"
#include "platform/sql/SqlError.h"
#include "scoring/TieBreakMarks.h"
#include "ui/Dialogs.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>

namespace {
const QString kJudgeLine = QStringLiteral(" Preisrichter:  ");
}

Tfrm_RitternEdit::Tfrm_RitternEdit(Tdm& dm, QWidget* parent) : Tfrm_BaseForm(parent), m_dm(dm) {
    setObjectName(QStringLiteral("frm_RitternEdit"));
    FormCreate();
    setWindowTitle(QStringLiteral("Rittern"));
    resize(520, 340);

    lbl_Titel1 = entryTitle(this, "lbl_Titel1", 1.4, true, 4);
    lbl_Titel2 = entryTitle(this, "lbl_Titel2", 1.2, false, 4);
    lbl_Teilnehmer = entryLabel(this, "lbl_Teilnehmer", 1.8, true);
    lbl_Nr = entryLabel(this, "lbl_Nr", 1.8, false);
    e_Wertung = entryMarkEdit(this);
    BitBtn1 = entryOkButton(this);
    connect(BitBtn1, &QPushButton::clicked, this, &Tfrm_RitternEdit::storeAndNext);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(BitBtn1);
    layOutMarkWindow(this, {lbl_Titel1, lbl_Titel2}, lbl_Teilnehmer, lbl_Nr, e_Wertung, buttons);
}

// Must run before the window is shown, because showEvent looks at bSingle to decide whether to
// open the list.
void Tfrm_RitternEdit::showSingle(const QString& person, const QString& judge, double mark) {
    bSingle = true;
    lbl_Teilnehmer->setText(person);
    lbl_Titel2->setText(kJudgeLine + judge);
    e_Wertung->setValue(mark);
}

std::optional<double> Tfrm_RitternEdit::value() const {
    return e_Wertung->value();
}

void Tfrm_RitternEdit::showEvent(QShowEvent* event) {
    Tfrm_BaseForm::showEvent(event);
    // Window system events, such as restoring a minimized window, must not reopen the query and
    // jump back to the first dancer.
    if (event->spontaneous() || m_shown)
        return;
    m_shown = true;
    lbl_Titel1->setText(QStringLiteral("Rittern Platz %1").arg(iPlatz));
    try {
        m_range = MarkRange::ofGroup(m_dm, iGruppe_id);
    } catch (const SqlError& e) {
        Dialogs::error(this, e.text());
    }
    if (bSingle) {
        selectMark();
        return;
    }
    try {
        lbl_Titel2->setText(kJudgeLine + TieBreakMarks(m_dm).judgeName(iRichter_id));
        Query& list = m_dm.qry_RitternEingabe;
        TieBreakMarks::selectMarksToEnter(list, iGruppe_id, iPlatz, iWiederholung, iDurchgang, iRichter_id);
        list.open();
    } catch (const SqlError& e) {
        Dialogs::error(this, e.text());
    }
    // Reached after a failed query too; the window then shows no dancer and a disabled edit.
    showRow();
}

void Tfrm_RitternEdit::showRow() {
    const Query& list = m_dm.qry_RitternEingabe;
    const bool any = list.isOpen() && list.recNo() >= 0;
    lbl_Nr->setText(any ? list.value(QStringLiteral("Nr")).toString() : QString());
    lbl_Teilnehmer->setText(any ? list.value(QStringLiteral("Nachname")).toString().trimmed() +
                                      QLatin1Char(' ') +
                                      list.value(QStringLiteral("Vorname")).toString().trimmed()
                                : QString());
    // Every dancer starts at 0, whatever is stored.
    e_Wertung->setValue(0);
    e_Wertung->setEnabled(any);
    // Without a row the edit is disabled, so OK takes the focus and Enter closes the window.
    if (any)
        selectMark();
    else
        BitBtn1->setFocus();
}

void Tfrm_RitternEdit::selectMark() {
    e_Wertung->setFocus();
    e_Wertung->selectAll();
}

void Tfrm_RitternEdit::storeAndNext() {
    Query& list = m_dm.qry_RitternEingabe;
    const bool any = bSingle || (list.isOpen() && list.recNo() >= 0);
    if (any && !e_Wertung->value()) {
        QApplication::beep();
        selectMark();
        return;
    }
    if (bSingle || !any) {
        accept();  // a single mark is confirmed on closing
        return;
    }
    if (!markConfirmed(this, m_range, *e_Wertung->value())) {
        selectMark();
        return;
    }
    try {
        // The text was found to be a number above, so the value is present. If storing fails, the
        // row and the typed mark stay for another try.
        MarkRows(m_dm).storeTieBreakMark(list.value(QStringLiteral("id")).toInt(), *e_Wertung->value());
    } catch (const SqlError& e) {
        Dialogs::error(this, e.text());
        return;
    }
    // recNo counts from 0: with three rows, 2 + 1 >= 3 ends the run on the third.
    if (list.recNo() + 1 >= list.recordCount()) {
        accept();
        return;
    }
    list.next();
    showRow();
}

// OK, Escape and the close button all end up here, so a single mark is questioned in this one
// place and storeAndNext does not ask as well. Text that is no number closes without a question.
void Tfrm_RitternEdit::done(int result) {
    const std::optional<double> mark = e_Wertung->value();
    if (bSingle && mark && !markConfirmed(this, m_range, *mark)) {
        selectMark();
        return;
    }
    Tfrm_BaseForm::done(result);
}
