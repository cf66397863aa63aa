#pragma once

#include <atomic>
#include <cstdint>
#include <list>
#include <memory>
#include <mutex>

namespace orvale::acoustics {

/// The engine's small lockable tree node: a process-wide 64-bit id, a non-owning link to
/// the parent and an ordered list of shared children. Hardware components, transducers,
/// transformers and loudspeaker clusters are nodes.
class Node
{
public:
    /// New uid, no parent, no children.
    Node();
    /// New uid; the parent pointer and the child list are copied under both locks (the
    /// children are shared, not copied). Copying a node from itself throws
    /// std::invalid_argument("ScopedLockPair cctor").
    Node(const Node& other);
    /// Copies the parent pointer and the child list under both locks; the uid stays.
    /// Assigning a node to itself does nothing.
    Node& operator=(const Node& other);
    /// Empties the child list; children that outlive this node no longer point at it.
    virtual ~Node();

    /// Takes the next id of the process-wide counter: 0, 1, 2, ... in creation order;
    /// the value 2^64 - 1 is never handed out (0 is taken instead).
    static std::uint64_t getNextUid();

    std::uint64_t getUid() const { return m_uid; }

    /// The node that last attached this one, or null.
    Node* getParent() const { return m_parent.load(); }

    /// A copy of the child list, in tree order.
    std::list<std::shared_ptr<Node>> getChildren() const;

    std::size_t getNumChildren() const;

    /// The parent, the parent's parent, ... up to the topmost ancestor; empty without parent.
    std::list<Node*> getRootPath() const;

    /// The topmost ancestor; null for a node without parent (a root does not return itself).
    Node* getRoot() const;

    /// Inserts child before the anchor (after = false) or just after it (after = true); an
    /// empty anchor places only the first child of an empty list. Refuses (false) an empty
    /// child, a child that is the anchor, a child with this node's uid, a child already
    /// listed, and an anchor that is not a child.
    bool insertChild(std::shared_ptr<Node> child, std::shared_ptr<Node> anchor, bool after);

    /// Appends child at the end of the list; false when refused as by insertChild.
    bool addChild(std::shared_ptr<Node> child);

    /// addChild for each entry in order; returns how many were added.
    std::size_t addChildren(const std::list<std::shared_ptr<Node>>& children);

    /// Removes the child (false when no child has its uid) and clears its parent pointer.
    bool removeChild(std::shared_ptr<Node> child);

    /// Removes the first child with that uid; false when there is none.
    bool removeChild(std::uint64_t uid);

    /// The lock that guards the child list.
    std::recursive_timed_mutex& getNodeLock() const { return m_mutex; }

private:
    bool hasChildWithUid(std::uint64_t uid) const;

    mutable std::recursive_timed_mutex m_mutex;
    std::uint64_t m_uid;
    std::atomic<Node*> m_parent{nullptr};
    std::list<std::shared_ptr<Node>> m_children;
};

} // namespace orvale::acoustics
