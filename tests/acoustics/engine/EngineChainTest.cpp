// The whole chain, from a loudspeaker cluster to the published levels, through the
// engine facade, on fixtures whose answers follow from a hand calculation, the
// ISO 9613-1 table or array theory.

#include "acoustics/beams/BeamConstraints.h"
#include "acoustics/beams/BeamSteerFactory.h"
#include "acoustics/core/CepstralBasisTables.h"
#include "acoustics/core/Environment.h"
#include "acoustics/core/ISurface.h"
#include "acoustics/engine/DataSet.h"
#include "acoustics/engine/EngineFactory.h"
#include "acoustics/engine/FieldPoints.h"
#include "acoustics/engine/FieldPointsData.h"
#include "acoustics/engine/IOrvaleAcoustics.h"
#include "tests/acoustics/cluster/ClusterTestSupport.h"
#include "tests/acoustics/fixtures/WallSurface.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <memory>
#include <vector>

using namespace clustertest;

namespace {

constexpr std::size_t kBands = 28;
const double k20Log2 = 20.0 * std::log10(2.0); // 6.0206 dB

using BandLevels = std::array<double, kBands>;

using Panel = orvale::orvgen::WallSurface;

/// A square panel of side 2 m in the plane x = const, centred on the x axis.
std::shared_ptr<Panel> panelAtX(double x)
{
    return std::make_shared<Panel>(math::Vec3(x, -1.0, -1.0), math::Vec3(0.0, 2.0, 0.0), math::Vec3(0.0, 0.0, 2.0));
}

/// A model whose drivers form a vertical line: count drivers, spacing apart, centred on
/// the module's acoustic centre, each with the flat directivity of the cluster fixtures.
std::shared_ptr<LoudspeakerImpl> loadLine(int count, float spacing)
{
    ModelSpec spec;
    spec.name = "LINE";
    spec.driverX.assign(static_cast<std::size_t>(count), 0.0f);
    gen::OrvModel model = spec.build();
    for (int i = 0; i < count; ++i)
        model.spm.transducers[static_cast<std::size_t>(i)].z = 0.25f + (static_cast<float>(i) - (count - 1) / 2.0f) * spacing;
    const gen::TempFolder folder;
    if (!model.write(folder.file("Line.orv")))
        return {};
    return LoudspeakerFile::load(folder.path("Line.orv"));
}

class EngineChainTest : public ::testing::Test
{
protected:
    static constexpr unsigned long long kSetId = 7;

    void SetUp() override
    {
        Environment::instance().set(false, 22.0, 50.0);
        engine = EngineFactory::GetEngine(engineId);
        ASSERT_TRUE(engine);
    }

    void TearDown() override
    {
        for (const auto& cluster : clusters)
            engine->RemoveCluster(cluster);
        engine.reset();
        EngineFactory::DestroyEngine(engineId);
        Environment::instance().set(false, 22.0, 50.0);
    }

    std::shared_ptr<LoudspeakerClusterImpl> addCluster(const std::shared_ptr<LoudspeakerImpl>& prototype,
                                                        math::Vec3 location)
    {
        auto cluster = clusterOf(prototype, 1);
        cluster->setLocation(location);
        engine->AddCluster(cluster);
        clusters.push_back(cluster);
        return cluster;
    }

    /// Calculates the points through the facade (waiting for the result) and returns the
    /// level of every point in every 1/3-octave band, dB re 20 uPa (0 dB: no sound).
    std::vector<BandLevels> calculate(const std::vector<math::Vec3>& positions)
    {
        auto points = std::make_shared<FieldPoints>();
        for (const auto& p : positions)
            points->addPoint(p.x, p.y, p.z);
        engine->AddFieldPoints(kSetId, points);
        engine->Calculate(true);

        std::vector<BandLevels> levels(positions.size());
        const auto result = engine->GetData(kSetId);
        const auto dataSet = result ? result->getDataSet() : nullptr;
        EXPECT_TRUE(dataSet);
        if (!dataSet)
            return levels;
        const auto& centres = CepstralBasisTables::freqs(Bandwidth::ThirdOctave);
        for (std::size_t band = 0; band < kBands; ++band) {
            DataSet::LevelList list;
            dataSet->GetSPL(list, Bandwidth::ThirdOctave, centres[band]);
            EXPECT_EQ(list.size(), positions.size());
            for (std::size_t i = 0; i < list.size() && i < levels.size(); ++i)
                levels[i][band] = list[i].second;
        }
        return levels;
    }

    const EngineFactory::EngineId engineId = EngineFactory::DefaultEngine;
    std::shared_ptr<IOrvaleAcoustics> engine;
    std::vector<std::shared_ptr<LoudspeakerClusterImpl>> clusters;
};

void expectEveryBand(const BandLevels& levels, double expected, double tolerance, const char* what)
{
    for (std::size_t band = 0; band < kBands; ++band)
        EXPECT_NEAR(levels[band], expected, tolerance) << what << ", band " << band;
}

} // namespace

TEST_F(EngineChainTest, OnAxisLevelFallsBySixDecibelsPerDoublingOfDistance)
{
    // 94 dB at 1 m on axis, flat in every band: 20 log10(r) below that at r metres.
    const auto prototype = loadPrototype(ModelSpec{});
    ASSERT_TRUE(prototype);
    addCluster(prototype, math::Vec3(1.0, 2.0, 3.0));
    const auto levels = calculate({math::Vec3(2.0, 2.0, 3.0), math::Vec3(3.0, 2.0, 3.0), math::Vec3(5.0, 2.0, 3.0),
                                   math::Vec3(9.0, 2.0, 3.0)});
    ASSERT_EQ(levels.size(), 4u);
    expectEveryBand(levels[0], 94.0, 1e-6, "1 m");
    expectEveryBand(levels[1], 94.0 - k20Log2, 1e-6, "2 m");
    for (std::size_t band = 0; band < kBands; ++band) {
        EXPECT_NEAR(levels[1][band] - levels[2][band], 6.0206, 1e-4) << "2 m to 4 m, band " << band;
        EXPECT_NEAR(levels[2][band] - levels[3][band], 6.0206, 1e-4) << "4 m to 8 m, band " << band;
    }
}

TEST_F(EngineChainTest, TwoCoherentDriversAtOnePlaceAddSixDecibels)
{
    ModelSpec pair;
    pair.driverX = {0.0f, 0.0f};
    const auto prototype = loadPrototype(pair);
    ASSERT_TRUE(prototype);
    addCluster(prototype, math::Vec3(0.0, 0.0, 0.0));
    const auto levels = calculate({math::Vec3(2.0, 0.0, 0.0)});
    expectEveryBand(levels.at(0), 94.0 - k20Log2 + k20Log2, 1e-6, "two drivers at 2 m");
}

TEST_F(EngineChainTest, AirAbsorptionAddsTheIsoAttenuationTimesTheDistance)
{
    const auto prototype = loadPrototype(ModelSpec{});
    ASSERT_TRUE(prototype);
    addCluster(prototype, math::Vec3(0.0, 0.0, 0.0));
    const std::vector<math::Vec3> points{math::Vec3(50.0, 0.0, 0.0), math::Vec3(100.0, 0.0, 0.0)};
    const auto dry = calculate(points);
    expectEveryBand(dry.at(1), 94.0 - 40.0, 1e-6, "dry air at 100 m");

    Environment::instance().set(true, 20.0, 50.0);
    const auto wet = calculate(points);
    // ISO 9613-1, 20 deg C, 50 % relative humidity: 4.66 dB/km at 1 kHz, 29.7 dB/km at 4 kHz
    // (the standard's exact mid-band frequencies: 1 % of slack at 4 kHz).
    struct Case { std::size_t band; double dbPerKm; double slack; };
    for (const Case c : {Case{15, 4.66, 0.003}, Case{21, 29.7, 0.015}}) {
        for (std::size_t p = 0; p < points.size(); ++p) {
            const double km = points[p].x / 1000.0;
            EXPECT_NEAR(dry[p][c.band] - wet[p][c.band], c.dbPerKm * km, c.slack * c.dbPerKm * km + 1e-3)
                << "band " << c.band << " at " << points[p].x << " m";
        }
    }
    // The loss grows with frequency and is proportional to the distance.
    for (std::size_t band = 1; band < kBands; ++band) {
        EXPECT_GT(dry[1][band] - wet[1][band], dry[1][band - 1] - wet[1][band - 1]) << band;
        EXPECT_NEAR(dry[1][band] - wet[1][band], 2.0 * (dry[0][band] - wet[0][band]), 1e-9) << band;
    }
}

TEST_F(EngineChainTest, SurfaceBetweenArrayAndPointRemovesThatArraysArrivalsThere)
{
    // A at the origin and B 4 m to the side, both 4 m from the point P = (4, 0, 0); a panel
    // at x = 2 crosses A's path to P only.
    const auto prototype = loadPrototype(ModelSpec{});
    ASSERT_TRUE(prototype);
    addCluster(prototype, math::Vec3(0.0, 0.0, 0.0));
    addCluster(prototype, math::Vec3(4.0, -4.0, 0.0));
    const math::Vec3 p(4.0, 0.0, 0.0);
    const math::Vec3 beside(4.0, 3.0, 0.0); // A's path passes the panel's edge (y = 1.5 at x = 2)
    const double oneAt4m = 94.0 - 20.0 * std::log10(4.0);

    const auto open = calculate({p});
    expectEveryBand(open.at(0), oneAt4m + k20Log2, 1e-6, "both arrays, equal paths");

    const auto between = panelAtX(2.0);
    engine->AddSurface(between);
    const auto blocked = calculate({p, beside});
    expectEveryBand(blocked.at(0), oneAt4m, 1e-6, "panel between A and P");
    EXPECT_GT(blocked.at(1)[10], 94.0 - 20.0 * std::log10(5.0)) << "A still reaches the point beside the panel";
    engine->RemoveSurface(between);

    // A panel behind the point or behind the array removes nothing.
    const auto behindPoint = panelAtX(6.0);
    const auto behindArray = panelAtX(-1.0);
    engine->AddSurface(behindPoint);
    engine->AddSurface(behindArray);
    expectEveryBand(calculate({p}).at(0), oneAt4m + k20Log2, 1e-6, "panels behind");
}

TEST_F(EngineChainTest, MutedClusterContributesNothing)
{
    const auto prototype = loadPrototype(ModelSpec{});
    ASSERT_TRUE(prototype);
    auto a = addCluster(prototype, math::Vec3(0.0, 0.0, 0.0));
    auto b = addCluster(prototype, math::Vec3(4.0, -4.0, 0.0));
    const math::Vec3 p(4.0, 0.0, 0.0);
    const double oneAt4m = 94.0 - 20.0 * std::log10(4.0);

    a->setMute(true);
    expectEveryBand(calculate({p}).at(0), oneAt4m, 1e-6, "A muted");
    b->setMute(true);
    expectEveryBand(calculate({p}).at(0), 0.0, 0.0, "both muted: no sound, 0 dB");
    a->setMute(false);
    b->setMute(false);
    expectEveryBand(calculate({p}).at(0), oneAt4m + k20Log2, 1e-6, "both playing");
}

TEST_F(EngineChainTest, SteeringAnUnshadedLineMovesTheLoudestFarFieldDirectionToTheSteeringAngle)
{
    // Eight drivers 0.1 m apart: at 2 kHz (wavelength 0.17 m) the line has one main lobe,
    // at sin(elevation) = c t / d for a delay step t between neighbours, which the beam
    // sets to d sin(steering) / c: the lobe points at the steering angle.
    const auto line = loadLine(8, 0.1f);
    ASSERT_TRUE(line);
    auto cluster = addCluster(line, math::Vec3(0.0, 0.0, 0.0));
    auto beam = BeamSteerFactory::instance().createBeam(BeamSteer::AsymmetricalSteer);
    ASSERT_TRUE(beam);
    beam->getBeamConstraints()->setSmoothing(false);
    ASSERT_TRUE(cluster->addBeam(beam));

    // Far-field points on an arc of 200 m in the line's vertical plane, every 0.25 degrees.
    const math::Vec3 centre = cluster->getLocation() + cluster->getBounds().Center();
    std::vector<math::Vec3> arc;
    std::vector<double> elevations;
    for (int i = -240; i <= 240; ++i) {
        const double deg = 0.25 * i;
        elevations.push_back(deg);
        arc.push_back(centre + math::Vec3(std::cos(deg * math::kPi / 180.0), 0.0, std::sin(deg * math::kPi / 180.0)) * 200.0);
    }
    const std::size_t band2k = 19;

    for (double steering : {-15.0, 0.0, 12.0}) {
        double angle = steering * math::kPi / 180.0;
        beam->getBeamConstraints()->setSteering(angle);
        const auto levels = calculate(arc);
        std::size_t loudest = 0;
        for (std::size_t i = 1; i < levels.size(); ++i)
            if (levels[i][band2k] > levels[loudest][band2k])
                loudest = i;
        EXPECT_NEAR(elevations[loudest], steering, 0.5) << "steering " << steering;
        // There the eight drivers add in phase: 20 log10(8) above one of them at 200 m.
        EXPECT_NEAR(levels[loudest][band2k], 94.0 - 20.0 * std::log10(200.0) + 20.0 * std::log10(8.0), 0.05)
            << "steering " << steering;
        // 15 degrees off the lobe lies beyond its half-power width (about 11 degrees in all).
        const std::size_t off = loudest + 60 < levels.size() ? loudest + 60 : loudest - 60;
        EXPECT_GT(levels[loudest][band2k] - levels[off][band2k], 3.0) << "steering " << steering;
    }
}
