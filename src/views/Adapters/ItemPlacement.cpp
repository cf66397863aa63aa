/*
 * Places nodes by moving their transforms. Place takes the first non-null node as the lead, and
 * the lead's dynamic class selects the list of used positions. The search starts from the last
 * used position (or the class's default offset) and steps on until x and y are free. The lead is
 * then translated there, the other nodes follow by the same ground shift, and the results are
 * recorded for the next call. Add and Remove keep the lists in step with nodes that enter or leave
 * by another way.
 */
#include "src/views/Adapters/ItemPlacement.h"

#include "src/data/Nodes/BeamSpeakerClusterNode.h"
#include "src/data/Nodes/PhysicalNode.h"
#include "src/data/Nodes/QuadNode.h"

#include <cmath>
#include <typeinfo>

namespace orvale {

namespace {

// Wraps one coordinate into the box's range about its centre. A range that is empty
// or not finite leaves nothing to wrap into: the coordinate goes to the centre.
double WrapIntoRange(double value, double low, double high)
{
    const double extent = high - low;
    const double centre = (low + high) / 2.0;
    // An infinite or NaN bound gives no centre to wrap about, so the coordinate comes back
    // unchanged.
    if (!std::isfinite(extent) || !std::isfinite(centre))
        return value;
    if (!(extent > 0.0))
        return centre;
    // A coordinate past the high edge re-enters at the low one. In the range 0 to 10, the value 11
    // lies 6 above the centre 5, more than half the extent, so 6 becomes -4 and the result is 1.
    double d = std::fmod(value - centre, extent);
    if (d > extent / 2.0)
        d -= extent;
    return centre + d;
}

} // namespace

bool ItemPlacement::VecMgr::PointExists(const math::Vec3& position) const
{
    // Compares the stored positions without asking the nodes where they stand now. The match is
    // exact, so a spot that differs by a fraction of a millimetre counts as free.
    for (const Entry& entry : m_entries) {
        if (entry.position.x == position.x && entry.position.y == position.y)
            return true;
    }
    return false;
}

void ItemPlacement::VecMgr::AddPoint(const math::Vec3& position, const std::shared_ptr<PhysicalNode>& node)
{
    // A null node skips the search, so points recorded without a node do not overwrite one
    // another. A node already listed keeps its place in the order and does not become the last
    // added.
    if (node) {
        for (Entry& entry : m_entries) {
            if (entry.node == node) {
                entry.position = position;
                return;
            }
        }
    }
    m_entries.push_front(Entry{position, node});
}

math::Vec3 ItemPlacement::VecMgr::LastAddedPosition()
{
    if (m_entries.empty())
        return math::Vec3();
    // The user may have moved the node since it was placed, so its entry is refreshed and the next
    // item starts from where the node is now.
    Entry& front = m_entries.front();
    if (front.node)
        front.position = CurrentPosition(front.node);
    return front.position;
}

void ItemPlacement::VecMgr::RemoveNode(const std::shared_ptr<PhysicalNode>& node)
{
    for (auto it = m_entries.begin(); it != m_entries.end(); ++it) {
        if (it->node == node) {
            // AddPoint keeps one entry per node, so the first match is enough. The iterator is
            // invalid after the erase, hence the immediate return.
            m_entries.erase(it);
            return;
        }
    }
}

ItemPlacement::ItemPlacement()
{
    m_items.max_load_factor(1.0f);
}

ItemPlacement::VecMgr& ItemPlacement::GetItems(const std::shared_ptr<PhysicalNode>& node)
{
    const PhysicalNode* item = node.get();
    // typeid on a dereferenced null pointer would throw, so null gets the key of void. The lookup
    // creates an empty list for a class met for the first time.
    const std::type_index key = item ? std::type_index(typeid(*item)) : std::type_index(typeid(void));
    return m_items[key];
}

void ItemPlacement::Add(const std::shared_ptr<PhysicalNode>& node)
{
    if (!node)
        return;
    GetItems(node).AddPoint(CurrentPosition(node), node);
}

void ItemPlacement::Remove(const std::shared_ptr<PhysicalNode>& node)
{
    if (!node)
        return;
    GetItems(node).RemoveNode(node);
}

void ItemPlacement::clear()
{
    m_items.clear();
}

void ItemPlacement::GetDefaultSizingAndSpacing(const std::shared_ptr<Node>& node, bool metric, math::Vec3& size,
                                               math::Vec3& spacing, math::Vec3& offset)
{
    if (std::dynamic_pointer_cast<BeamSpeakerClusterNode>(node)) {
        size = math::Vec3(0.0, 0.0, 0.0);
        // The imperial values are round in their own units: 0.9144 m is one yard and 3.048 m is
        // ten feet.
        spacing = metric ? math::Vec3(1.0, 1.0, 0.0) : math::Vec3(0.9144, 0.9144, 0.0);
        offset = metric ? math::Vec3(0.206, 0.0, 3.0) : math::Vec3(0.206, 0.0, 3.048);
        return;
    }
    if (std::dynamic_pointer_cast<QuadNode>(node)) {
        // 50 ft by 35 ft in imperial units; the spacing is a fifth of the size.
        size = metric ? math::Vec3(15.0, 10.0, 0.0) : math::Vec3(15.24, 10.668, 0.0);
        spacing = size / 5.0;
        offset = metric ? math::Vec3(1.0, 0.0, 0.0) : math::Vec3(0.9144, 0.0, 0.0);
        return;
    }
    size = math::Vec3(3.0, 3.0, 0.0);
    spacing = math::Vec3(1.5, 1.5, 0.0);
    offset = math::Vec3(0.0, 0.0, 0.0);
}

bool ItemPlacement::IsPointInView(const math::Vec3& position, const math::BBox& box)
{
    return box.Min().x <= position.x && position.x <= box.Max().x && box.Min().y <= position.y &&
           position.y <= box.Max().y;
}

math::Vec3 ItemPlacement::CurrentPosition(const std::shared_ptr<PhysicalNode>& node)
{
    if (!node)
        return math::Vec3();
    return node->transform().TransformPoint(math::Vec3());
}

math::Vec3 ItemPlacement::GetInitialPosition(const std::shared_ptr<PhysicalNode>& node, const math::BBox& box,
                                             Operation operation, VecMgr& items, const math::Vec3& offset,
                                             const math::Vec3& current, bool clampToView) const
{
    if (!node)
        return math::Vec3();
    // The last added position is a used one, so FindFreePosition normally steps at least once from
    // it.
    math::Vec3 position = items.empty() ? offset : items.LastAddedPosition();
    switch (operation) {
    case Operation::NewItem:
        position.z = offset.z;
        break;
    case Operation::PasteCopy:
    case Operation::PasteCut:
        position.z = current.z;
        break;
    default:
        break;
    }
    // A start outside the visible box moves to the box's centre on the ground; the height chosen
    // above stays.
    if (clampToView && !IsPointInView(position, box)) {
        const math::Vec3 centre = box.Center();
        if (std::isfinite(centre.x) && std::isfinite(centre.y)) {
            position.x = centre.x;
            position.y = centre.y;
        }
    }
    return position;
}

void ItemPlacement::FindFreePosition(const std::shared_ptr<PhysicalNode>& /*node*/, const math::BBox& box,
                                     const VecMgr& items, const math::Vec3& spacing, math::Vec3& position) const
{
    // With spacing (1, 1, 0) and (0.206, 0) taken, the next candidate is (1.206, 1), wrapped into
    // the box if it lies past the high edge. After kMaxSteps the position is used even if it is
    // still taken.
    for (int i = 0; items.PointExists(position) && i < kMaxSteps; ++i) {
        position.x = WrapIntoRange(position.x + spacing.x, box.Min().x, box.Max().x);
        position.y = WrapIntoRange(position.y + spacing.y, box.Min().y, box.Max().y);
        position.z += spacing.z;
    }
}

void ItemPlacement::Place(const std::shared_ptr<PhysicalNode>& node, bool metric, const math::BBox& box,
                          Operation operation, bool clampToView)
{
    Place(std::vector<std::shared_ptr<PhysicalNode>>{node}, metric, box, operation, clampToView);
}

void ItemPlacement::Place(const std::vector<std::shared_ptr<PhysicalNode>>& nodes, bool metric,
                          const math::BBox& box, Operation operation, bool clampToView)
{
    auto first = nodes.begin();
    while (first != nodes.end() && !*first)
        ++first;
    if (first == nodes.end())
        return;
    const std::shared_ptr<PhysicalNode> lead = *first;

    math::Vec3 size, spacing, offset;
    GetDefaultSizingAndSpacing(lead, metric, size, spacing, offset);
    VecMgr& items = GetItems(lead);
    const math::Vec3 current = CurrentPosition(lead);

    math::Vec3 position = GetInitialPosition(lead, box, operation, items, offset, current, clampToView);
    FindFreePosition(lead, box, items, spacing, position);
    // A node whose own position is not a number is left where it is.
    if (!position.IsFinite() || !current.IsFinite())
        position = current;

    const math::Vec3 delta = position - current;
    // Multiplying from the left shifts the node in world coordinates, so its own rotation does not
    // turn the shift.
    if (delta.IsFinite())
        lead->setTransform(math::Mat4::Translation(delta) * lead->transform());

    const math::Vec3 groundDelta(delta.x, delta.y, 0.0);
    for (auto it = std::next(first); it != nodes.end(); ++it) {
        const std::shared_ptr<PhysicalNode>& follower = *it;
        if (!follower)
            continue;
        if (groundDelta.IsFinite())
            follower->setTransform(math::Mat4::Translation(groundDelta) * follower->transform());
        items.AddPoint(CurrentPosition(follower), follower);
    }
    // The lead is recorded last, so a lead that is new to the list ends up in front and the next
    // placement continues from it.
    items.AddPoint(position, lead);
}

} // namespace orvale
