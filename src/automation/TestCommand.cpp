/*
 * Keeps one process-wide text that a command replaces on execution and restores on undo.
 */
#include "src/automation/TestCommand.h"

#include <stdexcept>

namespace orvale {

namespace {

QString& TestMessage()
{
    static QString message = QStringLiteral("orig");
    return message;
}

} // namespace

QString TestCommand::Message()
{
    return TestMessage();
}

TestCommand::TestCommand(const QString& newMessage)
    : BaseCommand(QStringLiteral("test"), true), m_oldMessage(TestMessage()), m_newMessage(newMessage)
{
}

TestCommand::~TestCommand() = default;

ICommand* TestCommand::Clone() const
{
    auto* clone = new TestCommand(m_newMessage);
    clone->CloneBase(*this);
    // The constructor has just recorded the current message, so the original's value is copied
    // over it; a clone made after execution would otherwise undo to the new text.
    clone->m_oldMessage = m_oldMessage;
    return clone;
}

bool TestCommand::DoExecute() const
{
    // Checked before the assignment, so a failing command leaves the message unchanged.
    if (m_newMessage.compare(QLatin1String("die"), Qt::CaseInsensitive) == 0)
        throw std::logic_error("OH NO!");
    TestMessage() = m_newMessage;
    return true;
}

void TestCommand::DoUndo() const
{
    TestMessage() = m_oldMessage;
}

} // namespace orvale
