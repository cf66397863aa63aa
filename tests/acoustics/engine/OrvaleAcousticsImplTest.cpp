#include "acoustics/engine/OrvaleAcousticsImpl.h"

#include "acoustics/engine/CalcListener.h"
#include "acoustics/engine/FieldPointsData.h"
#include "tests/acoustics/cluster/ClusterTestSupport.h"
#include "tests/acoustics/fixtures/SampleCatalogue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <thread>

using namespace clustertest;
using namespace std::chrono_literals;

namespace {

using Clock = std::chrono::steady_clock;

/// Generous bound of every wait for an engine event.
constexpr auto kBound = 60s;
/// 20 log10(2).
const double k20Log2 = 20.0 * std::log10(2.0);
/// Level of a power of 1 (magnitude 1 Pa): 10 log10(1 / 4e-10).
const double kUnitLevel = 10.0 * std::log10(1.0 / 4e-10);

/// Records every listener call with its time.
class CalcRecorder : public CalcListener
{
public:
    enum Kind { Start, End, Cancelled, Data };
    struct Event
    {
        Kind kind;
        std::uint64_t id;
        Clock::time_point at;
    };

    void OnCalcStart() override { add(Start, 0); }
    void OnCalcEnd(bool cancelled) override
    {
        add(cancelled ? Cancelled : End, 0);
        if (cancelled && onCancelled)
            onCancelled();
    }
    void OnData(unsigned long long id) override { add(Data, id); }

    /// Waits until the predicate over the events holds; false after the bound.
    template <typename Pred>
    bool waitFor(Pred pred, std::chrono::seconds bound = kBound)
    {
        std::unique_lock<std::mutex> lock(mutex);
        return changed.wait_for(lock, bound, [&] { return pred(events); });
    }
    bool waitForCount(Kind kind, std::size_t n)
    {
        return waitFor([&](const std::vector<Event>& e) { return countIn(e, kind) >= n; });
    }
    std::vector<Event> snapshot()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return events;
    }
    std::size_t count(Kind kind)
    {
        std::lock_guard<std::mutex> lock(mutex);
        return countIn(events, kind);
    }
    void clear()
    {
        std::lock_guard<std::mutex> lock(mutex);
        events.clear();
    }
    static std::size_t countIn(const std::vector<Event>& e, Kind kind)
    {
        return static_cast<std::size_t>(std::count_if(e.begin(), e.end(), [kind](const Event& x) { return x.kind == kind; }));
    }

private:
    void add(Kind kind, std::uint64_t id)
    {
        std::lock_guard<std::mutex> lock(mutex);
        events.push_back({kind, id, Clock::now()});
        changed.notify_all();
    }

    std::mutex mutex;
    std::condition_variable changed;
    std::vector<Event> events;

public:
    /// Called on every cancellation, on the cancelling thread, after it is recorded.
    std::function<void()> onCancelled;
};

/// A surface that blocks no path but holds every ray test until it is opened: a
/// calculation that has reached it is running for certain until the test lets it go.
/// Every hold is bounded.
class Gate : public ISurface
{
public:
    bool hitTest(const math::Ray&, double) const override
    {
        std::unique_lock<std::mutex> lock(mutex);
        ++held;
        changed.notify_all();
        // A gate left shut past the bound opens for good, so that a broken test ends.
        if (!changed.wait_for(lock, kBound, [this] { return opened; }))
            opened = true;
        return false;
    }
    /// Waits until a calculation holds at the gate; false after the bound.
    bool waitUntilHeld()
    {
        std::unique_lock<std::mutex> lock(mutex);
        return changed.wait_for(lock, kBound, [this] { return held > 0; });
    }
    void open()
    {
        std::lock_guard<std::mutex> lock(mutex);
        opened = true;
        changed.notify_all();
    }

private:
    mutable std::mutex mutex;
    mutable std::condition_variable changed;
    mutable int held = 0;
    mutable bool opened = false;
};

/// A wall in the plane x = at, spanning y from -halfWidth to halfWidth and z from -50 to 50.
class Wall : public ISurface
{
public:
    explicit Wall(double at, double halfWidth = 50.0) : x(at), half(halfWidth) {}
    bool hitTest(const math::Ray& ray, double distance) const override
    {
        const auto& o = ray.Origin();
        const auto& d = ray.Direction();
        if (d.x == 0.0)
            return false;
        const double t = (x - o.x) / d.x;
        if (t <= 0.0 || t >= distance)
            return false;
        const double y = o.y + t * d.y;
        const double z = o.z + t * d.z;
        return std::fabs(y) <= half && std::fabs(z) <= 50.0;
    }

private:
    double x;
    double half;
};

std::shared_ptr<FieldPoints> pointsAt(const std::vector<math::Vec3>& positions,
                                      std::uint64_t target = FieldPoints::kAllClusters)
{
    auto set = std::make_shared<FieldPoints>();
    for (const auto& p : positions)
        set->addPoint(p.x, p.y, p.z);
    set->setTarget(target);
    return set;
}

/// A line of n points along x from x0 with a spacing of step, at y and z 0.
std::shared_ptr<FieldPoints> line(std::size_t n, double x0, double step)
{
    auto set = std::make_shared<FieldPoints>();
    for (std::size_t i = 0; i < n; ++i)
        set->addPoint(x0 + step * static_cast<double>(i), 0.0, 0.0);
    return set;
}

/// 1/3-octave levels at 1 kHz of the published result of the id (empty without one).
std::vector<double> levelsOf(const IOrvaleAcoustics& engine, std::uint64_t id)
{
    const auto data = engine.GetData(id);
    if (!data || !data->getDataSet())
        return {};
    DataSet::LevelList list;
    data->getDataSet()->GetSPL(list, Bandwidth::ThirdOctave, 1000.0);
    std::vector<double> levels;
    for (const auto& entry : list)
        levels.push_back(entry.second);
    return levels;
}

/// One module of a single flat driver at 94 dB (1 m): 94 - 20 log10(r) at distance r.
const std::shared_ptr<LoudspeakerImpl>& flatPrototype()
{
    static const auto prototype = loadPrototype(ModelSpec{});
    return prototype;
}

/// The sample "QLA40" module.
const std::shared_ptr<LoudspeakerImpl>& qla40()
{
    static const auto prototype = [] {
        const gen::TempFolder folder;
        return gen::qla40Model().write(folder.file("QLA40.orv")) ? LoudspeakerFile::load(folder.path("QLA40.orv"))
                                                                 : nullptr;
    }();
    return prototype;
}

/// A QLA40 array of n modules with two steered beams.
std::shared_ptr<LoudspeakerClusterImpl> beamArray(int modules)
{
    auto cluster = clusterOf(qla40(), modules);
    for (double angle : {-10.0, 15.0}) {
        auto beam = BeamSteerFactory::instance().createBeam(BeamSteer::SymmetricalSpreadSteer);
        cluster->addBeam(beam);
        steer(beam, angle);
    }
    return cluster;
}

/// Whether the action fires a change: with automatic calculation off a change cancels
/// the engine's jobs, which drops a job parked on the stopped engine thread.
bool firesChange(OrvaleAcousticsImpl& engine, const std::function<void()>& action)
{
    engine.StopEngine();
    auto ran = std::make_shared<std::atomic<bool>>(false);
    engine.AddJob([ran] { ran->store(true); }, {});
    action();
    engine.StartEngine();
    engine.WaitForAll(20000);
    return !ran->load();
}

class EngineTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(flatPrototype());
        engine = std::make_shared<OrvaleAcousticsImpl>();
        engine->AddListener(&recorder);
    }
    void TearDown() override
    {
        if (engine)
            engine->RemoveListener(&recorder);
        engine.reset();
    }

    /// Registers a new gate that every cancellation opens (a cancellation that waits for
    /// the running jobs would otherwise wait for the gate).
    std::shared_ptr<Gate> gateOpenedOnCancel()
    {
        auto gate = std::make_shared<Gate>();
        engine->AddSurface(gate);
        recorder.onCancelled = [gate] { gate->open(); };
        return gate;
    }

    std::shared_ptr<LoudspeakerClusterImpl> flatCluster(const math::Vec3& at = math::Vec3())
    {
        auto cluster = clusterOf(flatPrototype(), 1);
        cluster->setLocation(at);
        return cluster;
    }

    CalcRecorder recorder;
    std::shared_ptr<OrvaleAcousticsImpl> engine;
};

} // namespace

//==============================================================================
// Registration and point sets

TEST_F(EngineTest, PointSetsAreReplacedOnlyWhenTheyDiffer)
{
    auto stored = pointsAt({{1, 0, 0}, {2, 0, 0}, {3, 0, 0}});
    EXPECT_TRUE(firesChange(*engine, [&] { engine->AddFieldPoints(5, stored); }));

    const double tiny = 1e-13; // beyond the tolerance at 2 m (1.1e-14)
    struct Case
    {
        const char* what;
        std::shared_ptr<FieldPoints> set;
        bool fires;
    };
    // Sets made in a later millisecond: only the full comparison can find them equal.
    while (FieldPoints().getCreationTime() == stored->getCreationTime())
        std::this_thread::yield();
    auto later = pointsAt({{1, 0, 0}, {2, 0, 0}, {3, 0, 0}});
    auto copy = std::make_shared<FieldPoints>(*stored);
    auto moved = pointsAt({{1, 0, 0}, {2 + tiny, 0, 0}, {3, 0, 0}});
    auto retargeted = std::make_shared<FieldPoints>(*stored);
    retargeted->setTarget(42);
    auto shorter = pointsAt({{1, 0, 0}, {3, 0, 0}});
    const Case cases[] = {
        {"a copy (same time)", copy, false},
        {"same points, later time", later, false},
        {"an inner point moved", moved, true},
        {"the same points for one cluster only", retargeted, true},
        {"fewer points", shorter, true},
        {"no set", nullptr, false},
    };
    for (const auto& c : cases) {
        // Each case starts from the original set.
        engine->AddFieldPoints(5, stored);
        EXPECT_EQ(firesChange(*engine, [&] { engine->AddFieldPoints(5, c.set); }), c.fires) << c.what;
    }

    // An empty set is never stored: nothing for an unknown id; for a stored id it fires
    // but keeps the points.
    auto empty = std::make_shared<FieldPoints>();
    EXPECT_FALSE(firesChange(*engine, [&] { engine->AddFieldPoints(6, empty); }));
    engine->AddFieldPoints(5, stored);
    EXPECT_TRUE(firesChange(*engine, [&] { engine->AddFieldPoints(5, empty); }));
    EXPECT_FALSE(firesChange(*engine, [&] { engine->AddFieldPoints(5, copy); }));
    // The process-wide empty set itself is harmless too.
    EXPECT_FALSE(firesChange(*engine, [&] { engine->AddFieldPoints(6, EnginePoints::fpNone()); }));
}

TEST_F(EngineTest, ClustersAndSurfacesFireTheirChanges)
{
    auto cluster = flatCluster();
    EXPECT_FALSE(firesChange(*engine, [&] { engine->AddCluster(nullptr); }));
    EXPECT_TRUE(firesChange(*engine, [&] { engine->AddCluster(cluster); }));
    // A registered cluster's own changes reach the engine.
    EXPECT_TRUE(firesChange(*engine, [&] { cluster->setGain(-3.0); }));
    // Registering it again fires again but registers it once.
    EXPECT_TRUE(firesChange(*engine, [&] { engine->AddCluster(cluster); }));
    // The air model is a change source.
    EXPECT_TRUE(firesChange(*engine, [&] { AirGuard air(false, 20.0, 40.0); }));

    auto wall = std::make_shared<Wall>(10.0);
    EXPECT_TRUE(firesChange(*engine, [&] { engine->AddSurface(wall); }));
    EXPECT_TRUE(firesChange(*engine, [&] { engine->RemoveSurface(wall); }));

    EXPECT_TRUE(firesChange(*engine, [&] { engine->RemoveCluster(cluster); }));
    // An unregistered cluster is no longer heard.
    EXPECT_FALSE(firesChange(*engine, [&] { cluster->setGain(-6.0); }));
}

//==============================================================================
// Results

TEST_F(EngineTest, CalculatePublishesTheLevelOfEveryPointAndWaitsForTheEnd)
{
    auto cluster = flatCluster();
    engine->AddCluster(cluster);
    engine->AddCluster(cluster); // once registered, once counted
    // Points at 2 m and 4 m; the driver radiates 94 dB at 1 m in every direction.
    engine->AddFieldPoints(1, pointsAt({{2, 0, 0}, {0, 4, 0}}));
    engine->AddFieldPoints(2, pointsAt({{0, 0, -1}}));

    engine->Calculate(true);
    const auto events = recorder.snapshot();
    // Both results, then the end, were reported before Calculate returned.
    EXPECT_EQ(CalcRecorder::countIn(events, CalcRecorder::Data), 2u);
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.front().kind, CalcRecorder::Start);
    EXPECT_EQ(events.back().kind, CalcRecorder::End);
    EXPECT_FALSE(engine->AnyJobsRunning());

    const auto one = levelsOf(*engine, 1);
    ASSERT_EQ(one.size(), 2u);
    EXPECT_NEAR(one[0], 94.0 - k20Log2, 1e-6);
    EXPECT_NEAR(one[1], 94.0 - 2.0 * k20Log2, 1e-6);
    const auto two = levelsOf(*engine, 2);
    ASSERT_EQ(two.size(), 1u);
    EXPECT_NEAR(two[0], 94.0, 1e-6);
    // The result carries the set's points and their ids, in order.
    const auto data = engine->GetData(1);
    ASSERT_TRUE(data);
    DataSet::LevelList list;
    data->getDataSet()->GetSPL(list, Bandwidth::ThirdOctave, 1000.0);
    FieldPoint p;
    ASSERT_TRUE(data->getPoint(1, p));
    EXPECT_EQ(list[1].first, p.id);
    EXPECT_EQ(engine->GetData(3), nullptr);

    // A set that is removed loses its last result (the engine would otherwise keep
    // one per id ever used) and gets no new one.
    ASSERT_NE(engine->GetData(2), nullptr);
    engine->RemoveFieldPoints(2);
    EXPECT_EQ(engine->GetData(2), nullptr);
    recorder.clear();
    engine->Calculate(true);
    EXPECT_EQ(engine->GetData(2), nullptr);
    EXPECT_NE(engine->GetData(1), data);
    for (const auto& e : recorder.snapshot())
        EXPECT_FALSE(e.kind == CalcRecorder::Data && e.id == 2u);
}

TEST_F(EngineTest, ASetRemovedWhileItIsCalculatedPublishesNothing)
{
    // The set is removed from inside the first step of its calculation, after the
    // collection took its copy: the chunks still sum it, but the result must not be
    // published for an id nobody will ever remove again.
    struct RemoveOnStart : CalcListener
    {
        OrvaleAcousticsImpl* engine = nullptr;
        std::atomic<int> data{0};
        void OnCalcStart() override { engine->RemoveFieldPoints(7); }
        void OnCalcEnd(bool) override {}
        void OnData(unsigned long long) override { ++data; }
    } remover;
    remover.engine = engine.get();
    engine->AddListener(&remover);
    engine->AddCluster(flatCluster());
    engine->AddFieldPoints(7, pointsAt({{1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {4, 0, 0}}));

    engine->Calculate(true);
    engine->WaitForAll(20000);
    engine->RemoveListener(&remover);
    EXPECT_EQ(engine->GetData(7), nullptr);
    EXPECT_EQ(remover.data.load(), 0);
}

TEST_F(EngineTest, TargetMuteAndSurfacesDecideWhichClustersAreHeard)
{
    // Two identical clusters at the origin: heard together, coherent, 6 dB louder.
    auto a = flatCluster();
    auto b = flatCluster();
    engine->AddCluster(a);
    engine->AddCluster(b);
    const std::vector<math::Vec3> at{{2, 0, 0}, {-2, 0, 0}};
    engine->AddFieldPoints(1, pointsAt(at));
    engine->AddFieldPoints(2, pointsAt(at, a->getUid()));
    engine->AddFieldPoints(3, pointsAt(at, 0xDEAD)); // matches no cluster
    engine->Calculate(true);

    const double single = 94.0 - k20Log2;
    for (double level : levelsOf(*engine, 1))
        EXPECT_NEAR(level, single + k20Log2, 1e-3);
    for (double level : levelsOf(*engine, 2))
        EXPECT_NEAR(level, single, 1e-6);
    for (double level : levelsOf(*engine, 3))
        EXPECT_DOUBLE_EQ(level, 0.0);

    // A wall at x = 1 blocks the point at +2 m only; walls beyond the source point
    // (x = -3) or behind the point (x = 3) block nothing.
    auto wall = std::make_shared<Wall>(1.0);
    auto beyond = std::make_shared<Wall>(-3.0);
    auto behind = std::make_shared<Wall>(3.0);
    engine->AddSurface(wall);
    engine->AddSurface(beyond);
    engine->AddSurface(behind);
    engine->Calculate(true);
    auto levels = levelsOf(*engine, 1);
    ASSERT_EQ(levels.size(), 2u);
    EXPECT_DOUBLE_EQ(levels[0], 0.0);
    EXPECT_NEAR(levels[1], single + k20Log2, 1e-3);
    // A surface that is gone no longer blocks.
    wall.reset();
    engine->Calculate(true);
    levels = levelsOf(*engine, 1);
    EXPECT_NEAR(levels[0], single + k20Log2, 1e-3);

    // Muted clusters are not heard.
    a->setMute(true);
    engine->Calculate(true);
    for (double level : levelsOf(*engine, 2))
        EXPECT_DOUBLE_EQ(level, 0.0);
    for (double level : levelsOf(*engine, 1))
        EXPECT_NEAR(level, single, 1e-6);
    b->setMute(true);
    engine->Calculate(true);
    for (double level : levelsOf(*engine, 1))
        EXPECT_DOUBLE_EQ(level, 0.0);
}

TEST_F(EngineTest, ChunkedSummationGivesExactlyTheSumOfAllCollectedArrivals)
{
    ASSERT_TRUE(qla40());
    auto left = beamArray(2);
    auto right = beamArray(1);
    left->setLocation(math::Vec3(0, -2, 3));
    right->setLocation(math::Vec3(0, 2, 3));
    engine->AddCluster(left);
    engine->AddCluster(right);
    auto wall = std::make_shared<Wall>(6.0, 1.0); // blocks some paths, not others
    engine->AddSurface(wall);
    auto set = std::make_shared<FieldPoints>();
    for (int i = 0; i < 7; ++i)
        for (int j = 0; j < 9; ++j)
            set->addPoint(2.0 + 1.5 * i, -4.0 + j, 1.2);
    engine->AddFieldPoints(9, set);
    engine->Calculate(true);
    const auto data = engine->GetData(9);
    ASSERT_TRUE(data && data->getDataSet());
    // The workers take blocks of points as they free up, so every calculation splits the
    // points differently; the results are the same to the bit.
    std::vector<std::shared_ptr<FieldPointsData>> again;
    for (int i = 0; i < 3; ++i) {
        engine->Calculate(true);
        again.push_back(engine->GetData(9));
        ASSERT_TRUE(again.back() && again.back()->getDataSet());
    }

    // The reference: every arrival of the set collected first, then summed in one go.
    Clusters clusters;
    clusters.addCluster(left);
    clusters.addCluster(right);
    Surfaces surfaces;
    surfaces.addSurface(wall);
    DataSetImpl::ArrivalList all;
    std::atomic<bool> cancel{false};
    std::size_t maxCount = 0;
    OrvaleAcousticsImpl::collectArrivals(&clusters, all, *set, &surfaces, cancel, maxCount);
    ASSERT_EQ(all.size(), 63u);
    EXPECT_EQ(maxCount, 3u * 12u * 2u);
    std::size_t blocked = 0;
    for (const auto& entry : all)
        blocked += entry.second.size() < maxCount ? 1 : 0;
    EXPECT_GT(blocked, 0u);
    DataSetImpl reference;
    reference.sumArrivalData(all, 0, all.size(), cancel, &maxCount);

    for (Bandwidth bandwidth : {Bandwidth::ThirdOctave, Bandwidth::AllBands}) {
        for (double frequency : {63.0, 1000.0, 8000.0}) {
            DataSet::LevelList got, expected;
            data->getDataSet()->GetSPL(got, bandwidth, frequency);
            reference.GetSPL(expected, bandwidth, frequency);
            ASSERT_EQ(got.size(), expected.size());
            for (std::size_t i = 0; i < got.size(); ++i) {
                EXPECT_EQ(got[i].first, expected[i].first);
                EXPECT_EQ(got[i].second, expected[i].second) << i;
            }
            for (const auto& other : again) {
                DataSet::LevelList repeated;
                other->getDataSet()->GetSPL(repeated, bandwidth, frequency);
                ASSERT_EQ(repeated.size(), expected.size());
                for (std::size_t i = 0; i < repeated.size(); ++i)
                    EXPECT_EQ(repeated[i].second, expected[i].second) << i;
            }
        }
    }
}

TEST(OrvaleAcousticsImpl, ChunksFollowTheWorkerCount)
{
    using Ranges = OrvaleAcousticsImpl::ChunkRanges;
    struct Case
    {
        std::size_t points;
        int workers;
        Ranges expected;
    };
    const Case cases[] = {
        {1000, 3, {{0, 333}, {333, 666}, {666, 999}, {999, 1000}}},
        {5, 8, {{0, 1}, {1, 2}, {2, 3}, {3, 4}, {4, 5}}},
        {10, 4, {{0, 2}, {2, 4}, {4, 6}, {6, 8}, {8, 10}}},
        {3, 1, {{0, 3}}},
        {3, 0, {{0, 1}, {1, 2}, {2, 3}}},
        {0, 4, {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(OrvaleAcousticsImpl::chunkRanges(c.points, c.workers), c.expected) << c.points << "/" << c.workers;
}

TEST_F(EngineTest, DiagnosticPatternsBypassTheClusters)
{
    engine->AddFieldPoints(4, pointsAt({{1, 0, 0}, {2, 5, 0}, {8, -1, 0}, {3, 2, 0}}));
    struct Case
    {
        OrvaleAcousticsImpl::DiagMode mode;
        std::vector<double> expected; // level of each point, 0 for no arrival
    };
    const Case cases[] = {
        {OrvaleAcousticsImpl::DiagFlat, {kUnitLevel, kUnitLevel, kUnitLevel, kUnitLevel}},
        {OrvaleAcousticsImpl::DiagStripY, {kUnitLevel - 1, 0.0, kUnitLevel - 8, kUnitLevel - 3}},
        {OrvaleAcousticsImpl::DiagStripX, {kUnitLevel, 0.0 + kUnitLevel - 5, 0.0, kUnitLevel - 2}},
    };
    for (const auto& c : cases) {
        const auto data = engine->makeDiagData(4, c.mode);
        ASSERT_TRUE(data && data->getDataSet());
        EXPECT_EQ(data->getTarget(), FieldPoints::kAllClusters);
        DataSet::LevelList list;
        data->getDataSet()->GetSPL(list, Bandwidth::ThirdOctave, 250.0);
        ASSERT_EQ(list.size(), c.expected.size());
        for (std::size_t i = 0; i < list.size(); ++i)
            EXPECT_NEAR(list[i].second, c.expected[i], 1e-9) << c.mode << " " << i;
    }
    // Nothing was published and no listener was called; an unknown id gives an empty set.
    EXPECT_EQ(engine->GetData(4), nullptr);
    EXPECT_TRUE(recorder.snapshot().empty());
    EXPECT_EQ(engine->makeDiagData(99, OrvaleAcousticsImpl::DiagFlat)->getNumPoints(), 0u);
}

//==============================================================================
// Starting, settling and cancelling

TEST_F(EngineTest, WithoutClustersNothingStarts)
{
    engine->AddFieldPoints(1, line(3, 1, 1));
    const auto started = Clock::now();
    engine->Calculate(true);
    EXPECT_LT(Clock::now() - started, 1s);
    engine->Calculate(false);
    EXPECT_FALSE(engine->AnyJobsRunning());
    EXPECT_TRUE(recorder.snapshot().empty());
    EXPECT_EQ(engine->GetData(1), nullptr);
}

TEST_F(EngineTest, AutomaticCalculationWaitsForChangesToSettle)
{
    auto cluster = flatCluster();
    engine->AddCluster(cluster);
    auto started = [](const std::vector<CalcRecorder::Event>& e) { return CalcRecorder::countIn(e, CalcRecorder::Start) > 0; };
    // Without point sets, switching it on starts nothing (a start would come after 300 ms).
    engine->SetAutocalc(true);
    EXPECT_TRUE(engine->GetAutocalc());
    EXPECT_FALSE(recorder.waitFor(started, 1s));
    engine->SetAutocalc(false);

    engine->AddFieldPoints(1, line(4, 1, 1)); // automatic calculation off: nothing starts
    auto changed = Clock::now();
    engine->SetAutocalc(true); // a set and no result yet: starts
    ASSERT_TRUE(recorder.waitForCount(CalcRecorder::End, 1));
    auto events = recorder.snapshot();
    EXPECT_GE(events.front().at - changed, 300ms);
    EXPECT_EQ(CalcRecorder::countIn(events, CalcRecorder::Data), 1u);

    // Changes about every 100 ms keep it waiting: every start comes 300 ms or more after
    // the change just before it (a stalled machine may leave such a gap between two
    // changes), and there is a start after the last change. Each change falls between
    // the times taken before and after its call: the change just before a start is the
    // last one whose call had ended by then, and it may have come as early as its call
    // began. A change whose call was still running when the start came is not counted.
    recorder.clear();
    double gain = 0.0;
    std::vector<std::pair<Clock::time_point, Clock::time_point>> changes;
    for (int i = 0; i < 10; ++i) {
        gain = -1.0 - i % 6;
        const auto before = Clock::now();
        cluster->setGain(gain);
        changes.emplace_back(before, Clock::now());
        std::this_thread::sleep_for(100ms);
    }
    const auto deadline = Clock::now() + kBound;
    auto settled = [&] {
        const auto levels = levelsOf(*engine, 1);
        const auto e = recorder.snapshot();
        return levels.size() == 4 && std::fabs(levels[0] - (94.0 + gain)) < 1e-6 && !e.empty() &&
               e.back().kind == CalcRecorder::End && !engine->AnyJobsRunning();
    };
    while (!settled() && Clock::now() < deadline)
        std::this_thread::sleep_for(10ms);
    ASSERT_TRUE(settled()) << "no result of the last gain (" << gain << " dB, at 1 m) within the bound";
    events = recorder.snapshot();
    std::size_t starts = 0;
    bool startedAfterTheLastChange = false;
    for (const auto& e : events) {
        if (e.kind != CalcRecorder::Start)
            continue;
        ++starts;
        const auto justBefore = std::find_if(changes.rbegin(), changes.rend(),
                                             [&](const auto& change) { return change.second <= e.at; });
        ASSERT_NE(justBefore, changes.rend()) << "start " << starts << " came before any change";
        EXPECT_GE(e.at - justBefore->first, 300ms)
            << "start " << starts << " came too soon after change " << (changes.rend() - justBefore);
        startedAfterTheLastChange = startedAfterTheLastChange || justBefore == changes.rbegin();
    }
    EXPECT_TRUE(startedAfterTheLastChange);

    // Results and no change since: switching it on again starts nothing.
    engine->SetAutocalc(false);
    recorder.clear();
    engine->SetAutocalc(true);
    EXPECT_FALSE(recorder.waitFor(started, 1s));
}

TEST_F(EngineTest, WaitingCalculateDuringSettlingWaitsForThatCalculation)
{
    auto cluster = flatCluster();
    engine->AddCluster(cluster);
    engine->AddFieldPoints(1, line(3, 1, 1));
    engine->SetAutocalc(true);
    ASSERT_TRUE(recorder.waitForCount(CalcRecorder::End, 1));

    // The change starts a set-up job that waits for changes to settle; the waiting
    // request finds it and must not return before its result is out.
    const auto changed = Clock::now();
    cluster->setGain(-12.0);
    engine->Calculate(true);
    EXPECT_GE(Clock::now() - changed, 300ms);
    EXPECT_EQ(recorder.count(CalcRecorder::End), 2u);
    const auto levels = levelsOf(*engine, 1);
    ASSERT_EQ(levels.size(), 3u);
    EXPECT_NEAR(levels[0], 94.0 - 12.0, 1e-6);
}

TEST_F(EngineTest, AChangeDuringTheCollectionCancelsAndStartsOver)
{
    ASSERT_TRUE(qla40());
    auto array = beamArray(3);
    const auto gate = gateOpenedOnCancel();
    engine->AddCluster(array);
    engine->AddFieldPoints(1, line(1500, 1, 0.01));
    engine->SetAutocalc(true);
    // The calculation is held at the gate, running, when the change comes.
    ASSERT_TRUE(gate->waitUntilHeld()) << "no calculation reached the gate";
    array->setMute(true);
    gate->open();
    ASSERT_TRUE(recorder.waitForCount(CalcRecorder::End, 1)) << "no calculation ended after the change";

    const auto events = recorder.snapshot();
    std::vector<CalcRecorder::Kind> kinds;
    for (const auto& e : events)
        kinds.push_back(e.kind);
    // The old collection was cancelled and published nothing; the new one, after a
    // pause, published the muted array's silence.
    ASSERT_GE(kinds.size(), 5u);
    EXPECT_EQ(kinds[0], CalcRecorder::Start);
    EXPECT_EQ(kinds[1], CalcRecorder::Cancelled);
    EXPECT_EQ(kinds[2], CalcRecorder::Start);
    EXPECT_GE(events[2].at - events[1].at, 300ms);
    EXPECT_EQ(CalcRecorder::countIn(events, CalcRecorder::Data), 1u);
    EXPECT_EQ(kinds.back(), CalcRecorder::End);
    const auto levels = levelsOf(*engine, 1);
    ASSERT_EQ(levels.size(), 1500u);
    for (double level : levels)
        ASSERT_DOUBLE_EQ(level, 0.0);
}

TEST_F(EngineTest, RemovingTheLastClusterOrSwitchingOffCancelsAndLeavesNoJob)
{
    ASSERT_TRUE(qla40());
    auto array = beamArray(3);
    auto other = flatCluster(math::Vec3(0, 5, 0));
    engine->AddFieldPoints(1, line(1500, 1, 0.01));

    // Removing the last cluster during a calculation (held at a gate, running).
    auto gate = gateOpenedOnCancel();
    engine->AddCluster(array);
    engine->Calculate(false);
    ASSERT_TRUE(gate->waitUntilHeld()) << "no calculation reached the gate";
    engine->RemoveCluster(array);
    EXPECT_EQ(recorder.count(CalcRecorder::Cancelled), 1u);
    EXPECT_FALSE(engine->AnyJobsRunning());
    EXPECT_EQ(recorder.count(CalcRecorder::Data), 0u);
    EXPECT_EQ(engine->GetData(1), nullptr);

    // Switching automatic calculation off during a calculation.
    recorder.clear();
    gate = gateOpenedOnCancel();
    engine->AddCluster(array);
    engine->SetAutocalc(true);
    ASSERT_TRUE(gate->waitUntilHeld()) << "no calculation reached the gate";
    engine->SetAutocalc(false);
    EXPECT_EQ(recorder.count(CalcRecorder::Cancelled), 1u);
    EXPECT_FALSE(engine->AnyJobsRunning());
    EXPECT_EQ(recorder.count(CalcRecorder::Data), 0u);

    // Removing a cluster that is not registered, or of no kind, does nothing.
    engine->RemoveCluster(nullptr);
    engine->RemoveCluster(other);
    EXPECT_EQ(recorder.count(CalcRecorder::Cancelled), 1u);
}

TEST_F(EngineTest, DestructionCancelsTheCalculationAndEndsEveryJob)
{
    ASSERT_TRUE(qla40());
    auto array = beamArray(3);
    const auto gate = gateOpenedOnCancel();
    engine->AddCluster(array);
    engine->AddFieldPoints(1, line(1500, 1, 0.01));
    engine->Calculate(false);
    ASSERT_TRUE(gate->waitUntilHeld()) << "no calculation reached the gate";
    const std::weak_ptr<OrvaleAcousticsImpl> gone = engine;
    engine.reset();
    EXPECT_TRUE(gone.expired());
    const auto events = recorder.snapshot();
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back().kind, CalcRecorder::Cancelled);
    EXPECT_EQ(CalcRecorder::countIn(events, CalcRecorder::Data), 0u);
    // No job holds the array any more, and nothing reaches the listener afterwards.
    EXPECT_EQ(array.use_count(), 1);
    array->setGain(-3.0);
    EXPECT_EQ(recorder.snapshot().size(), events.size());

    // An engine whose set-up job is waiting for changes to settle ends within a pause.
    auto second = std::make_shared<OrvaleAcousticsImpl>();
    second->AddCluster(array);
    second->AddFieldPoints(1, line(3, 1, 1));
    second->SetAutocalc(true);
    const auto destroying = Clock::now();
    second.reset();
    EXPECT_LT(Clock::now() - destroying, 5s);
    EXPECT_EQ(array.use_count(), 1);
}

TEST_F(EngineTest, RequestsDuringASetUpAreNeverLost)
{
    // Many small sets keep the set-up job queueing for a while after its snapshot of
    // the changes; requests land before, during and after that.
    auto cluster = flatCluster();
    engine->AddCluster(cluster);
    const std::size_t sets = 60;
    for (std::uint64_t id = 1; id <= sets; ++id)
        engine->AddFieldPoints(id, pointsAt({{1.0, 0.0, static_cast<double>(id)}}));

    double gain = 0.0;
    for (int round = 0; round < 40; ++round) {
        gain = -static_cast<double>(round % 20);
        cluster->setGain(gain); // cancels whatever runs (automatic calculation off)
        engine->Calculate(false);
        std::this_thread::sleep_for(std::chrono::microseconds(50 * (round % 7)));
    }
    cluster->setGain(-25.0);
    engine->Calculate(false);

    // Every set ends up with a result of the last gain.
    auto allCurrent = [&] {
        for (std::uint64_t id = 1; id <= sets; ++id) {
            const auto data = engine->GetData(id);
            if (!data || !data->getDataSet())
                return false;
            DataSet::LevelList list;
            data->getDataSet()->GetSPL(list, Bandwidth::ThirdOctave, 1000.0);
            const double distance = std::sqrt(1.0 + static_cast<double>(id * id));
            if (list.size() != 1 || std::fabs(list[0].second - (94.0 - 25.0 - 20.0 * std::log10(distance))) > 1e-6)
                return false;
        }
        return true;
    };
    const auto deadline = Clock::now() + kBound;
    while (!allCurrent() && Clock::now() < deadline)
        std::this_thread::sleep_for(10ms);
    EXPECT_TRUE(allCurrent());
}

TEST_F(EngineTest, ChangesAndRequestsFromSeveralThreads)
{
    // The user interface edits clusters and surfaces while the map pipeline hands over
    // point sets and asks for calculations; then the engine goes with work in progress.
    auto a = flatCluster(math::Vec3(0, 0, 2));
    auto b = flatCluster(math::Vec3(0, 3, 2));
    engine->AddCluster(a);
    engine->SetAutocalc(true);
    std::atomic<bool> stop{false};
    std::thread ui([&] {
        auto wall = std::make_shared<Wall>(4.0);
        for (int i = 0; !stop.load(); ++i) {
            a->setGain(-static_cast<double>(i % 10));
            if (i % 3 == 0)
                engine->AddCluster(b);
            if (i % 3 == 2)
                engine->RemoveCluster(b);
            if (i % 4 == 0)
                engine->AddSurface(wall);
            if (i % 4 == 2)
                engine->RemoveSurface(wall);
            if (i % 7 == 0)
                engine->SetAutocalc(i % 14 == 0);
            std::this_thread::sleep_for(1ms);
        }
    });
    std::thread pipeline([&] {
        for (int i = 0; !stop.load(); ++i) {
            engine->AddFieldPoints(static_cast<std::uint64_t>(i % 5), line(50 + i % 7, 1, 0.1));
            if (i % 5 == 4)
                engine->RemoveFieldPoints(static_cast<std::uint64_t>(i % 3));
            engine->Calculate(false);
            (void)engine->GetData(static_cast<std::uint64_t>(i % 5));
            std::this_thread::sleep_for(1ms);
        }
    });
    std::this_thread::sleep_for(1500ms);
    stop.store(true);
    ui.join();
    pipeline.join();

    engine->SetAutocalc(false);
    engine->Calculate(true);
    EXPECT_FALSE(engine->AnyJobsRunning());
    EXPECT_NE(engine->GetData(4), nullptr);
    engine.reset();
    EXPECT_EQ(a.use_count(), 1);
    EXPECT_EQ(b.use_count(), 1);
}

TEST_F(EngineTest, AnArrayDroppedDuringACalculationWhileTheAirChangesGoesCleanly)
{
    // The user removes an array while a calculation runs and then changes the air. The
    // calculation's jobs may hold the last reference to the removed array, so the array
    // and its beams go on a worker (or here, when a change cancels those jobs) while the
    // air model is notifying the beams.
    ASSERT_TRUE(qla40());
    const AirGuard airGuard(true, 20.0, 50.0);
    Environment& air = Environment::instance();

    auto kept = beamArray(1);
    kept->setLocation(math::Vec3(0, 0, 3));
    engine->AddCluster(kept);
    auto set = std::make_shared<FieldPoints>();
    for (int i = 0; i < 10; ++i)
        for (int j = 0; j < 10; ++j)
            set->addPoint(2.0 + i, -5.0 + j, 1.2);
    engine->AddFieldPoints(1, set);

    std::vector<std::weak_ptr<LoudspeakerClusterImpl>> dropped;
    for (int round = 0; round < 6; ++round) {
        auto array = beamArray(1);
        array->setLocation(math::Vec3(0, 2.0 + round, 3));
        engine->AddCluster(array);
        const std::size_t started = recorder.count(CalcRecorder::Start);
        engine->Calculate(false);
        // Drop the array once the calculation has begun (or after a while regardless),
        // then change the air at once, again and again.
        recorder.waitFor(
            [&](const std::vector<CalcRecorder::Event>& e) {
                return CalcRecorder::countIn(e, CalcRecorder::Start) > started;
            },
            2s);
        engine->RemoveCluster(array);
        dropped.push_back(array);
        array.reset();
        for (int change = 0; change < 40; ++change)
            air.setTemperature(change % 2 == 0 ? 19.0 : 21.0);
    }

    engine->Calculate(true);
    const auto levels = levelsOf(*engine, 1);
    ASSERT_EQ(levels.size(), 100u);
    for (double level : levels)
        EXPECT_TRUE(std::isfinite(level));
    engine->WaitForAll(20000);
    for (const auto& array : dropped)
        EXPECT_TRUE(array.expired());
}
