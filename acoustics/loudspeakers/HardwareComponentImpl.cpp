/*
 * Derives a component's extents and bounds from its drawing. setDXFFaces drives the rest: it
 * measures the given faces, turns half their height into a downward shift, stores the shifted
 * faces and their box, then moves placed descendants by the same shift. The getters read that
 * stored box, and getBounds alone applies the placement on top.
 */
#include "acoustics/loudspeakers/HardwareComponentImpl.h"

#include <list>
#include <memory>

namespace orvale::acoustics {

namespace {

// Every descendant of the node, depth first (a child before the child's own descendants).
void collectDescendants(const Node& node, std::list<std::shared_ptr<Node>>& result)
{
    for (const auto& child : node.getChildren())
    {
        if (!child)
            continue;
        result.push_back(child);
        collectDescendants(*child, result);
    }
}

} // namespace

math::BBox HardwareComponentImpl::getBounds() const
{
    return m_bounds.Transformed(getTransform());
}

double HardwareComponentImpl::getHeight() const
{
    return m_bounds.Max().z - m_bounds.Min().z;
}

double HardwareComponentImpl::getWidth() const
{
    return m_bounds.Max().x - m_bounds.Min().x;
}

double HardwareComponentImpl::getDepth() const
{
    return m_bounds.Max().y - m_bounds.Min().y;
}

math::BBox HardwareComponentImpl::calcBoundsFromDXFFaces(const std::vector<DXFFace>& faces)
{
    math::BBox box;
    for (const auto& face : faces)
        for (const auto& point : face.getPoints())
            box = box.Extend(point);
    return box;
}

void HardwareComponentImpl::setDXFFaces(const std::vector<DXFFace>& faces)
{
    m_faces.clear();

    const math::BBox all = calcBoundsFromDXFFaces(faces);
    // Faces from z 0 to 2 give height 2 and a shift of -1, so they end up from -1 to 1; faces from
    // 1 to 3 end up from 0 to 2. No faces give height 0 without reading the empty box.
    const double height = faces.empty() ? 0.0 : all.Max().z - all.Min().z;

    // Half the height, not the distance to the box's middle.
    m_componentTransform = math::Mat4::Translation(0.0, 0.0, -0.5 * height) * math::Mat4::Identity();

    m_faces.reserve(faces.size());
    for (const auto& face : faces)
    {
        std::vector<math::Vec3> points;
        points.reserve(face.getPoints().size());
        for (const auto& point : face.getPoints())
            points.push_back(m_componentTransform.TransformPoint(point));
        m_faces.emplace_back(face.getCode(), std::move(points));
    }
    m_bounds = calcBoundsFromDXFFaces(m_faces);

    std::list<std::shared_ptr<Node>> descendants;
    collectDescendants(*this, descendants);
    for (const auto& node : descendants)
    {
        // Node and Placement are separate bases, so this cross-cast is resolved at run time; nodes
        // without a placement are left alone.
        if (auto* placement = dynamic_cast<Placement*>(node.get()))
            placement->setLocation(m_componentTransform.TransformPoint(placement->getLocation()));
    }
}

} // namespace orvale::acoustics
