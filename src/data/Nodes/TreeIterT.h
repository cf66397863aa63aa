#pragma once

#include "src/data/Nodes/Node.h"

#include <memory>
#include <vector>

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

    // Each step costs the levels it climbs, not the number of siblings: the iterator
    // remembers the place of every node on its way down. When the tree was changed
    // during the walk so that a remembered place is wrong, the node is looked up in
    // its parent's list again.
    TreeIterT& operator++()
    {
        if (!m_current)
            return *this;
        if (!m_current->children().empty()) {
            m_current = m_current->children().front();
            m_places.push_back(0);
            return *this;
        }
        for (;;) {
            if (m_current.get() == m_root.get()) {
                Finish();
                return *this;
            }
            NodePtr parent = m_current->parent();
            if (!parent) {
                Finish();
                return *this;
            }
            const auto& siblings = parent->children();
            std::size_t place = m_places.empty() ? siblings.size() : m_places.back();
            if (place >= siblings.size() || siblings[place].get() != m_current.get()) {
                place = siblings.size();
                for (std::size_t i = 0; i < siblings.size(); ++i) {
                    if (siblings[i]->id() == m_current->id()) {
                        place = i;
                        break;
                    }
                }
            }
            if (place + 1 < siblings.size()) {
                m_current = siblings[place + 1];
                if (m_places.empty())
                    m_places.push_back(place + 1);
                else
                    m_places.back() = place + 1;
                return *this;
            }
            if (!m_places.empty())
                m_places.pop_back();
            m_current = parent;
        }
    }

    // The levels between the root and the current node (0 on the root).
    int depth() const { return static_cast<int>(m_places.size()); }

    const NodePtr& current() const { return m_current; }
    const NodePtr& operator*() const { return m_current; }
    NodeT* operator->() const { return m_current.get(); }
    bool AtEnd() const { return !m_current; }
    explicit operator bool() const { return static_cast<bool>(m_current); }

private:
    void Finish()
    {
        m_current.reset();
        m_places.clear();
    }

    NodePtr m_root;
    NodePtr m_current;
    // The index of each node from the root's child down to the current node in its
    // parent's list.
    std::vector<std::size_t> m_places;
};

} // namespace orvale
