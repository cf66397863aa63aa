#pragma once

#include <QString>

namespace orvale {

// Opens an undo group of CommandProcessor for its lifetime, so that the group is
// closed on every path, also when a command raises.
class ScopedUndoGroup
{
public:
    explicit ScopedUndoGroup(const QString& text);
    ~ScopedUndoGroup();

    ScopedUndoGroup(const ScopedUndoGroup&) = delete;
    ScopedUndoGroup& operator=(const ScopedUndoGroup&) = delete;
};

} // namespace orvale
