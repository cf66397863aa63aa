/*
 * Keeps a mutex-guarded list of weak references and walks it for each ray query, locking an entry
 * to a shared pointer just for the time of its test. Expired entries stay in the list until
 * clearAll or a removal with an expired argument drops them.
 */
#include "acoustics/core/Surfaces.h"

#include <algorithm>

namespace orvale::acoustics {

void Surfaces::addSurface(std::weak_ptr<ISurface> surface)
{
    std::lock_guard<std::recursive_timed_mutex> lock(m_mutex);
    m_surfaces.push_back(std::move(surface));
}

void Surfaces::removeSurface(std::weak_ptr<ISurface> surface)
{
    // Held for the whole removal, so the target's address cannot be reused by another object
    // during the comparison.
    const std::shared_ptr<ISurface> target = surface.lock();
    std::lock_guard<std::recursive_timed_mutex> lock(m_mutex);
    m_surfaces.erase(std::remove_if(m_surfaces.begin(), m_surfaces.end(),
                                    [&target](const std::weak_ptr<ISurface>& entry) {
                                        const std::shared_ptr<ISurface> e = entry.lock();
                                        if (!e && !target)
                                            return true;
                                        // With target A, the entries A, expired, B, A become
                                        // expired, B.
                                        return e && target && e.get() == target.get();
                                    }),
                     m_surfaces.end());
}

void Surfaces::clearAll()
{
    std::lock_guard<std::recursive_timed_mutex> lock(m_mutex);
    m_surfaces.clear();
}

bool Surfaces::rayHitsAny(const math::Ray& ray, double distance) const
{
    std::lock_guard<std::recursive_timed_mutex> lock(m_mutex);
    for (const auto& entry : m_surfaces) {
        const std::shared_ptr<ISurface> surface = entry.lock();
        if (!surface)
            continue;
        // The shared pointer keeps the surface alive through hitTest, even if its last owner lets
        // go meanwhile.
        if (surface->hitTest(ray, distance))
            return true;
    }
    return false;
}

} // namespace orvale::acoustics
