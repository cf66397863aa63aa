#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <utility>
#include <vector>

#include "acoustics/core/Clusters.h"
#include "acoustics/core/PropChangeCollection.h"
#include "acoustics/core/PropsChangedListener.h"
#include "acoustics/core/Surfaces.h"
#include "acoustics/engine/DataSetImpl.h"
#include "acoustics/engine/DataSetList.h"
#include "acoustics/engine/EngineFactory.h"
#include "acoustics/engine/EnginePoints.h"
#include "acoustics/engine/EngineThread.h"
#include "acoustics/engine/IOrvaleAcoustics.h"

namespace orvale::acoustics {

/// The engine facade: owns the job engine, the surface and cluster registries, the change
/// collection, the point-set store and the result list, and runs the calculation.
///
/// A calculation starts from a change (automatic calculation on) or from Calculate: it
/// cancels whatever runs, lets a set-up job wait for changes to settle (automatic
/// calculation only), then per point set a collection job takes a copy of the set and
/// the source point of every cluster it hears, and chunk jobs, about one per worker,
/// collect the arrivals of a few points at a time and sum them at once into the set's
/// data set, so that a set never holds more than a few points' arrivals per worker. The
/// chunk jobs take these blocks of points from a shared cursor as they free up, so the
/// work stays balanced however unevenly the points cost; each point's sum is the same
/// whichever job takes it. The last chunk publishes the result.
///
/// Only one set-up job exists at a time. A request that arrives while one exists is
/// noted; if it came after the set-up job took its snapshot of the changes (or after
/// the set-up job was told to stop), the calculation is started over as soon as the
/// set-up job is gone. A cancellation (a change with automatic calculation off,
/// SetAutocalc(false), removing the last cluster) also drops the requests noted before it.
class OrvaleAcousticsImpl : public IOrvaleAcoustics, public PropsChangedListener
{
public:
    /// Test patterns of makeDiagData.
    enum DiagMode : int
    {
        DiagFlat = 0,   ///< every point at gain 0 dB
        DiagStripY = 1, ///< points with -3 <= y <= 3, at gain -x dB
        DiagStripX = 2  ///< points with 0 <= x <= 6, at gain -y dB
    };

    /// Per point of a set: its id and the arrivals collected for it.
    using ArrivalList = DataSetImpl::ArrivalList;
    /// Index ranges [first, end) of the chunks of a point set.
    using ChunkRanges = std::vector<std::pair<std::size_t, std::size_t>>;

    /// The engine thread is created but not started; automatic calculation is off.
    OrvaleAcousticsImpl();
    /// Cancels the calculation (listeners hear OnCalcEnd(true) if one was in progress),
    /// removes every job and waits for the running ones, then ends the engine thread.
    ~OrvaleAcousticsImpl() override;

    OrvaleAcousticsImpl(const OrvaleAcousticsImpl&) = delete;
    OrvaleAcousticsImpl& operator=(const OrvaleAcousticsImpl&) = delete;

    // IOrvaleAcoustics
    std::pair<int, int> GetLibVersion() const override;
    void StartEngine() override;
    void StopEngine() override;
    void AddSurface(std::weak_ptr<ISurface> surface) override;
    void RemoveSurface(std::weak_ptr<ISurface> surface) override;
    void AddCluster(std::shared_ptr<LoudspeakerCluster> cluster) override;
    void RemoveCluster(std::shared_ptr<LoudspeakerCluster> cluster) override;
    void AddFieldPoints(std::uint64_t id, std::shared_ptr<const FieldPoints> points) override;
    void RemoveFieldPoints(std::uint64_t id) override;
    void SetAutocalc(bool on) override;
    bool GetAutocalc() const override;
    void Calculate(bool wait) override;
    std::shared_ptr<FieldPointsData> GetData(std::uint64_t id) const override;
    void AddListener(CalcListener* listener) override;
    void RemoveListener(CalcListener* listener) override;
    bool AnyJobsRunning() const override;

    /// Every change of the model arrives here, on the thread that made it: with automatic
    /// calculation on it starts a calculation, otherwise it cancels the running jobs.
    void onPropsChanged(PropChangeCollection& collection) override;

    /// The registry's engine of the id as this implementation; empty when it is not one.
    static std::shared_ptr<OrvaleAcousticsImpl> GetEngine(EngineFactory::EngineId id);

    void WaitForAll(int timeOutMs) const;
    void WaitForJob(std::uint64_t jobId, int timeOutMs) const;
    std::uint64_t AddJob(std::function<void()> job, std::function<void()> completion);

    /// A test pattern that bypasses the clusters: the stored points of the id, each with at
    /// most one flat arrival (DiagMode), summed at once. The result list is not touched.
    std::shared_ptr<FieldPointsData> makeDiagData(std::uint64_t id, DiagMode mode) const;

    /// Starts a calculation (see the class comment); with wait set, returns when it has
    /// ended. Does nothing without a registered cluster.
    void onCalcNeeded(PropChangeCollection& collection, bool wait);

    /// The chunks of a set of n points for t workers: n / t points each when that is at
    /// least 2, else single points; the last chunk ends at n. A calculation queues one
    /// chunk job per chunk.
    static ChunkRanges chunkRanges(std::size_t numPoints, int numThreads);

    /// The arrivals of every unmuted cluster of the registry (only the target's, when the
    /// set has one) at every point of the set whose direct path to the cluster's source
    /// point no registered surface blocks, in registry order, one entry per point. The
    /// list is resized to the set; maxCount becomes the largest number of arrivals of a
    /// point. Stops when the cancel flag is raised. Nothing happens without a registry.
    static void collectArrivals(const Clusters* clusters, ArrivalList& arrivals, const FieldPoints& points,
                                const Surfaces* surfaces, std::atomic<bool>& cancel, std::size_t& maxCount);

private:
    struct PointSetWork;
    struct SetupScope;
    class RunToken;

    /// Live calculation work (set-up scopes and jobs) and the wait for none to be left.
    struct RunCount
    {
        std::mutex mutex;
        std::condition_variable idle;
        int live = 0;
    };

    /// Claims the set-up flag and queues the set-up job; notes the request instead when a
    /// set-up job exists.
    void startCalculation(PropChangeCollection& collection);
    /// Called when the set-up flag has been released: starts over when a request was
    /// noted after the set-up job's snapshot of the changes (or after it was cancelled).
    void onSetupReleased();
    void runSetup(std::atomic<bool>& cancel, std::uint64_t notedStamp, std::uint64_t generation,
                  const std::shared_ptr<RunToken>& token);
    /// Prepares and queues the collection job of one point set; 0 when there is none.
    std::uint64_t collectSource(std::atomic<bool>& cancel, std::uint64_t id, std::shared_ptr<PointSetWork> work,
                                std::function<void()> completion);
    void runCollection(std::atomic<bool>& cancel, PointSetWork& work);
    void completeCollection(const std::shared_ptr<PointSetWork>& work);
    void runChunk(std::atomic<bool>& cancel, PointSetWork& work);
    void completeChunk(PointSetWork& work);
    /// Returns when no calculation work is left.
    void waitUntilIdle();
    /// Marks every calculation begun so far as cancelled: from now on none of its jobs
    /// queues further work or publishes.
    void cancelGeneration();
    bool isCurrent(std::uint64_t generation) const { return generation == m_generation.load(); }

    // Destroyed last: the jobs' tokens report to it until the engine thread has ended.
    RunCount m_runs;

    std::unique_ptr<EngineThread> m_engineThread;
    std::unique_ptr<Surfaces> m_surfaces;
    std::unique_ptr<Clusters> m_clusters;
    DataSetList m_dataSets;
    PropChangeCollection m_collection;
    std::atomic<bool> m_autocalc{false};
    EnginePoints m_points;
    std::atomic<bool> m_setupFlag{false};

    /// A calculation request arrived while a set-up job existed. Cleared by the set-up
    /// job when it takes its snapshot of the changes, and by every cancellation.
    std::atomic<bool> m_pendingRequest{false};
    std::atomic<bool> m_shuttingDown{false};
    /// Bumped by every cancellation; each calculation's jobs carry the value they began
    /// with. Work is queued only under the shared guard, the bump is made under the
    /// exclusive one, so nothing of a cancelled calculation is queued after the bump.
    std::atomic<std::uint64_t> m_generation{0};
    mutable std::shared_mutex m_queueGuard;
    /// onSetupReleased calls between their check of m_shuttingDown and their end.
    std::atomic<int> m_restartsInFlight{0};
};

} // namespace orvale::acoustics
