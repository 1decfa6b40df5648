/*
 * Restores a dialog's placement when it is first shown and saves it in done(), under a group taken
 * from the object name, so the name must be set before FormCreate() runs.
 */
#include "u_BaseForm.h"

#include "Handbook.h"

#include <QKeyEvent>

Tfrm_BaseForm::Tfrm_BaseForm(QWidget* parent) : QDialog(parent) {}

void Tfrm_BaseForm::FormCreate() {
    m_placement.setGroup(objectName());
}

void Tfrm_BaseForm::setVisible(bool visible) {
    if (visible && m_storesPlacement && !m_placed && !isVisible()) {
        m_placed = true;
        m_placement.restore(*this);
    }
    QDialog::setVisible(visible);
}

void Tfrm_BaseForm::done(int result) {
    // The base call hides the window, so visibility is tested and the placement saved before it.
    if (isVisible() && m_storesPlacement)
        m_placement.save(*this);
    QDialog::done(result);
}

void Tfrm_BaseForm::keyPressEvent(QKeyEvent* event) {
    if (event->matches(QKeySequence::HelpContents)) {
        Handbook::open(this);
        return;
    }
    QDialog::keyPressEvent(event);
}
