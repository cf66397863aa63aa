#include "acoustics/engine/OrvaleAcousticsImpl.h"

#include <algorithm>
#include <chrono>
#include <limits>
#include <new>
#include <optional>
#include <thread>

#include "acoustics/cluster/LoudspeakerClusterImpl.h"
#include "acoustics/core/Arrival.h"
#include "acoustics/core/CepstralBasis.h"
#include "acoustics/core/Environment.h"
#include "acoustics/core/ScopedLockPair.h"
#include "acoustics/engine/FieldPointsData.h"
#include "acoustics/engine/ScopedBool.h"
#include "acoustics/math/MathUtil.h"
#include "acoustics/math/Ray.h"

namespace orvale::acoustics {

namespace {

using Lock = std::lock_guard<std::recursive_timed_mutex>;

/// Pause between two looks at the change stamp while changes settle, and the most pauses.
constexpr auto kSettlePause = std::chrono::milliseconds(300);
constexpr int kMaxSettlePauses = 100;

/// Points a chunk job takes at a time: few enough that the workers' shares stay even.
constexpr std::size_t kBlockPoints = 16;

/// A cluster that takes part in the collection of one point set, with its source point
/// and its drivers' set-up, taken once for the whole set.
struct ClusterSource
{
    std::shared_ptr<LoudspeakerClusterImpl> cluster;
    math::Vec3 source;
    std::shared_ptr<const LoudspeakerClusterImpl::ArrivalSetup> setup;
};

/// The clusters of the registry whose arrivals the set wants (unmuted, and the target
/// when the set has one), with their source points: placement location plus the centre
/// of the bounding box. Empty when cancelled.
std::vector<ClusterSource> sourcesFor(const Clusters& clusters, std::uint64_t target, std::atomic<bool>& cancel)
{
    std::vector<ClusterSource> sources;
    for (const auto& cluster : clusters.getClusters())
    {
        if (cancel.load())
            return {};
        if (cluster == nullptr || cluster->getMute())
            continue;
        if (target != FieldPoints::kAllClusters && target != cluster->getUid())
            continue;
        {
            // Let a thread that is moving the cluster finish first.
            Lock pass(cluster->getPlacementLock());
        }
        const math::BBox bounds = cluster->getBounds();
        const math::Vec3 centre((bounds.Min().x + bounds.Max().x) / 2.0, (bounds.Min().y + bounds.Max().y) / 2.0,
                                (bounds.Min().z + bounds.Max().z) / 2.0);
        sources.push_back({cluster, cluster->getLocation() + centre, cluster->prepareArrivals()});
    }
    return sources;
}

/// Appends to block entry i the arrivals of every source at point i (positions[i]) whose
/// path no surface blocks, sources in order. False when cancelled.
bool collectBlock(const std::vector<ClusterSource>& sources, const Surfaces& surfaces, const math::Vec3* positions,
                  std::size_t count, DataSetImpl::ArrivalList& block, std::atomic<bool>& cancel)
{
    for (const auto& source : sources)
    {
        if (cancel.load())
            return false;
        for (std::size_t i = 0; i < count; ++i)
        {
            const math::Vec3& p = positions[i];
            const math::Vec3 d = source.source - p;
            const double m = math::IsZero(d.LengthSquared()) ? 0.0 : d.Length();
            // A point on the source point is never tested.
            if (m >= math::kZeroFloor && surfaces.rayHitsAny(math::Ray(p, d / m), m))
                continue;
            // Every point gets exactly what the cluster's list form gives it.
            LoudspeakerClusterImpl::appendArrivals(*source.setup, p, block[i].second);
        }
    }
    return true;
}

} // namespace

//------------------------------------------------------------------------------
// Per-calculation state

/// Counts one piece of live calculation work for as long as it exists.
class OrvaleAcousticsImpl::RunToken
{
public:
    explicit RunToken(RunCount& count) : m_count(count)
    {
        std::lock_guard<std::mutex> lock(m_count.mutex);
        ++m_count.live;
    }
    ~RunToken()
    {
        std::lock_guard<std::mutex> lock(m_count.mutex);
        if (--m_count.live == 0)
            m_count.idle.notify_all();
    }
    RunToken(const RunToken&) = delete;
    RunToken& operator=(const RunToken&) = delete;

private:
    RunCount& m_count;
};

/// Holds the set-up flag from the start of a calculation until both the start has
/// returned and the set-up job is gone (after running, or dropped unrun).
struct OrvaleAcousticsImpl::SetupScope
{
    SetupScope(OrvaleAcousticsImpl& owner, std::shared_ptr<RunToken> runToken)
        : engine(owner), token(std::move(runToken))
    {
        flag.emplace(&engine.m_setupFlag);
    }
    ~SetupScope()
    {
        flag.reset();
        engine.onSetupReleased();
    }
    SetupScope(const SetupScope&) = delete;
    SetupScope& operator=(const SetupScope&) = delete;

    OrvaleAcousticsImpl& engine;
    std::shared_ptr<RunToken> token; // released after onSetupReleased has run
    std::optional<ScopedBool> flag;
};

/// What the jobs of one point set share; released with the last of them.
struct OrvaleAcousticsImpl::PointSetWork
{
    std::uint64_t id = 0;
    /// The calculation this work belongs to (see m_generation).
    std::uint64_t generation = 0;
    std::shared_ptr<FieldPointsData> result = std::make_shared<FieldPointsData>();
    /// Positions and ids of the set's points, in order (taken by the collection job).
    std::vector<math::Vec3> positions;
    std::vector<std::uint64_t> pointIds;
    std::vector<ClusterSource> sources;
    std::shared_ptr<DataSetImpl> dataSet;
    std::atomic<int> remainingChunks{0};
    /// The first point not yet taken by a chunk job: the chunk jobs take blocks of
    /// kBlockPoints points from here as they free up, so that points that cost more
    /// (more arrivals, fewer shadows) never pile up on one worker.
    std::atomic<std::size_t> nextPoint{0};
    /// The largest number of arrivals at one point found so far.
    std::atomic<std::size_t> maxCount{0};
    /// Keeps the calculation counted while any job of the set exists.
    std::shared_ptr<RunToken> token;
};

//------------------------------------------------------------------------------
// Construction and destruction

OrvaleAcousticsImpl::OrvaleAcousticsImpl()
    : m_engineThread(std::make_unique<EngineThread>()),
      m_surfaces(std::make_unique<Surfaces>()),
      m_clusters(std::make_unique<Clusters>())
{
    if (m_engineThread == nullptr || m_surfaces == nullptr || m_clusters == nullptr)
        throw std::bad_alloc();
    m_collection.addListener(this);
    m_collection.addProp(&Environment::instance());
}

OrvaleAcousticsImpl::~OrvaleAcousticsImpl()
{
    m_shuttingDown.store(true);
    m_collection.removeListener(this);
    m_collection.removeProp(&Environment::instance());

    cancelGeneration();
    m_dataSets.onMaybeCancelSteps();
    m_engineThread->removeAllJobsNow(-1);
    m_engineThread->waitForAll(250);
    // A set-up job that ended just before the shutdown may be starting over: let it
    // finish queueing, so that the engine thread can take its jobs down below.
    while (m_restartsInFlight.load() > 0)
        std::this_thread::yield();
    m_engineThread->stop();

    for (const auto& cluster : m_clusters->getClusters())
        m_collection.removeProp(cluster.get());
    m_clusters->clearAll();
    m_surfaces->clearAll();

    // No job may outlive the registries, the store and the result list: the engine
    // thread waits for every job it still has and ends before they go.
    m_engineThread->cancelAllJobs();
    m_engineThread.reset();
}

std::shared_ptr<OrvaleAcousticsImpl> OrvaleAcousticsImpl::GetEngine(EngineFactory::EngineId id)
{
    return std::dynamic_pointer_cast<OrvaleAcousticsImpl>(EngineFactory::GetEngine(id));
}

//------------------------------------------------------------------------------
// Interface

std::pair<int, int> OrvaleAcousticsImpl::GetLibVersion() const
{
    return {1, 2};
}

void OrvaleAcousticsImpl::StartEngine()
{
    m_engineThread->start();
}

void OrvaleAcousticsImpl::StopEngine()
{
    m_engineThread->stop();
}

void OrvaleAcousticsImpl::AddSurface(std::weak_ptr<ISurface> surface)
{
    m_surfaces->addSurface(std::move(surface));
    m_collection.onPropChange(PropChange::SurfaceAdded);
}

void OrvaleAcousticsImpl::RemoveSurface(std::weak_ptr<ISurface> surface)
{
    m_surfaces->removeSurface(std::move(surface));
    m_collection.onPropChange(PropChange::SurfaceRemoved);
}

void OrvaleAcousticsImpl::AddCluster(std::shared_ptr<LoudspeakerCluster> cluster)
{
    auto impl = std::dynamic_pointer_cast<LoudspeakerClusterImpl>(cluster);
    if (impl == nullptr)
        return;
    m_collection.addProp(impl.get());
    m_clusters->addCluster(impl);
    m_collection.onPropChange(PropChange::ClusterAdded);
}

void OrvaleAcousticsImpl::RemoveCluster(std::shared_ptr<LoudspeakerCluster> cluster)
{
    auto impl = std::dynamic_pointer_cast<LoudspeakerClusterImpl>(cluster);
    if (impl == nullptr)
        return;
    m_clusters->removeCluster(impl);
    m_collection.onPropChange(PropChange::ClusterRemoved);
    m_collection.removeProp(impl.get());
    if (m_clusters->getClusters().empty())
    {
        m_pendingRequest.store(false);
        cancelGeneration();
        m_dataSets.onMaybeCancelSteps();
        m_engineThread->removeAllJobsNow(-1);
    }
}

namespace {

/// Whether two point sets are the same for the engine: both empty; or the same target,
/// the same number of points, equal first and last points, and either the same creation
/// time or equal points throughout (ids are not compared). Call with both sets locked.
bool sameSets(const FieldPoints& a, const FieldPoints& b)
{
    const std::size_t n = a.getNumPoints();
    if (n == 0 && b.isEmpty())
        return true;
    if (a.getTarget() != b.getTarget() || n != b.getNumPoints() || n == 0)
        return false;
    auto samePlace = [](const FieldPoint& p, const FieldPoint& q) {
        return math::IsEqual(p.x, q.x) && math::IsEqual(p.y, q.y) && math::IsEqual(p.z, q.z);
    };
    FieldPoint p, q;
    if (!a.getPoint(0, p) || !b.getPoint(0, q) || !samePlace(p, q))
        return false;
    if (!a.getPoint(n - 1, p) || !b.getPoint(n - 1, q) || !samePlace(p, q))
        return false;
    if (a.getCreationTime() == b.getCreationTime())
        return true;
    const auto pa = a.getPoints();
    const auto pb = b.getPoints();
    for (std::size_t i = 0; i < n; ++i)
        if (!samePlace(pa[i], pb[i]))
            return false;
    return true;
}

} // namespace

void OrvaleAcousticsImpl::AddFieldPoints(std::uint64_t id, std::shared_ptr<const FieldPoints> points)
{
    if (points == nullptr)
        return;
    const auto stored = m_points.getPoints(id);
    bool same = stored.get() == points.get();
    if (!same)
    {
        ScopedLockPair lock(points->getMutex(), stored->getMutex());
        same = sameSets(*points, *stored);
    }
    if (same)
        return;
    m_points.addPoints(id, *points);
    m_collection.onPropChange(PropChange::FieldPointsAdded);
}

void OrvaleAcousticsImpl::RemoveFieldPoints(std::uint64_t id)
{
    // The set first, then its result: a calculation that publishes afterwards finds the
    // set gone (see completeChunk), so the result of a removed set never comes back.
    m_points.removePoints(id);
    m_dataSets.removeData(id);
}

void OrvaleAcousticsImpl::SetAutocalc(bool on)
{
    m_autocalc.store(on);
    if (!on)
    {
        m_pendingRequest.store(false);
        cancelGeneration();
        m_dataSets.onMaybeCancelSteps();
        m_engineThread->removeAllJobsNow(-1);
        return;
    }
    if (m_points.getNumSets() == 0)
        return;
    if (!m_dataSets.hasData() || m_collection.hasAnythingChanged())
        onPropsChanged(m_collection);
}

bool OrvaleAcousticsImpl::GetAutocalc() const
{
    return m_autocalc.load();
}

void OrvaleAcousticsImpl::Calculate(bool wait)
{
    onCalcNeeded(m_collection, wait);
}

std::shared_ptr<FieldPointsData> OrvaleAcousticsImpl::GetData(std::uint64_t id) const
{
    return m_dataSets.getData(id);
}

void OrvaleAcousticsImpl::AddListener(CalcListener* listener)
{
    m_dataSets.addCalcDataListener(listener);
}

void OrvaleAcousticsImpl::RemoveListener(CalcListener* listener)
{
    m_dataSets.removeCalcDataListener(listener);
}

bool OrvaleAcousticsImpl::AnyJobsRunning() const
{
    return m_engineThread->anyJobsRunning();
}

void OrvaleAcousticsImpl::onPropsChanged(PropChangeCollection& collection)
{
    if (GetAutocalc())
        onCalcNeeded(collection, false);
    else
    {
        // The change cancels requests made before it too.
        m_pendingRequest.store(false);
        cancelGeneration();
        m_engineThread->cancelAllJobs();
    }
}

void OrvaleAcousticsImpl::WaitForAll(int timeOutMs) const
{
    m_engineThread->waitForAll(timeOutMs);
}

void OrvaleAcousticsImpl::WaitForJob(std::uint64_t jobId, int timeOutMs) const
{
    m_engineThread->waitForJobToFinish(jobId, timeOutMs);
}

std::uint64_t OrvaleAcousticsImpl::AddJob(std::function<void()> job, std::function<void()> completion)
{
    return m_engineThread->addJob(std::move(job), std::move(completion));
}

std::shared_ptr<FieldPointsData> OrvaleAcousticsImpl::makeDiagData(std::uint64_t id, DiagMode mode) const
{
    auto result = std::make_shared<FieldPointsData>();
    const auto stored = m_points.getPoints(id);
    if (!stored->isEmpty())
    {
        *result = *stored;
        result->setTarget(FieldPoints::kAllClusters);
    }
    auto dataSet = std::make_shared<DataSetImpl>();

    const auto points = result->getPoints();
    ArrivalList arrivals;
    arrivals.reserve(points.size());
    for (const auto& p : points)
    {
        arrivals.push_back({p.id, {}});
        std::optional<double> gainDb;
        if (mode == DiagStripX)
        {
            if (p.x >= 0.0 && p.x <= 6.0)
                gainDb = -p.y;
        }
        else if (mode == DiagStripY)
        {
            if (p.y >= -3.0 && p.y <= 3.0)
                gainDb = -p.x;
        }
        else
            gainDb = 0.0;
        if (!gainDb)
            continue;
        const math::Vec3 at(p.x, p.y, p.z);
        arrivals.back().second.emplace_back(
            at, at, CepstralBasis(CepstralBasis::Gain::Decibel, CepstralBasis::Time::Delay, *gainDb, 0.0));
    }

    std::atomic<bool> never{false};
    const std::size_t maxCount = 1;
    dataSet->sumArrivalData(arrivals, 0, arrivals.size(), never, &maxCount);
    {
        Lock lock(result->getDataSetMutex());
        result->setDataSet(dataSet);
    }
    return result;
}

//------------------------------------------------------------------------------
// Calculation

OrvaleAcousticsImpl::ChunkRanges OrvaleAcousticsImpl::chunkRanges(std::size_t numPoints, int numThreads)
{
    std::size_t size = 1;
    if (numPoints != 0 && numThreads > 0)
    {
        const std::size_t quotient = numPoints / static_cast<std::size_t>(numThreads);
        if (quotient >= 2)
            size = quotient;
    }
    ChunkRanges ranges;
    for (std::size_t first = 0; first < numPoints; first += size)
        ranges.emplace_back(first, std::min(first + size, numPoints));
    return ranges;
}

void OrvaleAcousticsImpl::onCalcNeeded(PropChangeCollection& collection, bool wait)
{
    startCalculation(collection);
    if (wait)
        waitUntilIdle();
}

void OrvaleAcousticsImpl::startCalculation(PropChangeCollection& collection)
{
    // Only one set-up job at a time. A request while one exists is noted for it: if the
    // holder has released the flag in between and not seen the note, take it back and
    // start here.
    for (;;)
    {
        bool expected = false;
        if (m_setupFlag.compare_exchange_strong(expected, true))
            break;
        m_pendingRequest.store(true);
        if (m_setupFlag.load())
            return;
        if (!m_pendingRequest.exchange(false))
            return;
    }
    auto scope = std::make_shared<SetupScope>(*this, std::make_shared<RunToken>(m_runs));

    if (m_clusters->getClusters().empty())
        return;
    StartEngine();
    cancelGeneration();
    const std::uint64_t generation = m_generation.load();
    m_engineThread->cancelAllJobs();
    m_dataSets.onMaybeCancelSteps();
    const std::uint64_t stamp = collection.getChangeStamp();
    auto token = scope->token;
    std::shared_lock<std::shared_mutex> queueing(m_queueGuard);
    if (isCurrent(generation))
        m_engineThread->addCancelableJob(
            [this, scope, stamp, generation, token](std::atomic<bool>& cancel) {
                runSetup(cancel, stamp, generation, token);
            },
            {});
}

void OrvaleAcousticsImpl::onSetupReleased()
{
    ++m_restartsInFlight;
    if (!m_shuttingDown.load() && m_pendingRequest.exchange(false))
        startCalculation(m_collection);
    --m_restartsInFlight;
}

void OrvaleAcousticsImpl::runSetup(std::atomic<bool>& cancel, std::uint64_t notedStamp, std::uint64_t generation,
                                   const std::shared_ptr<RunToken>& token)
{
    auto stop = [&] { return cancel.load() || m_shuttingDown.load() || !isCurrent(generation); };
    if (GetAutocalc())
    {
        std::uint64_t last = notedStamp;
        for (int pause = 0; pause < kMaxSettlePauses; ++pause)
        {
            if (stop())
                return;
            std::this_thread::sleep_for(kSettlePause);
            if (stop())
                return;
            const std::uint64_t now = m_collection.getChangeStamp();
            if (now == last)
                break;
            last = now;
        }
    }

    // Requests noted until here are served by this calculation, which reads the model
    // from now on; a request after this point starts it over.
    m_pendingRequest.store(false);
    m_collection.resetChanges();

    for (const std::uint64_t id : m_points.getIds())
    {
        if (stop())
            return;
        auto work = std::make_shared<PointSetWork>();
        work->id = id;
        work->generation = generation;
        work->token = token;
        auto completion = [this, work] { completeCollection(work); };
        collectSource(cancel, id, work, std::move(completion));
    }
}

std::uint64_t OrvaleAcousticsImpl::collectSource(std::atomic<bool>& cancel, std::uint64_t id,
                                                 std::shared_ptr<PointSetWork> work,
                                                 std::function<void()> completion)
{
    if (work == nullptr || work->result == nullptr || cancel.load() || !isCurrent(work->generation))
        return 0;
    const auto stored = m_points.getPoints(id);
    if (stored->isEmpty() || cancel.load())
        return 0;
    {
        Lock lock(work->result->getDataSetMutex());
        *work->result = *stored;
    }
    std::shared_lock<std::shared_mutex> queueing(m_queueGuard);
    if (cancel.load() || !isCurrent(work->generation))
        return 0;
    return m_engineThread->addCancelableJob(
        [this, work](std::atomic<bool>& exit) { runCollection(exit, *work); }, std::move(completion));
}

void OrvaleAcousticsImpl::runCollection(std::atomic<bool>& cancel, PointSetWork& work)
{
    m_dataSets.onCalcStepStart();
    const auto points = work.result->getPoints();
    work.positions.clear();
    work.pointIds.clear();
    work.positions.reserve(points.size());
    work.pointIds.reserve(points.size());
    for (const auto& p : points)
    {
        work.positions.emplace_back(p.x, p.y, p.z);
        work.pointIds.push_back(p.id);
    }
    if (!cancel.load())
        work.sources = sourcesFor(*m_clusters, work.result->getTarget(), cancel);
}

void OrvaleAcousticsImpl::completeCollection(const std::shared_ptr<PointSetWork>& work)
{
    const std::size_t n = work->positions.size();
    work->dataSet = std::make_shared<DataSetImpl>();
    work->dataSet->setNumPoints(n);

    const auto ranges = chunkRanges(n, m_engineThread->getNumThreads());
    work->remainingChunks.store(static_cast<int>(ranges.size()));
    // The chunk jobs hold the work, and through it this calculation's token. A
    // calculation cancelled while this ran queues nothing and begins no step.
    std::shared_lock<std::shared_mutex> queueing(m_queueGuard);
    if (!isCurrent(work->generation))
        return;
    // One chunk job per range; each sums whichever blocks of points are left.
    for (std::size_t chunk = 0; chunk < ranges.size(); ++chunk)
    {
        m_dataSets.onCalcStepStart();
        m_engineThread->addCancelableJob([this, work](std::atomic<bool>& cancel) { runChunk(cancel, *work); },
                                         [this, work] { completeChunk(*work); });
    }
    m_dataSets.onCalcStepEnd();
}

void OrvaleAcousticsImpl::runChunk(std::atomic<bool>& cancel, PointSetWork& work)
{
    const std::size_t end = work.positions.size();
    // Each point is summed right after its arrivals are collected, while they are still in
    // the processor's cache (a point's list is some hundred kilobytes).
    DataSetImpl::ArrivalList point(1);
    std::size_t largest = 0;
    for (;;)
    {
        if (cancel.load() || !isCurrent(work.generation))
            return;
        const std::size_t start = work.nextPoint.fetch_add(kBlockPoints);
        if (start >= end)
            break;
        std::this_thread::yield();
        const std::size_t count = std::min(kBlockPoints, end - start);
        for (std::size_t i = start; i < start + count; ++i)
        {
            point[0].first = work.pointIds[i];
            point[0].second.clear();
            if (!collectBlock(work.sources, *m_surfaces, work.positions.data() + i, 1, point, cancel))
                return;
            largest = std::max(largest, point[0].second.size());
            work.dataSet->sumArrivalBlock(point, 1, i, cancel);
        }
    }
    std::size_t seen = work.maxCount.load();
    while (largest > seen && !work.maxCount.compare_exchange_weak(seen, largest))
    {
    }
}

void OrvaleAcousticsImpl::completeChunk(PointSetWork& work)
{
    if (--work.remainingChunks == 0 && isCurrent(work.generation))
    {
        {
            Lock lock(work.result->getDataSetMutex());
            work.result->setDataSet(work.dataSet);
        }
        // Not for a set removed while it was being calculated.
        const std::uint64_t id = work.id;
        m_dataSets.addDataIf(id, work.result, [this, id] { return m_points.getPoints(id) != EnginePoints::fpNone(); });
    }
    m_dataSets.onCalcStepEnd();
}

void OrvaleAcousticsImpl::cancelGeneration()
{
    std::unique_lock<std::shared_mutex> lock(m_queueGuard);
    ++m_generation;
}

void OrvaleAcousticsImpl::waitUntilIdle()
{
    std::unique_lock<std::mutex> lock(m_runs.mutex);
    m_runs.idle.wait(lock, [this] { return m_runs.live == 0; });
}

void OrvaleAcousticsImpl::collectArrivals(const Clusters* clusters, ArrivalList& arrivals, const FieldPoints& points,
                                          const Surfaces* surfaces, std::atomic<bool>& cancel, std::size_t& maxCount)
{
    if (clusters == nullptr || surfaces == nullptr || cancel.load())
        return;
    const auto sources = sourcesFor(*clusters, points.getTarget(), cancel);
    const auto copy = points.getPoints();
    arrivals.assign(copy.size(), {});
    std::vector<math::Vec3> positions;
    positions.reserve(copy.size());
    for (std::size_t i = 0; i < copy.size(); ++i)
    {
        arrivals[i].first = copy[i].id;
        positions.emplace_back(copy[i].x, copy[i].y, copy[i].z);
    }
    maxCount = 0;
    for (std::size_t start = 0; start < copy.size(); start += kBlockPoints)
    {
        const std::size_t count = std::min(kBlockPoints, copy.size() - start);
        DataSetImpl::ArrivalList block(count);
        for (std::size_t i = 0; i < count; ++i)
            block[i].first = arrivals[start + i].first;
        const bool done = collectBlock(sources, *surfaces, positions.data() + start, count, block, cancel);
        for (std::size_t i = 0; i < count; ++i)
        {
            auto& into = arrivals[start + i].second;
            for (auto& arrival : block[i].second)
                into.push_back(std::move(arrival));
            maxCount = std::max(maxCount, into.size());
        }
        if (!done)
            return;
    }
}

} // namespace orvale::acoustics
