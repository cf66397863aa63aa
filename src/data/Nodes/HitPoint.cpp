/*
 * Builds a complete hit record in one step, moving the node pointer in and copying both points.
 */
#include "src/data/Nodes/HitPoint.h"

#include "src/data/Nodes/Node.h"

#include <utility>

namespace orvale {

HitPoint::HitPoint(std::shared_ptr<Node> node_, const math::Vec3& point_, const math::Vec3& localPoint_, double t_)
    : node(std::move(node_))
    , point(point_)
    , localPoint(localPoint_)
    , t(t_)
{
}

} // namespace orvale
