#pragma once

#include "src/data/Commands/ICommand.h"

#include <QString>
#include <QUndoCommand>

namespace orvale {

// Base of the commands: a QUndoCommand whose text is the undo text, with an
// undoable flag. The stack's redo() runs DoExecute and undo() runs DoUndo, for
// undoable commands only; Execute() runs DoExecute for the others only.
class BaseCommand : public ICommand, public QUndoCommand
{
public:
    bool IsUndoable() const override;
    bool Execute() const override;
    QUndoCommand* GetUndoCommand() const override;
    ICommand* Clone() const override;

    void undo() override;
    void redo() override;

    void SetIsUndoable(bool undoable);
    void SetUndoText(const QString& text);

protected:
    BaseCommand(const QString& undoText, bool undoable);

    virtual bool DoExecute() const = 0;
    virtual void DoUndo() const;

    // Copies the other command's undo text and undoable flag, for Clone implementations.
    void CloneBase(const BaseCommand& other);

private:
    bool m_undoable;
};

} // namespace orvale
