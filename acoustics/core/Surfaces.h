#pragma once

#include "acoustics/core/ISurface.h"
#include "acoustics/math/Ray.h"

#include <memory>
#include <mutex>
#include <vector>

namespace orvale::acoustics {

/// The surface registry: weak references to the venue surfaces, in registration order,
/// for the occlusion test. It never keeps a surface alive.
class Surfaces
{
public:
    Surfaces() = default;
    Surfaces(const Surfaces&) = delete;
    Surfaces& operator=(const Surfaces&) = delete;

    /// Appends the surface; the same surface may be registered more than once.
    void addSurface(std::weak_ptr<ISurface> surface);

    /// Removes every entry equal to surface, keeping the order of the others. Two weak
    /// pointers are equal when both lock to the same object or neither locks, so an
    /// expired argument removes every expired entry.
    void removeSurface(std::weak_ptr<ISurface> surface);

    /// Removes every entry.
    void clearAll();

    /// True when any live registered surface crosses the ray before the distance;
    /// surfaces that are gone are skipped. hitTest is called with the registry's lock held.
    bool rayHitsAny(const math::Ray& ray, double distance) const;

private:
    mutable std::recursive_timed_mutex m_mutex;
    std::vector<std::weak_ptr<ISurface>> m_surfaces;
};

} // namespace orvale::acoustics
