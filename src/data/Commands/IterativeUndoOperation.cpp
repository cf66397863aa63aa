/*
 * Tracks one edit from construction to commit: modify may run many times and sets a flag, which
 * commit passes on so that its function can tell an untouched drag from a changed one.
 */
#include "src/data/Commands/IterativeUndoOperation.h"

#include "src/data/Logging/DuskwingLogger.h"

#include <utility>

namespace orvale {

IterativeUndoOperation::IterativeUndoOperation(CommitFunction commit, const std::string& name)
    : m_commit(std::move(commit)), m_name(name)
{
}

IterativeUndoOperation::~IterativeUndoOperation()
{
    if (m_inProgress)
    {
        DuskwingLogger::instance()->log(
            LogLevel::Error,
            QStringLiteral("IterativeUndoOperation %1 deleted while in progress").arg(QString::fromStdString(m_name)));
    }
}

void IterativeUndoOperation::setModifyFunction(const ModifyFunction& modify)
{
    if (modify)
        m_modify = modify;
}

void IterativeUndoOperation::modify(const view::MouseAction& action)
{
    if (!m_modify)
        return;
    m_modify(action);
    // Reached only when the step function returns, so a first step that throws leaves the flag
    // false.
    m_modified = true;
}

void IterativeUndoOperation::commit(const view::MouseAction& action)
{
    if (!m_inProgress)
    {
        DuskwingLogger::instance()->log(LogLevel::Error,
                                        QStringLiteral("IterativeUndoOperation commit called more than once for %1")
                                            .arg(QString::fromStdString(m_name)));
        return;
    }
    m_commit(m_modified, action);
    // Cleared after the call: if m_commit throws, the operation stays in progress and can be
    // committed again.
    m_inProgress = false;
}

} // namespace orvale
