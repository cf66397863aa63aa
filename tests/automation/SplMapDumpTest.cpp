// The SPL map dump on a real SPL map adapter, a child of the main window as the window
// creates it, with a small scene: one listener surface and one array (whose side plane
// and the median plane are cut too). The adapter cuts the point grids itself; the
// levels are those of a result set made here, which answers a known level per point for
// the bandwidth and frequency it is asked for, as the engine's results would.
#include "automation/AutomationTestSupport.h"

#include "data/Nodes/SampleCatalogueSupport.h"

#include "acoustics/cluster/LoudspeakerCluster.h"
#include "acoustics/core/Bandwidth.h"
#include "acoustics/engine/DataSet.h"
#include "acoustics/engine/FieldPointsData.h"
#include "acoustics/engine/IOrvaleAcoustics.h"
#include "acoustics/engine/OrvaleAcousticsImpl.h"
#include "src/data/App/OrvaleApp.h"
#include "src/data/Field/AudioEngineHandler.h"
#include "src/data/Field/FieldChunk.h"
#include "src/data/Nodes/BeamSpeakerClusterNode.h"
#include "src/data/Nodes/LoudspeakerNode.h"
#include "src/data/Nodes/LoudspeakerNodeFactory.h"
#include "src/data/Nodes/QuadNode.h"
#include "src/data/Project/ProjectSettings.h"
#include "src/views/Adapters/SplAdapter.h"

#include <QCoreApplication>
#include <QTest>
#include <QJsonArray>

#include <gtest/gtest.h>

#include <cmath>
#include <mutex>

namespace orvale::automation_test {
namespace {

constexpr int kBoundMs = 60000;

// Runs the UI thread's events until the condition holds; false after the bound.
template <typename Condition>
bool Pump(Condition condition)
{
    return QTest::qWaitFor(condition, kBoundMs);
}

// Level of point i: 60 dB + i/2, 10 dB more for octave bands, plus the frequency in kHz.
double Level(std::size_t i, acoustics::Bandwidth bandwidth, double frequency)
{
    return 60.0 + 0.5 * double(i) + (bandwidth == acoustics::Bandwidth::Octave ? 10.0 : 0.0) + frequency / 1000.0;
}

// Results for count points.
class ProbeDataSet : public acoustics::DataSet
{
public:
    explicit ProbeDataSet(std::size_t count) : m_count(count) {}

    void GetSPL(LevelList& levels, acoustics::Bandwidth bandwidth, double frequency) override
    {
        levels.clear();
        for (std::size_t i = 0; i < m_count; ++i)
            levels.emplace_back(1000 + i, Level(i, bandwidth, frequency));
    }
    void GetMinMax(double& minimum, double& maximum) const override
    {
        minimum = 0.0;
        maximum = 0.0;
    }

private:
    std::size_t m_count;
};

// Takes results for the chunk's points over, as the adapter's message tick does:
// levels for count of them (all when negative), or no data set at all.
void GiveResults(field::FieldChunk& chunk, int count, bool withDataSet = true)
{
    auto results = std::make_shared<acoustics::FieldPointsData>(chunk.points);
    if (withDataSet)
        results->setDataSet(std::make_shared<ProbeDataSet>(count < 0 ? chunk.points.getNumPoints() : count));
    std::lock_guard<std::recursive_timed_mutex> guard(chunk.lock);
    chunk.results = results;
}

class SplMapDumpTest : public AutomationFixture
{
protected:
    void SetUp() override
    {
        AutomationFixture::SetUp();
        adapter = new SplAdapter(nullptr, window.get());
        // The array's side plane: 1 m to 5 m in front of it, floor to 1 m above it.
        adapter->setMedialPlaneFunction([](std::shared_ptr<LoudspeakerClusterNode> cluster) {
            const math::Vec3 at = cluster ? cluster->transform().TransformPoint(math::Vec3()) : math::Vec3(0, 0, 3);
            return SplAdapter::QuadPoints{math::Vec3(at.x + 1, at.y, 0), math::Vec3(at.x + 5, at.y, 0),
                                          math::Vec3(at.x + 5, at.y, at.z + 1), math::Vec3(at.x + 1, at.y, at.z + 1)};
        });
    }

    // A 4 m x 2 m floor in front of the origin, listeners 1.2 m above it, and a
    // two-module array 3 m up at the origin; waits until every grid is cut.
    void BuildScene()
    {
        REQUIRE_SAMPLE_CATALOGUE();
        floor = std::make_shared<QuadNode>("Floor", math::Vec3(2, 1, 0), math::Vec3(6, 1, 0), math::Vec3(6, -1, 0),
                                           math::Vec3(2, -1, 0), QColor(128, 128, 128, 255), 1.2, 0.0);
        array = BeamSpeakerClusterNode::Create(acoustics::LoudspeakerCluster::create());
        array->setName("Main");
        array->AddChild(LoudspeakerNodeFactory::instance().getLoudspeaker("QLA40"));
        array->AddChild(LoudspeakerNodeFactory::instance().getLoudspeaker("QLA40"));
        array->setTransform(math::Mat4::Translation(math::Vec3(0, 0, 3)));
        for (const std::shared_ptr<Node>& node : {std::shared_ptr<Node>(floor), std::shared_ptr<Node>(array)}) {
            root()->AddChild(node);
            adapter->VenueChanged(VenueNodeAdded, node);
        }
        ASSERT_EQ(adapter->pairings().size(), 3u);
        ASSERT_TRUE(Pump([this] {
            for (const auto& pairing : adapter->pairings())
                if (!pairing.chunk || pairing.chunk->points.isEmpty())
                    return false;
            return true;
        })) << "the point grids were not cut in time";
    }

    std::shared_ptr<field::FieldChunk> ChunkOf(const std::shared_ptr<Node>& node) const
    {
        for (const auto& pairing : adapter->pairings())
            if (pairing.node == node)
                return pairing.chunk;
        return nullptr;
    }

    ProjectSettings* settings() const { return document()->projectSettings(); }

    SplAdapter* adapter = nullptr;
    std::shared_ptr<QuadNode> floor;
    std::shared_ptr<BeamSpeakerClusterNode> array;
};

TEST_F(SplMapDumpTest, EmptyProjectAndMissingAdapter)
{
    EXPECT_EQ(Text("getSplMap"), QStringLiteral("{\"pairings\":[]}"));
    delete adapter;
    EXPECT_EQ(Text("getSplMap"), QStringLiteral("{\"error\":\"could not get pointer to SplAdapter\"}"));
}

TEST_F(SplMapDumpTest, AMainWindowThatIsNotTheApplicationsGivesTheEmptyText)
{
    // The automation object belongs to the application's main window; when the first
    // main window is another one, there is no map to give.
    processor->setParent(nullptr);
    EXPECT_EQ(Text("getSplMap"), QString());
    processor->setParent(window.get());
    EXPECT_EQ(Text("getSplMap"), QStringLiteral("{\"pairings\":[]}"));
}

TEST_F(SplMapDumpTest, BeforeAnyCalculationPairingsCarryNoPoints)
{
    BuildScene();
    if (HasFatalFailure())
        return;
    // The surface, then the median plane (added with the first array), then the array.
    EXPECT_EQ(Text("getSplMap"),
              QStringLiteral("{\"pairings\":["
                             "{\"destination\":\"plan\",\"freq\":1000,\"name\":\"Floor\",\"type\":\"Surface\"},"
                             "{\"destination\":\"side\",\"freq\":1000,\"name\":\"MedialPlane\",\"type\":\"Speaker\"},"
                             "{\"destination\":\"side\",\"freq\":1000,\"name\":\"Main\",\"type\":\"Speaker\"}]}"));
}

TEST_F(SplMapDumpTest, ComputedPointsCarryTheirPositionAndTheLevelForTheChosenBand)
{
    BuildScene();
    if (HasFatalFailure())
        return;
    const auto floorChunk = ChunkOf(floor);
    ASSERT_TRUE(floorChunk);
    GiveResults(*floorChunk, -1);
    const std::vector<acoustics::FieldPoint> cut = floorChunk->points.getPoints();

    // Reads the bandwidth and frequency anew on every call.
    struct Row
    {
        SplTypes::Mode mode;
        double frequency;
    };
    for (const Row& row : {Row{SplTypes::VocalBands, 1000.0}, Row{SplTypes::Octave, 2000.0},
                           Row{SplTypes::ThirdOctave, 125.0}}) {
        SCOPED_TRACE(row.frequency);
        settings()->setSplOctaveMode(row.mode);
        settings()->setSplFrequencyCenter(row.frequency);
        const QJsonArray pairings = Parse(Text("getSplMap"))["pairings"].toArray();
        ASSERT_EQ(pairings.size(), 3);
        const QJsonObject surface = pairings[0].toObject();
        EXPECT_EQ(surface.keys(), (QStringList{"destination", "freq", "name", "points", "type"}));
        EXPECT_EQ(surface["freq"].toDouble(), row.frequency);
        // The planes have no results yet.
        EXPECT_FALSE(pairings[1].toObject().contains("points"));
        EXPECT_FALSE(pairings[2].toObject().contains("points"));

        // Floor 4 m x 2 m at the default 1 m grid: 5 x 3 points, at listener height.
        const QJsonArray points = surface["points"].toArray();
        ASSERT_EQ(points.size(), 15);
        ASSERT_EQ(cut.size(), 15u);
        for (int i = 0; i < points.size(); ++i) {
            const QJsonObject p = points[i].toObject();
            EXPECT_EQ(p.keys(), (QStringList{"spl", "x", "y", "z"}));
            EXPECT_EQ(p["x"].toDouble(), cut[i].x);
            EXPECT_EQ(p["y"].toDouble(), cut[i].y);
            EXPECT_EQ(p["z"].toDouble(), cut[i].z);
            EXPECT_NEAR(p["z"].toDouble(), 1.2, 1e-12);
            EXPECT_GE(p["x"].toDouble(), 2.0 - 1e-12);
            EXPECT_LE(p["x"].toDouble(), 6.0 + 1e-12);
            EXPECT_LE(std::abs(p["y"].toDouble()), 1.0 + 1e-12);
            EXPECT_DOUBLE_EQ(p["spl"].toDouble(),
                             Level(std::size_t(i), static_cast<acoustics::Bandwidth>(int(row.mode)), row.frequency));
        }
    }
    // Every grid corner is among the points.
    int corners = 0;
    for (const auto& p : cut)
        if ((std::abs(p.x - 2) < 1e-9 || std::abs(p.x - 6) < 1e-9) && std::abs(std::abs(p.y) - 1) < 1e-9)
            ++corners;
    EXPECT_EQ(corners, 4);
}

TEST_F(SplMapDumpTest, PartialOrEmptyResultsAndOddPairings)
{
    BuildScene();
    if (HasFatalFailure())
        return;
    // The floor's results have levels for 5 of its 15 points; the median plane's results
    // have no data set; the array's plane has levels for all its points.
    GiveResults(*ChunkOf(floor), 5);
    GiveResults(*adapter->sideSplChunk(), -1, false);
    const auto arrayChunk = ChunkOf(array);
    GiveResults(*arrayChunk, -1);

    // Pairings the adapter does not make itself: an unknown type and an unknown
    // destination are left out; a free chunk has no name unless it goes to the side view.
    adapter->UpdatePairing(static_cast<SplAdapter::SplType>(7), nullptr,
                           std::make_shared<field::FieldChunk>(field::FieldChunk::Plan), nullptr);
    adapter->UpdatePairing(SplAdapter::ChunkSpl, nullptr, std::make_shared<field::FieldChunk>(9), nullptr);
    adapter->UpdatePairing(SplAdapter::ChunkSpl, nullptr, nullptr, nullptr);
    adapter->UpdatePairing(SplAdapter::ChunkSpl, nullptr,
                           std::make_shared<field::FieldChunk>(field::FieldChunk::All), nullptr);
    adapter->UpdatePairing(SplAdapter::NoSplType, nullptr, nullptr, nullptr);
    adapter->UpdatePairing(SplAdapter::ChunkSpl, nullptr,
                           std::make_shared<field::FieldChunk>(field::FieldChunk::None), nullptr);
    adapter->UpdatePairing(SplAdapter::ChunkSpl, nullptr,
                           std::make_shared<field::FieldChunk>(field::FieldChunk::Side), nullptr);

    const QJsonArray pairings = Parse(Text("getSplMap"))["pairings"].toArray();
    ASSERT_EQ(pairings.size(), 7);
    EXPECT_EQ(pairings[0]["points"].toArray().size(), 5);
    EXPECT_EQ(pairings[0]["points"].toArray()[4].toObject()["spl"].toDouble(), Level(4, acoustics::Bandwidth::VocalBands, 1000));
    EXPECT_FALSE(pairings[1].toObject().contains("points"));
    EXPECT_EQ(pairings[1]["name"].toString(), QStringLiteral("MedialPlane"));
    EXPECT_EQ(std::size_t(pairings[2]["points"].toArray().size()), arrayChunk->points.getNumPoints());
    EXPECT_EQ(pairings[2]["name"].toString(), QStringLiteral("Main"));
    EXPECT_EQ(pairings[3].toObject(), (QJsonObject{{"type", "Chunk"}}));
    EXPECT_EQ(pairings[4].toObject(), (QJsonObject{{"destination", "all"}, {"freq", 1000}, {"type", "Chunk"}}));
    EXPECT_EQ(pairings[5].toObject(), (QJsonObject{{"destination", "none"}, {"freq", 1000}, {"type", "Chunk"}}));
    EXPECT_EQ(pairings[6].toObject(),
              (QJsonObject{{"destination", "side"}, {"freq", 1000}, {"name", "MedialPlane"}, {"type", "Chunk"}}));
}

// The same scene computed by the program's engine: the dump shows the levels the engine
// predicts at the dumped positions, for the bandwidth and frequency of the project.
class SplMapEngineDumpTest : public SplMapDumpTest
{
protected:
    void SetUp() override
    {
        SplMapDumpTest::SetUp();
        engine = OrvaleApp::CurrentEngine();
        ASSERT_TRUE(engine);
        handler = std::make_unique<field::AudioEngineHandler>(engine);
        handler->Start(adapter->engineMessenger());
        engine->StartEngine();
        adapter->SetAutoCalculate(true);
    }

    void TearDown() override
    {
        // The handler lets go of the adapter's messenger before the window takes the
        // adapter down; running calculations end before the next test.
        if (adapter)
            adapter->SetAutoCalculate(false);
        if (handler)
            handler->DetachMessenger();
        handler.reset();
        if (engine) {
            engine->StartEngine();
            if (const auto impl = std::dynamic_pointer_cast<acoustics::OrvaleAcousticsImpl>(engine))
                impl->WaitForAll(kBoundMs);
        }
        SplMapDumpTest::TearDown();
    }

    // The engine's own level at the position for the project's bandwidth and frequency.
    double Predict(double x, double y, double z)
    {
        constexpr std::uint64_t kProbeId = 0x5157;
        acoustics::FieldPoints probe;
        probe.addPoint(x, y, z);
        engine->AddFieldPoints(kProbeId, std::make_shared<acoustics::FieldPoints>(probe));
        engine->Calculate(true);
        const auto data = engine->GetData(kProbeId);
        engine->RemoveFieldPoints(kProbeId);
        if (!data || !data->getDataSet())
            return std::nan("");
        acoustics::DataSet::LevelList levels;
        data->getDataSet()->GetSPL(levels, static_cast<acoustics::Bandwidth>(int(settings()->splOctaveMode())),
                                   settings()->splFrequencyCenter());
        return levels.size() == 1 ? levels[0].second : std::nan("");
    }

    std::shared_ptr<acoustics::IOrvaleAcoustics> engine;
    std::unique_ptr<field::AudioEngineHandler> handler;
};

TEST_F(SplMapEngineDumpTest, TheDumpShowsTheLevelsTheEngineComputed)
{
    settings()->setSplOctaveMode(SplTypes::Octave);
    settings()->setSplFrequencyCenter(1000.0);
    BuildScene();
    if (HasFatalFailure())
        return;
    QJsonArray points;
    ASSERT_TRUE(Pump([&] {
        points = Parse(Text("getSplMap"))["pairings"].toArray()[0].toObject()["points"].toArray();
        return points.size() == 15;
    })) << "no levels for the floor in time";

    for (const int i : {0, 7, 14}) {
        const QJsonObject p = points[i].toObject();
        const double level = p["spl"].toDouble();
        SCOPED_TRACE(i);
        ASSERT_TRUE(std::isfinite(level));
        EXPECT_GT(level, 40.0);
        EXPECT_LT(level, 140.0);
        EXPECT_NEAR(level, Predict(p["x"].toDouble(), p["y"].toDouble(), p["z"].toDouble()), 1e-6);
    }
}

} // namespace
} // namespace orvale::automation_test
