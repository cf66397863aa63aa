#include "data/Nodes/SampleCatalogueSupport.h"
#include "support/ProjectFixture.h"

#include "acoustics/beams/BeamSteerFactory.h"
#include "acoustics/cluster/LoudspeakerCluster.h"
#include "acoustics/engine/EngineFactory.h"
#include "acoustics/engine/FieldPoints.h"
#include "acoustics/engine/FieldPointsData.h"
#include "acoustics/engine/IOrvaleAcoustics.h"
#include "acoustics/loudspeakers/LoudspeakerFactory.h"
#include "src/data/App/OrvaleApp.h"
#include "src/data/Nodes/BeamSpeakerClusterNode.h"
#include "src/data/Nodes/LoudspeakerNode.h"
#include "src/data/Nodes/LoudspeakerNodeFactory.h"
#include "src/data/Nodes/QuadNode.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>

using namespace orvale;

namespace {

constexpr std::uint64_t kPointSetId = 4711;

// The level of every point of the set, by point id, for octave 1 kHz; empty when the
// engine published nothing.
std::map<std::uint64_t, double> Predict(acoustics::IOrvaleAcoustics& engine, const acoustics::FieldPoints& points)
{
    engine.AddFieldPoints(kPointSetId, std::make_shared<acoustics::FieldPoints>(points));
    engine.Calculate(true);
    std::map<std::uint64_t, double> levels;
    const auto data = engine.GetData(kPointSetId);
    if (!data || !data->getDataSet())
        return levels;
    acoustics::DataSet::LevelList list;
    data->getDataSet()->GetSPL(list, acoustics::Bandwidth::Octave, 1000.0);
    for (const auto& [id, level] : list)
        levels[id] = level;
    return levels;
}

// Equal levels within the tolerance; a point that no sound reaches must stay silent.
void ExpectLevelsAlike(const std::map<std::uint64_t, double>& actual, const std::map<std::uint64_t, double>& expected,
                       double tolerance)
{
    ASSERT_EQ(actual.size(), expected.size());
    for (const auto& [id, level] : expected)
    {
        ASSERT_EQ(actual.count(id), 1u) << "point " << id;
        if (std::isfinite(level))
            EXPECT_NEAR(actual.at(id), level, tolerance) << "point " << id;
        else
            EXPECT_EQ(actual.at(id), level) << "point " << id;
    }
}

std::shared_ptr<QuadNode> Wall()
{
    // 2 m wide, 4 m high, standing across the x axis at x = 8, for y in 1 .. 3.
    auto wall = std::make_shared<QuadNode>("Wall", math::Vec3(0, 1, 0), math::Vec3(0, 3, 0), math::Vec3(0, 3, 4),
                                           math::Vec3(0, 1, 4), QColor(200, 200, 200, 255), 1.2, 0.0);
    wall->setTransform(math::Mat4::Translation(math::Vec3(8, 0, 0)));
    return wall;
}

} // namespace

using ProjectPredictionTest = project_test::ProjectFixture;

TEST_F(ProjectPredictionTest, AVenueBuiltInCodePredictsWhatTheEngineComputesDirectly)
{
    REQUIRE_SAMPLE_CATALOGUE();
    OrvaleApp* app = OrvaleApp::Get();
    ASSERT_NE(app, nullptr);
    ASSERT_TRUE(app->engine);

    // The venue: a wall and a two-module array 3 m up, one beam aimed down the room.
    auto wall = Wall();
    auto array = BeamSpeakerClusterNode::Create(acoustics::LoudspeakerCluster::create());
    array->setName("Main");
    array->AddChild(LoudspeakerNodeFactory::instance().getLoudspeaker("QLA40"));
    array->AddChild(LoudspeakerNodeFactory::instance().getLoudspeaker("QLA40"));
    array->setTransform(math::Mat4::Translation(math::Vec3(0, 0, 3)));
    array->setClusterGain(-3.0);
    array->setGain(0, -2.0);
    array->setTopRearValues(0, 0.125, 20.0);
    root()->AddChild(wall);
    root()->AddChild(array);

    // The same array made directly from the engine's parts, in a second engine.
    auto cluster = acoustics::LoudspeakerCluster::create();
    ASSERT_TRUE(cluster->addComponent(acoustics::LoudspeakerFactory::instance().getLoudspeaker("QLA40")));
    auto beam = acoustics::BeamSteerFactory::instance().createBeam(acoustics::BeamSteer::SymmetricalSpreadSteer);
    ASSERT_TRUE(cluster->addBeam(beam));
    ASSERT_TRUE(cluster->addComponent(acoustics::LoudspeakerFactory::instance().getLoudspeaker("QLA40")));
    cluster->setLocation(math::Vec3(0, 0, 3));
    cluster->setOrientation(acoustics::Orientation(0, 0, 0));
    cluster->setGain(-3.0);
    beam->setBeamGain(-2.0);
    double angle = 0.125;
    double distance = 20.0;
    beam->getBeamConstraints()->setTopValues(angle, distance);

    const auto directId = static_cast<acoustics::EngineFactory::EngineId>(1);
    std::shared_ptr<acoustics::IOrvaleAcoustics> direct = acoustics::EngineFactory::GetEngine(directId);
    direct->AddCluster(cluster);
    direct->AddSurface(std::weak_ptr<acoustics::ISurface>(std::shared_ptr<acoustics::ISurface>(wall, wall.get())));

    // A point in the open and one behind the wall, at ear height.
    acoustics::FieldPoints points;
    points.addPoint(12.0, -2.0, 1.2);
    points.addPoint(12.0, 2.0, 1.2);

    const auto expected = Predict(*direct, points);
    const auto predicted = Predict(*app->engine, points);
    ASSERT_EQ(expected.size(), 2u);
    ASSERT_TRUE(std::isfinite(expected.begin()->second));
    // The wall shadows the second point.
    EXPECT_LT(expected.rbegin()->second, expected.begin()->second);
    ExpectLevelsAlike(predicted, expected, 1e-9);

    // Saved and loaded, the venue predicts the same within the file's six digits.
    const QString file = path("venue.at");
    ASSERT_TRUE(document()->Save(file));
    ASSERT_TRUE(document()->Load(file));
    ExpectLevelsAlike(Predict(*app->engine, points), expected, 1e-3);

    app->engine->RemoveFieldPoints(kPointSetId);
    direct.reset();
    acoustics::EngineFactory::DestroyEngine(directId);
}
