#pragma once

class QUndoCommand;

namespace orvale {

// A change of the project, run through CommandProcessor.
class ICommand
{
public:
    // Undoable commands run only through the undo stack.
    virtual bool IsUndoable() const = 0;
    // Runs a command that is not undoable.
    virtual bool Execute() const = 0;
    // The object to put on the undo stack, or null.
    virtual QUndoCommand* GetUndoCommand() const = 0;
    // A new heap copy, or null.
    virtual ICommand* Clone() const = 0;
    virtual ~ICommand() = default;
};

} // namespace orvale
