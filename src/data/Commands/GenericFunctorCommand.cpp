/*
 * Runs two stored functions as a command's do and undo steps; either may be empty.
 */
#include "src/data/Commands/GenericFunctorCommand.h"

#include <utility>

namespace orvale {

// The base is initialised first, so undoFunction is tested before it is moved from.
GenericFunctorCommand::GenericFunctorCommand(const QString& undoText, Function doFunction, Function undoFunction)
    : BaseCommand(undoText, static_cast<bool>(undoFunction)),
      m_undoText(undoText),
      m_do(std::move(doFunction)),
      m_undo(std::move(undoFunction))
{
}

ICommand* GenericFunctorCommand::Clone() const
{
    auto* clone = new GenericFunctorCommand(m_undoText, m_do, m_undo);
    // Carries over a text or flag changed since construction.
    clone->CloneBase(*this);
    return clone;
}

bool GenericFunctorCommand::DoExecute() const
{
    if (m_do)
        m_do();
    return true;
}

void GenericFunctorCommand::DoUndo() const
{
    if (m_undo)
        m_undo();
}

} // namespace orvale
