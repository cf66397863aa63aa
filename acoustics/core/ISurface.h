#pragma once

#include "acoustics/math/Ray.h"

namespace orvale::acoustics {

/// A venue surface as the engine's occlusion test sees it.
class ISurface
{
public:
    virtual ~ISurface() = default;

    /// True when the surface crosses the ray between its origin and the given distance along it.
    virtual bool hitTest(const math::Ray& ray, double distance) const = 0;
};

} // namespace orvale::acoustics
