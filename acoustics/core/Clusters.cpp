/*
 * Keeps shared ownership of the registered clusters in a vector that gives the order, beside a set
 * of their raw addresses for the duplicate check. Both change together under one mutex, and
 * readers get a snapshot whose pointers keep the clusters alive.
 */
#include "acoustics/core/Clusters.h"

#include <algorithm>

namespace orvale::acoustics {

namespace {
using Guard = std::lock_guard<std::recursive_timed_mutex>;
}

void Clusters::addCluster(std::shared_ptr<LoudspeakerClusterImpl> cluster)
{
    Guard lock(m_mutex);
    if (!cluster || m_registered.count(cluster.get()) != 0)
        return;
    m_registered.insert(cluster.get());
    m_clusters.push_back(std::move(cluster));
}

void Clusters::removeCluster(std::shared_ptr<LoudspeakerClusterImpl> cluster)
{
    std::shared_ptr<LoudspeakerClusterImpl> released; // dropped after the lock is released
    {
        Guard lock(m_mutex);
        auto it = std::find(m_clusters.begin(), m_clusters.end(), cluster);
        if (it != m_clusters.end()) {
            released = std::move(*it);
            m_clusters.erase(it);
        }
        // A stale address left here would make addCluster ignore a later cluster allocated at the
        // same place.
        m_registered.erase(cluster.get());
    }
}

void Clusters::clearAll()
{
    // Declared outside the lock scope, so clusters losing their last reference are destroyed with
    // the mutex free.
    std::vector<std::shared_ptr<LoudspeakerClusterImpl>> released;
    {
        Guard lock(m_mutex);
        released.swap(m_clusters);
        m_registered.clear();
    }
}

std::vector<std::shared_ptr<LoudspeakerClusterImpl>> Clusters::getClusters() const
{
    Guard lock(m_mutex);
    return m_clusters;
}

} // namespace orvale::acoustics
