#pragma once

#include "src/data/Commands/CommandProcessor.h"

#include <QStringList>
#include <QUndoStack>

namespace orvale {

class CommandProcessor::Impl
{
public:
    bool Execute(const ICommand& command);
    void StartUndoGroup(const QString& text);
    void EndUndoGroup();
    QUndoStack* GetUndoStack();

private:
    QUndoStack m_stack;
    // The texts of the open groups that nothing has been recorded in yet, outermost
    // first. A group goes onto the stack with its first command, so that a group that
    // records nothing leaves no step and keeps the redo history.
    QStringList m_waitingGroups;
};

} // namespace orvale
