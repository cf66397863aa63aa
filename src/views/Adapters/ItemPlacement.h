#pragma once

#include "acoustics/math/Geometry.h"

#include <list>
#include <memory>
#include <typeindex>
#include <unordered_map>
#include <vector>

namespace orvale {

class Node;
class PhysicalNode;

// Chooses free positions (metres, world coordinates, x and y on the ground, z up) for
// new and pasted nodes of an editing tab, so that a new item does not land exactly on
// one placed before it. Keeps, per dynamic node class, the positions already used,
// most recent first; surfaces and arrays therefore never block each other.
//
// Owned by its ModelAdapter (one per adapter). UI thread only. Never produces a
// position that is not finite: an empty or degenerate view box places at its centre.
class ItemPlacement
{
public:
    // The kind of placement, which decides the height of the placed node.
    enum class Operation : int
    {
        None = 0,     // the height of the last placed node of the class
        NewItem = 1,  // the class's default height
        PasteCopy = 2, // the node's own height
        PasteCut = 3   // the node's own height
    };

    // The positions used by one node class, most recent first.
    class VecMgr
    {
    public:
        struct Entry
        {
            math::Vec3 position;
            std::shared_ptr<PhysicalNode> node;
        };

        // True when an entry has exactly the x and y of the position (z ignored).
        bool PointExists(const math::Vec3& position) const;
        // Updates the node's entry, or puts a new entry at the front.
        void AddPoint(const math::Vec3& position, const std::shared_ptr<PhysicalNode>& node);
        // The front entry's position, first refreshed from its node; zero when empty.
        math::Vec3 LastAddedPosition();
        void RemoveNode(const std::shared_ptr<PhysicalNode>& node);

        bool empty() const { return m_entries.empty(); }
        const std::list<Entry>& entries() const { return m_entries; }

    private:
        std::list<Entry> m_entries;
    };

    ItemPlacement();

    VecMgr& GetItems(const std::shared_ptr<PhysicalNode>& node);
    void Add(const std::shared_ptr<PhysicalNode>& node);
    void Remove(const std::shared_ptr<PhysicalNode>& node);
    void clear();
    bool empty() const { return m_items.empty(); }

    // Default size, spacing and offset of a node class (metric or imperial values).
    static void GetDefaultSizingAndSpacing(const std::shared_ptr<Node>& node, bool metric, math::Vec3& size,
                                           math::Vec3& spacing, math::Vec3& offset);
    static bool IsPointInView(const math::Vec3& position, const math::BBox& box);
    // The origin of the node's transform as a point; zero for a null node.
    static math::Vec3 CurrentPosition(const std::shared_ptr<PhysicalNode>& node);

    math::Vec3 GetInitialPosition(const std::shared_ptr<PhysicalNode>& node, const math::BBox& box, Operation operation,
                                  VecMgr& items, const math::Vec3& offset, const math::Vec3& current,
                                  bool clampToView) const;
    // Steps the position diagonally through the box until no used position has its x
    // and y, at most 100000 steps.
    void FindFreePosition(const std::shared_ptr<PhysicalNode>& node, const math::BBox& box, const VecMgr& items,
                          const math::Vec3& spacing, math::Vec3& position) const;

    void Place(const std::shared_ptr<PhysicalNode>& node, bool metric, const math::BBox& box, Operation operation,
               bool clampToView);
    // Places the first non-null node on a free spot; the others follow it by the same
    // ground offset and keep their heights.
    void Place(const std::vector<std::shared_ptr<PhysicalNode>>& nodes, bool metric, const math::BBox& box,
               Operation operation, bool clampToView);

    static constexpr int kMaxSteps = 100000;

private:
    std::unordered_map<std::type_index, VecMgr> m_items;
};

} // namespace orvale
