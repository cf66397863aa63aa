/*
 * Calls StartUndoGroup on construction and EndUndoGroup on destruction, so nested scopes close
 * innermost first.
 */
#include "src/data/Commands/ScopedUndoGroup.h"

#include "src/data/Commands/CommandProcessor.h"

namespace orvale {

ScopedUndoGroup::ScopedUndoGroup(const QString& text)
{
    CommandProcessor::Instance()->StartUndoGroup(text);
}

ScopedUndoGroup::~ScopedUndoGroup()
{
    CommandProcessor::Instance()->EndUndoGroup();
}

} // namespace orvale
