#include "src/data/Commands/CommandProcessor.h"

#include "src/data/Commands/CommandProcessorImpl.h"
#include "src/data/Commands/GenericFunctorCommand.h"
#include "src/data/Commands/ICommand.h"

#include <memory>
#include <utility>

namespace orvale {

bool CommandProcessor::Impl::Execute(const ICommand& command)
{
    if (!command.IsUndoable())
        return command.Execute();

    std::unique_ptr<ICommand> clone(command.Clone());
    if (!clone)
        return false;
    QUndoCommand* undoCommand = clone->GetUndoCommand();
    if (undoCommand == nullptr)
        return false;
    if (m_waitingGroups.isEmpty()) {
        // The stack runs redo() before it stores the command: when that throws, the
        // stack has not taken it and the clone is freed here.
        m_stack.push(undoCommand);
        clone.release();
        return true;
    }
    // The first command of waiting groups runs before they are opened: when it
    // throws, the groups stay waiting, so no empty step lands and the redo history
    // stays.
    undoCommand->redo();
    for (const QString& text : m_waitingGroups)
        m_stack.beginMacro(text);
    m_waitingGroups.clear();
    // The push runs the command once more: that first run is skipped; later redos and
    // every undo reach the command.
    const std::shared_ptr<ICommand> ran(clone.release());
    auto skipNext = std::make_shared<bool>(true);
    m_stack.push(new GenericFunctorCommand(
        undoCommand->text(),
        [ran, skipNext] {
            if (!std::exchange(*skipNext, false))
                ran->GetUndoCommand()->redo();
        },
        [ran] { ran->GetUndoCommand()->undo(); }));
    return true;
}

void CommandProcessor::Impl::StartUndoGroup(const QString& text)
{
    m_waitingGroups.append(text);
}

void CommandProcessor::Impl::EndUndoGroup()
{
    if (!m_waitingGroups.isEmpty()) {
        m_waitingGroups.removeLast();
        return;
    }
    m_stack.endMacro();
}

QUndoStack* CommandProcessor::Impl::GetUndoStack()
{
    return &m_stack;
}

CommandProcessor* CommandProcessor::Instance()
{
    static CommandProcessor processor;
    return &processor;
}

CommandProcessor::CommandProcessor() : m_impl(std::make_unique<Impl>())
{
}

CommandProcessor::~CommandProcessor() = default;

bool CommandProcessor::Execute(const ICommand& command)
{
    return m_impl->Execute(command);
}

void CommandProcessor::StartUndoGroup(const QString& text)
{
    m_impl->StartUndoGroup(text);
}

void CommandProcessor::EndUndoGroup()
{
    m_impl->EndUndoGroup();
}

QUndoStack* CommandProcessor::GetUndoStack()
{
    return m_impl->GetUndoStack();
}

} // namespace orvale
