#pragma once

#include "src/data/Commands/BaseCommand.h"

#include <QString>

namespace orvale {

// The undoable command behind the automation's "test" method: it sets the process-wide
// test message, and its undo puts back the message it found when it was built. A new
// message of "die" (in any case) makes the action throw std::logic_error("OH NO!"),
// so that a test tool can see how a failing command is handled.
//
// Built on the stack by SquishCommandProcessor and cloned onto the undo stack by
// CommandProcessor, which then owns the clone. UI thread only, like the message.
class TestCommand : public BaseCommand
{
public:
    // The test message: "orig" until the first test command runs.
    static QString Message();

    explicit TestCommand(const QString& newMessage);
    ~TestCommand() override;

    ICommand* Clone() const override;

protected:
    bool DoExecute() const override;
    void DoUndo() const override;

private:
    QString m_oldMessage;
    QString m_newMessage;
};

} // namespace orvale
