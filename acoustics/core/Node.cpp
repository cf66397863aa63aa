/*
 * Keeps a tree in which a node shares ownership of its children and points back up through a plain
 * atomic pointer. The adding and removing calls end in insertChild and removeChild by pointer,
 * which change the list and the child's parent link under this node's lock. That lock is recursive
 * because these methods call one another while holding it. Walks upward take no ancestor's lock,
 * so the ancestors must stay alive meanwhile.
 */
#include "acoustics/core/Node.h"

#include "acoustics/core/ScopedLockPair.h"

#include <algorithm>
#include <limits>

namespace orvale::acoustics {

namespace {
using Guard = std::lock_guard<std::recursive_timed_mutex>;
}

std::uint64_t Node::getNextUid()
{
    static std::atomic<std::uint64_t> id{0};
    std::uint64_t current = id.load();
    std::uint64_t taken = 0;
    // A failed exchange reloads current, so taken is worked out again on each pass. With the
    // counter at 2^64 - 1, taken is 0 and the counter goes on from 1.
    do {
        taken = current == std::numeric_limits<std::uint64_t>::max() ? 0 : current;
    } while (!id.compare_exchange_weak(current, taken + 1));
    return taken;
}

Node::Node() : m_uid(getNextUid())
{
}

Node::Node(const Node& other) : m_uid(getNextUid())
{
    ScopedLockPair locks(other.m_mutex, m_mutex);
    m_parent.store(other.m_parent.load());
    m_children = other.m_children;
}

Node& Node::operator=(const Node& other)
{
    // Has to come before the lock pair, which throws when both nodes are the same.
    if (this == &other)
        return *this;
    ScopedLockPair locks(other.m_mutex, m_mutex);
    m_parent.store(other.m_parent.load());
    m_children = other.m_children;
    return *this;
}

Node::~Node()
{
    Guard lock(m_mutex);
    for (const auto& child : m_children) {
        // Set anew for each child, since a failed exchange overwrites it. The exchange fails when
        // the child has since been attached elsewhere, and that newer parent link is then kept.
        Node* expected = this;
        if (child)
            child->m_parent.compare_exchange_strong(expected, nullptr);
    }
    m_children.clear();
}

std::list<std::shared_ptr<Node>> Node::getChildren() const
{
    Guard lock(m_mutex);
    return m_children;
}

std::size_t Node::getNumChildren() const
{
    Guard lock(m_mutex);
    return m_children.size();
}

std::list<Node*> Node::getRootPath() const
{
    Guard lock(m_mutex);
    std::list<Node*> path;
    for (Node* p = m_parent.load(); p != nullptr; p = p->m_parent.load()) {
        // A node attached below its own descendant would make the chain circular; stop there.
        if (p == this || std::find(path.begin(), path.end(), p) != path.end())
            break;
        path.push_back(p);
    }
    return path;
}

Node* Node::getRoot() const
{
    Guard lock(m_mutex);
    const std::list<Node*> path = getRootPath();
    return path.empty() ? nullptr : path.back();
}

// Takes no lock itself; the callers hold m_mutex.
bool Node::hasChildWithUid(std::uint64_t uid) const
{
    return std::any_of(m_children.begin(), m_children.end(),
                       [uid](const std::shared_ptr<Node>& c) { return c && c->m_uid == uid; });
}

bool Node::insertChild(std::shared_ptr<Node> child, std::shared_ptr<Node> anchor, bool after)
{
    if (!child || child == anchor || child->m_uid == m_uid)
        return false;
    {
        Guard lock(m_mutex);
        if (hasChildWithUid(child->m_uid))
            return false;
    }
    Guard lock(m_mutex);
    auto at = m_children.end();
    if (anchor) {
        if (m_children.empty())
            return false;
        at = std::find(m_children.begin(), m_children.end(), anchor);
        if (at == m_children.end())
            return false;
        // List insertion goes before the iterator: in [A, B], anchor A with after set moves it to
        // B and gives [A, child, B]; anchor B moves it to the end.
        if (after)
            ++at;
    } else if (!m_children.empty()) {
        return false;
    }
    m_children.insert(at, child);
    child->m_parent.store(this);
    return true;
}

bool Node::addChild(std::shared_ptr<Node> child)
{
    Guard lock(m_mutex);
    // Read under the same lock as the insertion, so the anchor is still the last child when
    // insertChild uses it.
    std::shared_ptr<Node> anchor = m_children.empty() ? nullptr : m_children.back();
    return insertChild(std::move(child), std::move(anchor), true);
}

std::size_t Node::addChildren(const std::list<std::shared_ptr<Node>>& children)
{
    Guard lock(m_mutex);
    std::size_t added = 0;
    for (const auto& child : children) {
        if (addChild(child))
            ++added;
    }
    return added;
}

bool Node::removeChild(std::shared_ptr<Node> child)
{
    if (!child)
        return false;
    Guard lock(m_mutex);
    if (!hasChildWithUid(child->m_uid))
        return false;
    child->m_parent.store(nullptr);
    // The parameter holds its own share, so the child survives losing the list's.
    m_children.remove(child);
    return true;
}

bool Node::removeChild(std::uint64_t uid)
{
    Guard lock(m_mutex);
    auto it = std::find_if(m_children.begin(), m_children.end(),
                           [uid](const std::shared_ptr<Node>& c) { return c && c->m_uid == uid; });
    if (it == m_children.end())
        return false;
    std::shared_ptr<Node> child = *it; // keeps the child alive while it is removed
    return removeChild(child);
}

} // namespace orvale::acoustics
