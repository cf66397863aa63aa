#include "src/data/Commands/CommandProcessor.h"

#include "src/data/Commands/CommandProcessorImpl.h"
#include "src/data/Commands/ICommand.h"

#include <memory>

namespace orvale {

namespace {

// The first command of waiting groups, already run once: the push that opens the
// groups must not run it again. Later redos and every undo reach the command.
class AlreadyRunCommand : public QUndoCommand
{
public:
    explicit AlreadyRunCommand(std::unique_ptr<ICommand> command)
        : QUndoCommand(command->GetUndoCommand()->text()), m_command(std::move(command))
    {
    }

    void redo() override
    {
        if (m_firstRedo) {
            m_firstRedo = false;
            return;
        }
        m_command->GetUndoCommand()->redo();
    }

    void undo() override { m_command->GetUndoCommand()->undo(); }

private:
    std::unique_ptr<ICommand> m_command;
    bool m_firstRedo = true;
};

} // namespace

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
    m_stack.push(new AlreadyRunCommand(std::move(clone)));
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
