/*
 * Changes an element's property or its place among its siblings, as steps a QUndoStack can run
 * both ways. Each constructor records the old state, so a command is built before its edit takes
 * place, and pushing it runs redo() for the first time. Tree edits share insertAt(), as QObject
 * only appends children. The insert and remove commands also own their element for as long as it
 * is outside the tree.
 */
#include "ReportEditCommands.h"

#include "ReportModel.h"

SetPropertyCommand::SetPropertyCommand(ReportElement* element, const char* property, const QVariant& value)
    : m_element(element), m_property(property), m_old(element->property(property)), m_new(value) {
    setText(QStringLiteral("%1 ändern").arg(QString::fromLatin1(property)));
}

void SetPropertyCommand::undo() {
    if (m_element) {
        m_element->setProperty(m_property.constData(), m_old);
        emit m_element->changed();
    }
}

void SetPropertyCommand::redo() {
    if (m_element) {
        m_element->setProperty(m_property.constData(), m_new);
        emit m_element->changed();
    }
}

// The old value of the first command is kept: 10 to 12 and then 12 to 15 undo to 10 in one step.
bool SetPropertyCommand::mergeWith(const QUndoCommand* other) {
    const auto* next = static_cast<const SetPropertyCommand*>(other);
    if (next->m_element != m_element || next->m_property != m_property)
        return false;
    m_new = next->m_new;
    return true;
}

namespace {

// Re-parents the element and moves the siblings after `position` behind it, so that the
// children keep the wanted order.
void insertAt(ReportElement* parent, ReportElement* element, int position) {
    // Listed before the element joins. Re-parenting to the same parent does nothing, hence the
    // detour over null: X at 1 into A B C gives A B C X, then A C X B, then A X B C.
    const QList<ReportElement*> siblings = parent->elements();
    element->setParent(parent);
    for (int i = position; i < siblings.size(); ++i) {
        siblings[i]->setParent(nullptr);
        siblings[i]->setParent(parent);
    }
}

}  // namespace

InsertElementCommand::InsertElementCommand(ReportElement* parent, ReportElement* element, int position)
    : m_parent(parent), m_element(element), m_position(position) {
    setText(QStringLiteral("Einfügen"));
}

InsertElementCommand::~InsertElementCommand() {
    if (!m_inserted)
        delete m_element;
}

void InsertElementCommand::undo() {
    m_element->setParent(nullptr);
    m_inserted = false;
}

void InsertElementCommand::redo() {
    if (!m_parent)
        return;
    insertAt(m_parent, m_element, m_position);
    m_inserted = true;
}

RemoveElementCommand::RemoveElementCommand(ReportElement* element)
    : InsertElementCommand(qobject_cast<ReportElement*>(element->parent()), element,
                           qobject_cast<ReportElement*>(element->parent())->elements().indexOf(element)) {
    // The element starts out in the tree; redo() clears the flag, and from then on the destructor
    // deletes it.
    m_inserted = true;
    setText(QStringLiteral("Löschen"));
}

MoveElementCommand::MoveElementCommand(ReportElement* element, ReportElement* parent, int position)
    : m_element(element),
      m_oldParent(qobject_cast<ReportElement*>(element->parent())),
      m_oldPosition(m_oldParent ? int(m_oldParent->elements().indexOf(element)) : 0),
      m_newParent(parent),
      m_newPosition(position) {
    setText(QStringLiteral("Verschieben"));
}

void MoveElementCommand::undo() {
    if (m_element && m_oldParent) {
        m_element->setParent(nullptr);
        insertAt(m_oldParent, m_element, m_oldPosition);
    }
}

void MoveElementCommand::redo() {
    // Detached first, so that the position counts the siblings without the element itself.
    if (m_element && m_newParent) {
        m_element->setParent(nullptr);
        insertAt(m_newParent, m_element, m_newPosition);
    }
}
