#pragma once

#include <memory>
#include <mutex>
#include <set>
#include <vector>

namespace orvale::acoustics {

class LoudspeakerClusterImpl;

/// The engine's registry of the clusters taking part in calculations, in registration order.
class Clusters
{
public:
    Clusters() = default;
    Clusters(const Clusters&) = delete;
    Clusters& operator=(const Clusters&) = delete;

    /// Registers the cluster once; an empty pointer or a registered cluster is ignored.
    void addCluster(std::shared_ptr<LoudspeakerClusterImpl> cluster);

    /// Unregisters the cluster, keeping the order of the others; nothing when not registered.
    void removeCluster(std::shared_ptr<LoudspeakerClusterImpl> cluster);

    /// Unregisters every cluster.
    void clearAll();

    /// A copy of the registered clusters, taken under the registry lock.
    std::vector<std::shared_ptr<LoudspeakerClusterImpl>> getClusters() const;

    std::recursive_timed_mutex& getLock() const { return m_mutex; }

private:
    std::vector<std::shared_ptr<LoudspeakerClusterImpl>> m_clusters;
    mutable std::recursive_timed_mutex m_mutex;
    std::set<const LoudspeakerClusterImpl*> m_registered;
};

} // namespace orvale::acoustics
