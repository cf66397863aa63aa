#include "acoustics/cluster/LoudspeakerCluster.h"
#include "acoustics/engine/DataSet.h"
#include "acoustics/engine/FieldPoints.h"
#include "acoustics/engine/FieldPointsData.h"
#include "acoustics/loudspeakers/Loudspeaker.h"
#include "acoustics/loudspeakers/LoudspeakerFactory.h"
#include "data/Nodes/SampleCatalogueSupport.h"
#include "src/data/App/OrvaleApp.h"
#include "src/data/Nodes/QuadNode.h"
#include "src/data/Nodes/Venue.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace orvale;

namespace {

constexpr std::uint64_t kPointSetId = 0x5eed;

// The level at the one point of the set, after a full calculation; NaN without a result.
double LevelAtThePoint(acoustics::IOrvaleAcoustics& engine)
{
    engine.Calculate(true);
    const auto data = engine.GetData(kPointSetId);
    const auto set = data ? data->getDataSet() : nullptr;
    if (!set)
        return std::nan("");
    acoustics::DataSet::LevelList levels;
    set->GetSPL(levels, acoustics::Bandwidth::Octave, 1000.0);
    return levels.size() == 1 ? levels.front().second : std::nan("");
}

} // namespace

// A loudspeaker at the origin, a listener 10 m away along x, and a wall registered
// through the venue tree: the engine's occlusion test reads the wall as it is now.
TEST(QuadNodeOcclusionTest, AWallInTheTreeBlocksThePathUntilItMovesAway)
{
    REQUIRE_SAMPLE_CATALOGUE();
    OrvaleApp* app = OrvaleApp::Get();
    ASSERT_NE(app, nullptr);
    ASSERT_TRUE(app->RecreateEngine());
    const auto engine = app->engine;

    const auto cluster = acoustics::LoudspeakerCluster::create();
    const auto speaker = acoustics::LoudspeakerFactory::instance().getLoudspeaker("QLA40");
    ASSERT_TRUE(speaker);
    ASSERT_TRUE(cluster->addComponent(speaker));
    engine->AddCluster(cluster);
    auto points = std::make_shared<acoustics::FieldPoints>();
    points->addPoint(10.0, 0.0, 0.0);
    engine->AddFieldPoints(kPointSetId, points);

    const double open = LevelAtThePoint(*engine);
    ASSERT_TRUE(std::isfinite(open));

    // A 20 m square wall across the path at x = 5.
    const auto wall = std::make_shared<QuadNode>("Wall", math::Vec3(0, -10, -10), math::Vec3(0, 10, -10),
                                                 math::Vec3(0, 10, 10), math::Vec3(0, -10, 10), QColor(), 1.0, 0.0);
    wall->setTransform(math::Mat4::Translation(5, 0, 0));
    Venue venue;
    venue.root()->AddChild(wall);
    const double blocked = LevelAtThePoint(*engine);
    EXPECT_FALSE(blocked > open - 20.0) << "open " << open << " dB, blocked " << blocked << " dB";

    // Moved aside (edited only, the engine is not told): the path is open again.
    wall->setPosition({0, 30, 0});
    EXPECT_NEAR(LevelAtThePoint(*engine), open, 1e-9);

    // Back in the path but out of the tree: the engine no longer knows the wall.
    wall->setPosition({0, -30, 0});
    EXPECT_FALSE(LevelAtThePoint(*engine) > open - 20.0);
    venue.root()->RemoveChildAt(0);
    EXPECT_NEAR(LevelAtThePoint(*engine), open, 1e-9);

    engine->RemoveCluster(cluster);
}
