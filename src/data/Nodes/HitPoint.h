#pragma once

#include "acoustics/math/Geometry.h"

#include <memory>

namespace orvale {

class Node;

// The result of one successful ray hit on a node of the project tree.
struct HitPoint
{
    HitPoint() = default;
    HitPoint(std::shared_ptr<Node> node, const math::Vec3& point, const math::Vec3& localPoint, double t);

    // The node that was hit.
    std::shared_ptr<Node> node;
    // The point of the world ray at t: origin + t * direction.
    math::Vec3 point;
    // point mapped into the node's coordinates (with the homogeneous divide).
    math::Vec3 localPoint;
    // The ray parameter of the hit, measured on the ray in the node's coordinates;
    // the venue orders hits by it.
    double t = 0.0;
};

} // namespace orvale
