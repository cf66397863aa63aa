#pragma once

#include "src/data/Commands/CommandProcessor.h"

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
};

} // namespace orvale
