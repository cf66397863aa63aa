#pragma once

#include <cstdint>
#include <memory>
#include <utility>

namespace orvale::acoustics {

class CalcListener;
class FieldPoints;
class FieldPointsData;
class ISurface;
class LoudspeakerCluster;

/// The acoustic prediction engine as the rest of the program sees it. Obtained only from
/// EngineFactory.
///
/// The engine holds surfaces weakly, keeps registered clusters alive until they are
/// removed, stores copies of the point sets it is given and calls its listeners (not
/// owned) from its worker threads. Every operation may be called from any thread, except
/// that Calculate(true) must not be called from a worker or from inside a listener call.
class IOrvaleAcoustics
{
public:
    virtual ~IOrvaleAcoustics() = default;

    /// Always (1, 2).
    virtual std::pair<int, int> GetLibVersion() const = 0;

    /// Starts the engine thread when it is not running and releases a stop, so queued jobs
    /// move into the pool.
    virtual void StartEngine() = 0;
    /// Jobs still queued, and jobs queued from now on, stay queued until the next start;
    /// jobs already in the pool go on.
    virtual void StopEngine() = 0;

    /// Registers a surface for the occlusion test (no duplicate check).
    virtual void AddSurface(std::weak_ptr<ISurface> surface) = 0;
    /// Removes every registration of the surface.
    virtual void RemoveSurface(std::weak_ptr<ISurface> surface) = 0;

    /// Registers a cluster and listens to its changes; an empty pointer or a cluster of
    /// another implementation is ignored.
    virtual void AddCluster(std::shared_ptr<LoudspeakerCluster> cluster) = 0;
    /// Unregisters a cluster; removing the last one cancels any calculation.
    virtual void RemoveCluster(std::shared_ptr<LoudspeakerCluster> cluster) = 0;

    /// Stores a copy of the point set under the id unless an equal set (same target, same
    /// points) is stored already. A set without points is never stored.
    virtual void AddFieldPoints(std::uint64_t id, std::shared_ptr<const FieldPoints> points) = 0;
    /// Forgets the stored set of the id and its published result: GetData of the id then
    /// returns empty, and a calculation still running for the set publishes nothing.
    virtual void RemoveFieldPoints(std::uint64_t id) = 0;

    /// Automatic calculation: every change starts a calculation once changes have settled.
    /// Switching it off cancels the calculation and returns when no job runs any more.
    virtual void SetAutocalc(bool on) = 0;
    virtual bool GetAutocalc() const = 0;

    /// Starts a calculation of every stored point set. With wait set, returns only when
    /// that calculation (and one it had to be started over as) has ended, its results
    /// published.
    virtual void Calculate(bool wait) = 0;

    /// The latest published result of the point set, or empty.
    virtual std::shared_ptr<FieldPointsData> GetData(std::uint64_t id) const = 0;

    /// Registers a listener (not owned); a second registration has no effect.
    virtual void AddListener(CalcListener* listener) = 0;
    /// Unregisters a listener; unknown pointers are ignored.
    virtual void RemoveListener(CalcListener* listener) = 0;

    /// Whether the pool holds a job, waiting or running (jobs still queued on the engine
    /// thread are not counted).
    virtual bool AnyJobsRunning() const = 0;
};

} // namespace orvale::acoustics
