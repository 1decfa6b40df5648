/*
 * Fills one list with events and, on request, a second with the groups of the chosen event,
 * keeping the ids as item data behind the shown texts. Changing the event runs fillGroups, so the
 * second list follows the first, and preselect depends on that. The result is read from eventId
 * and groupId.
 */
#include "PreviewChoiceDialog.h"

#include "data/PreviewChoices.h"
#include "platform/sql/SqlError.h"
#include "ui/Dialogs.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>

namespace {

void chooseItem(QComboBox* box, int id) {
    if (const int index = box->findData(id); index >= 0)
        box->setCurrentIndex(index);
}

}  // namespace

PreviewChoiceDialog::PreviewChoiceDialog(const Database& db, bool withGroup, QWidget* parent)
    : QDialog(parent), m_db(db) {
    setObjectName(QStringLiteral("dlg_VorschauFuer"));
    setWindowTitle(QStringLiteral("Vorschau für"));
    cbx_Veranstaltung = new QComboBox(this);
    cbx_Veranstaltung->setObjectName(QStringLiteral("cbx_Veranstaltung"));
    for (const PreviewChoice& event : previewEvents(db)) cbx_Veranstaltung->addItem(event.text, event.id);

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("btn_OK"));
    ok->setDefault(true);
    buttons->addButton(QStringLiteral("Abbrechen"), QDialogButtonBox::RejectRole)
        ->setObjectName(QStringLiteral("btn_Abbrechen"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* form = new QFormLayout(this);
    form->addRow(new QLabel(QStringLiteral("Die Vorlage braucht Werte aus der Datenbank."), this));
    form->addRow(QStringLiteral("&Veranstaltung"), cbx_Veranstaltung);
    if (withGroup) {
        cbx_Gruppe = new QComboBox(this);
        cbx_Gruppe->setObjectName(QStringLiteral("cbx_Gruppe"));
        form->addRow(QStringLiteral("&Gruppe"), cbx_Gruppe);
        // Connected after the events are in, so filling that list triggers no query; the first
        // groups are read by the direct call.
        connect(cbx_Veranstaltung, &QComboBox::currentIndexChanged, this, &PreviewChoiceDialog::fillGroups);
        fillGroups();
    }
    form->addRow(buttons);
    setMinimumWidth(420);
}

void PreviewChoiceDialog::preselect(int eventId, int groupId) {
    // The event goes first: a changed index refills the groups at once, and the group is then
    // looked up in the new list.
    chooseItem(cbx_Veranstaltung, eventId);
    if (cbx_Gruppe)
        chooseItem(cbx_Gruppe, groupId);
}

int PreviewChoiceDialog::eventId() const {
    return cbx_Veranstaltung->currentData().toInt();
}

int PreviewChoiceDialog::groupId() const {
    // An empty list has no current data, and the invalid QVariant turns into 0.
    return cbx_Gruppe ? cbx_Gruppe->currentData().toInt() : 0;
}

void PreviewChoiceDialog::fillGroups() {
    // Cleared before the read, so a failed one leaves no groups of the previous event.
    cbx_Gruppe->clear();
    try {
        for (const PreviewChoice& group : previewGroups(m_db, eventId()))
            cbx_Gruppe->addItem(group.text, group.id);
    } catch (const SqlError& e) {
        Dialogs::error(this, e.text());
    }
}
