#pragma once

#include "src/views/Render/MouseAction.h"

#include <functional>
#include <string>

namespace orvale {

// The bookkeeping of one drag edit: each step of the drag calls modify(), the
// release calls commit(), whose function records the whole drag as one command.
class IterativeUndoOperation
{
public:
    using CommitFunction = std::function<void(bool modified, const view::MouseAction& action)>;
    using ModifyFunction = std::function<void(const view::MouseAction& action)>;

    IterativeUndoOperation(CommitFunction commit, const std::string& name);
    // Logs when the operation was never committed.
    ~IterativeUndoOperation();

    IterativeUndoOperation(const IterativeUndoOperation&) = delete;
    IterativeUndoOperation& operator=(const IterativeUndoOperation&) = delete;

    // Replaces the step function; an empty one is ignored.
    void setModifyFunction(const ModifyFunction& modify);
    // Runs the step function, if any, and marks the operation modified.
    void modify(const view::MouseAction& action);
    // The first call runs the commit function with (modified, action) and ends the
    // operation; later calls are only logged.
    void commit(const view::MouseAction& action);

    bool isInProgress() const { return m_inProgress; }
    bool isModified() const { return m_modified; }

private:
    CommitFunction m_commit;
    ModifyFunction m_modify;
    std::string m_name;
    bool m_inProgress = true;
    bool m_modified = false;
};

} // namespace orvale
