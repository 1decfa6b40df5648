/*
 * Turns the main window's commands into dialog runs and calls to Participants. A command first
 * passes its guards, then reads the current row or group, runs its dialog and hands the outcome to
 * Participants. UpdateGruppe then reloads the list, which is why a row to be selected again is
 * remembered by person id and looked up afterwards through selectParticipant. The list query and
 * the person table are shared through the data module and are read at their current row, so values
 * are copied out before the reload.
 */
#include "ParticipantActions.h"

#include "admin/u_Nummern.h"
#include "admin/u_Person.h"
#include "admin/u_PersonSearch.h"
#include "data/CompetitionFacts.h"
#include "data/Participants.h"
#include "data/u_dm.h"
#include "u_Main.h"
#include "ui/Dialogs.h"

#include <QComboBox>
#include <QLineEdit>
#include <QSpinBox>

namespace {

// What the person dialog holds.
Dancer dancerOf(const Tfrm_Person& frm) {
    // The combo box counts from 0, the stored value from 1: index 0 gives 1, index 1 gives 2, and
    // no selection (-1) gives 0. procCorrectPerson does the reverse when it fills the dialog.
    return {frm.edt_Vorname->text(), frm.edt_Nachname->text(), frm.selectedVereinId(),
            frm.cbx_Geschlecht->currentIndex() + 1, frm.edt_Jahrgang->value()};
}

}  // namespace

ParticipantActions::ParticipantActions(Tdm& dm, Tfrm_Main& window) : m_dm(dm), m_window(window) {}

void ParticipantActions::procNewParticipant() {
    if (isEventLocked(m_dm))
        return;
    if (marksRefuseNewParticipants())
        return;
    // The event is tested first, so that the request to create a group appears only while an event
    // is open.
    if (!m_window.eventOpen() || groupMissing())
        return;
    Tfrm_Person frm(m_dm, &m_window);
    frm.bRichter = false;
    // Stays null when the dialog is cancelled; selectParticipant then leaves the list where the
    // reload put it.
    QVariant person;
    if (frm.exec() == QDialog::Accepted)
        person = Participants(m_dm).enterDancer(m_window.currentGroupId(), dancerOf(frm));
    m_window.UpdateGruppe();
    selectParticipant(person);
}

void ParticipantActions::procParticipantFromList() {
    if (marksRefuseNewParticipants() || groupMissing())
        return;
    Tfrm_PersonSearch frm(m_dm, &m_window);
    frm.exec();
    // The outcome is taken from bOK, not from the result of exec(); iPersonId is used only when it
    // is set.
    if (frm.bOK)
        Participants(m_dm).addParticipant(m_window.currentGroupId(), frm.iPersonId);
    m_window.UpdateGruppe();
    if (frm.bOK)
        selectParticipant(frm.iPersonId);
}

// Works on the list's current row and does nothing without an open event, a group or a current
// row. Up to two questions follow: the first offers withdrawal instead of removal, the second
// confirms the removal.
void ParticipantActions::procRemoveParticipant() {
    Query& list = m_dm.qry_GrpTeiln;
    const int group = m_window.currentGroupId();
    if (!m_window.eventOpen() || group == 0 || !list.isOpen() || list.recNo() < 0)
        return;
    const QVariant person = list.value(QStringLiteral("id"));

    Participants participants(m_dm);
    const int highest = participants.highestStartNumber(group);

    // Stays empty when the person is not found, so the questions then go without a name. Otherwise
    // it holds the quoted name, such as "Eva Muster", with a trailing space.
    QString name;
    if (m_dm.tbl_Person.locate({QStringLiteral("id")}, {person}))
        name = '"' + m_dm.tbl_Person.value(QStringLiteral("Vorname")).toString() + ' ' +
               m_dm.tbl_Person.value(QStringLiteral("Nachname")).toString() + QStringLiteral("\" ");
    if (list.value(QStringLiteral("Wertung")).toDouble() > 0.1)
        name += QStringLiteral(" (mit Wertungen)");

    // The row to select afterwards: the next one; after the last row the one two above it; none
    // when that would lie before the first row.
    const int row = list.recNo();
    // Rows count from 0. With five rows, row 1 notes row 2, and the last row, 4, notes row 2. A
    // single row gives -2, which lies outside the list.
    const int noted = row + 1 < list.recordCount() ? row + 1 : row - 2;
    // Read before anything changes, because row numbers may shift once the participant is gone
    // while the id still finds the same person.
    const QVariant notedPerson = list.valueAt(noted, QStringLiteral("id"));

    // With a highest start number of 1 or less, withdrawal is not offered and only the removal
    // question below is asked.
    if (highest > 1) {
        const auto answer =
            Dialogs::confirmation(&m_window,
                                  QStringLiteral("Teilnehmer ") + name +
                                      QStringLiteral(" entfernen (Ja) oder deaktivieren (Absage) (Nein)?"),
                                  QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        if (answer == QMessageBox::No) {
            participants.withdrawParticipant(group, person.toInt());
            m_window.UpdateGruppe();
            selectParticipant(notedPerson);
            return;
        }
        // Cancel, or closing the box, ends here without a change or a reload. Yes goes on to the
        // second question.
        if (answer != QMessageBox::Yes)
            return;
    }
    if (Dialogs::confirmation(&m_window, QStringLiteral("Teilnehmer ") + name +
                                             QStringLiteral(" wirklich aus der Gruppe entfernen?")) ==
        QMessageBox::Yes)
        participants.removeParticipant(group, person.toInt());
    m_window.UpdateGruppe();
    selectParticipant(notedPerson);
}

void ParticipantActions::procParticipantDoubleClick() {
    Query& list = m_dm.qry_GrpTeiln;
    if (isEventLocked(m_dm) || !list.isOpen() || list.recNo() < 0)
        return;
    const QVariant person = list.value(QStringLiteral("id"));
    // Declining the reactivation does not end the double-click: it falls through to correcting the
    // person, as for an active participant.
    if (list.value(QStringLiteral("Abgesagt")).toBool() &&
        Dialogs::confirmation(&m_window, QStringLiteral("Teilnehmer wieder aktiv setzen?")) ==
            QMessageBox::Yes) {
        Participants(m_dm).reactivateParticipant(m_window.currentGroupId(), person.toInt());
        m_window.UpdateGruppe();
        selectParticipant(person);
        return;
    }
    procCorrectPerson(person);
}

// Fills the dialog from the person's row and stores it only on acceptance. An unknown id returns
// before a dialog opens. Missing values are left at what the dialog starts with.
void ParticipantActions::procCorrectPerson(const QVariant& personId) {
    Table& persons = m_dm.tbl_Person;
    if (!persons.locate({QStringLiteral("id")}, {personId}))
        return;
    Tfrm_Person frm(m_dm, &m_window);
    frm.bRichter = false;
    frm.edt_Vorname->setText(persons.value(QStringLiteral("Vorname")).toString());
    frm.edt_Nachname->setText(persons.value(QStringLiteral("Nachname")).toString());
    const QVariant verein = persons.value(QStringLiteral("Verein_id"));
    // -1 stands for no Verein in the dialog, since its field is a plain number and cannot be null.
    frm.iVerein_id = verein.isNull() ? -1 : verein.toInt();
    const int geschlecht = persons.value(QStringLiteral("Geschlecht")).toInt();
    // Only 1 and 2 have an entry to preset, at index 0 and 1; a null reads as 0 and presets
    // nothing.
    if (geschlecht == 1 || geschlecht == 2)
        frm.presetGeschlecht(geschlecht - 1);
    const QVariant jahrgang = persons.value(QStringLiteral("Jahrgang"));
    if (!jahrgang.isNull())
        frm.edt_Jahrgang->setValue(jahrgang.toInt());
    if (frm.exec() == QDialog::Accepted)
        Participants(m_dm).correctPerson(personId, dancerOf(frm));
    m_window.UpdateGruppe();
    selectParticipant(personId);
}

void ParticipantActions::procStartNumbers() {
    const int group = m_window.currentGroupId();
    if (!m_window.eventOpen() || group == 0)
        return;
    Tfrm_Nummern frm(m_dm, group, &m_window);
    Table& list = m_dm.tbl_TeilnehmerNr;
    // Narrows the shared table to this group before the dialog runs: group 7 gives "Gruppe_id=7".
    // The index and iAnz are likewise set before exec(), which returns only when the dialog
    // closes.
    list.setFilter(QStringLiteral("Gruppe_id=%1").arg(group));
    list.setIndexName(QStringLiteral("Nr"));
    frm.iAnz = Participants(m_dm).participantCount(group);
    frm.exec();
    m_window.UpdateGruppe();
}

// funcGruppeWertungenNeu returning true means the group may still grow. The box has only an OK
// button, so its answer is ignored.
bool ParticipantActions::marksRefuseNewParticipants() {
    if (m_dm.funcGruppeWertungenNeu(m_window.currentGroupId()))
        return false;
    Dialogs::confirmation(
        &m_window,
        QStringLiteral("Es wurde bei der Gruppe schon mit der Eingabe von Wertungen begonnen.") +
            QStringLiteral("\n\r") + QStringLiteral("Keine Erfassung weiterer Teilnehmer mehr möglich!"),
        QMessageBox::Ok);
    return true;
}

bool ParticipantActions::groupMissing() {
    if (m_window.currentGroupId() != 0)
        return false;
    // A participant always belongs to a group.
    Dialogs::information(&m_window, QStringLiteral("Bitte zuerst eine Gruppe erstellen."));
    return true;
}

// Call it after UpdateGruppe, as the reload would otherwise undo the move. A null id is skipped.
void ParticipantActions::selectParticipant(const QVariant& personId) {
    if (!personId.isNull())
        m_dm.qry_GrpTeiln.locate({QStringLiteral("id")}, {personId});
}
