#pragma once

#include <QPointer>
#include <QUndoCommand>
#include <QVariant>

class ReportElement;

// The undoable edits of a template: a designer pushes these on its QUndoStack.

class SetPropertyCommand : public QUndoCommand {
  public:
    SetPropertyCommand(ReportElement* element, const char* property, const QVariant& value);
    void undo() override;
    void redo() override;
    int id() const override { return 1; }
    // Successive changes of the same property of the same element undo as one.
    bool mergeWith(const QUndoCommand* other) override;

  private:
    QPointer<ReportElement> m_element;
    QByteArray m_property;
    QVariant m_old;
    QVariant m_new;
};

// Inserts an element under a parent at a position; undo takes it out again.
class InsertElementCommand : public QUndoCommand {
  public:
    InsertElementCommand(ReportElement* parent, ReportElement* element, int position);
    ~InsertElementCommand() override;
    void undo() override;
    void redo() override;

  protected:
    bool m_inserted = false;
    QPointer<ReportElement> m_parent;
    ReportElement* m_element;
    int m_position;
};

// Takes an element out of its parent; undo puts it back where it was.
class RemoveElementCommand : public InsertElementCommand {
  public:
    explicit RemoveElementCommand(ReportElement* element);
    void undo() override { InsertElementCommand::redo(); }
    void redo() override { InsertElementCommand::undo(); }
};

// Moves an element to another place among its siblings, or under another parent; undo moves it
// back. The element belongs to the template throughout.
class MoveElementCommand : public QUndoCommand {
  public:
    MoveElementCommand(ReportElement* element, ReportElement* parent, int position);
    void undo() override;
    void redo() override;

  private:
    QPointer<ReportElement> m_element;
    QPointer<ReportElement> m_oldParent;
    int m_oldPosition;
    QPointer<ReportElement> m_newParent;
    int m_newPosition;
};
