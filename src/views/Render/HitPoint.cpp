/*
 * Computes where a pick ray hit an entity.
 */
#include "src/views/Render/HitPoint.h"

#include "src/views/Render/Entity.h"

namespace orvale::view {

HitPoint::HitPoint(std::shared_ptr<Entity> entity_, std::shared_ptr<Geometry> geometry_, const math::Ray& ray,
                   int handleId_, double t_)
    : entity(std::move(entity_))
    , geometry(std::move(geometry_))
    , t(t_)
    , handleId(handleId_)
{
    // Here t scales the direction: with a direction of length 2, t = 3 lies 6 units from the
    // origin.
    point = ray.Origin() + ray.Direction() * t;
    if (entity)
        transformedPoint = entity->transform().TransformPoint(point);
}

} // namespace orvale::view
