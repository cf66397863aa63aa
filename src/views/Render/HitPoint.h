#pragma once

#include "acoustics/math/Geometry.h"

#include <memory>

namespace orvale::view {

class Entity;
class Geometry;

// The result of a pick ray that hit a scene entity, created with std::make_shared by
// the entity's HitTest and handed to the mouse handlers.
struct HitPoint
{
    // point = ray origin + t * ray direction, in the frame of the given ray;
    // transformedPoint = point mapped by the entity's transform (zero without entity).
    HitPoint(std::shared_ptr<Entity> entity, std::shared_ptr<Geometry> geometry, const math::Ray& ray,
             int handleId, double t);

    std::shared_ptr<Entity> entity;
    std::shared_ptr<Geometry> geometry;
    math::Vec3 point;
    math::Vec3 transformedPoint;
    double t = 0.0;
    // Which part was hit: 1 for the body, a handle's detail for an adorner handle.
    int handleId = 0;
};

} // namespace orvale::view
