#pragma once

#include <QString>

#include <memory>

class QUndoStack;

namespace orvale {

class ICommand;

// Runs every command of the application and keeps the one undo stack. UI thread only.
class CommandProcessor
{
public:
    static CommandProcessor* Instance();
    ~CommandProcessor();

    CommandProcessor(const CommandProcessor&) = delete;
    CommandProcessor& operator=(const CommandProcessor&) = delete;

    // A command that is not undoable runs now and its result is returned; an
    // undoable one is cloned onto the stack, which runs it. False when it cannot
    // be recorded. Exceptions of the command pass through.
    bool Execute(const ICommand& command);

    // Opens an undo group: the commands executed until the matching EndUndoGroup
    // undo and redo as one step. A group in which nothing is recorded leaves no step
    // and does not discard the redo history. Prefer ScopedUndoGroup, which closes the
    // group on every path.
    void StartUndoGroup(const QString& text);
    void EndUndoGroup();

    QUndoStack* GetUndoStack();

    class Impl;

private:
    CommandProcessor();

    std::unique_ptr<Impl> m_impl;
};

} // namespace orvale
