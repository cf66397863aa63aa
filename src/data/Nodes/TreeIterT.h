#pragma once

#include "src/data/Nodes/Node.h"

#include <memory>

namespace orvale {

// Pre-order (depth-first, children in list order) iterator over the subtree of a
// node. A new iterator stands on the subtree's root; a null current node is the
// end. The walk never leaves the subtree: the root's own siblings are not visited.
//
//     for (TreeIterT<Node> it(root); !it.AtEnd(); ++it)
//         visit(*it);
template <typename NodeT = Node>
class TreeIterT
{
public:
    using NodePtr = std::shared_ptr<NodeT>;

    // Keeps its own copy of the root pointer, so a temporary is safe to pass.
    explicit TreeIterT(const NodePtr& root)
        : m_root(root)
        , m_current(root)
    {
    }
    virtual ~TreeIterT() = default;

    TreeIterT& operator++()
    {
        if (!m_current)
            return *this;
        if (!m_current->children().empty()) {
            m_current = m_current->children().front();
            return *this;
        }
        for (;;) {
            if (m_current.get() == m_root.get()) {
                m_current.reset();
                return *this;
            }
            NodePtr parent = m_current->parent();
            if (!parent) {
                m_current.reset();
                return *this;
            }
            const auto& siblings = parent->children();
            for (std::size_t i = 0; i < siblings.size(); ++i) {
                if (siblings[i]->id() == m_current->id()) {
                    if (i + 1 < siblings.size()) {
                        m_current = siblings[i + 1];
                        return *this;
                    }
                    break;
                }
            }
            m_current = parent;
        }
    }

    const NodePtr& current() const { return m_current; }
    const NodePtr& operator*() const { return m_current; }
    NodeT* operator->() const { return m_current.get(); }
    bool AtEnd() const { return !m_current; }
    explicit operator bool() const { return static_cast<bool>(m_current); }

private:
    NodePtr m_root;
    NodePtr m_current;
};

} // namespace orvale
