// A known source through the application's SPL map: one "QLA40" module with a straight
// beam, a long narrow floor in front of it whose listener plane runs through the
// module's acoustic centre, the program's own engine computing, and the levels read back
// through the automation object's map. Along the axis, in the far field, the level falls
// as the inverse square of the distance plus the air's absorption, worked here by hand
// from ISO 9613-1.
#include "automation/AutomationTestSupport.h"

#include "data/Nodes/SampleCatalogueSupport.h"
#include "support/AirGuard.h"

#include "acoustics/cluster/LoudspeakerCluster.h"
#include "acoustics/engine/IOrvaleAcoustics.h"
#include "acoustics/engine/OrvaleAcousticsImpl.h"
#include "src/data/App/OrvaleApp.h"
#include "src/data/Field/AudioEngineHandler.h"
#include "src/data/Nodes/BeamSpeakerClusterNode.h"
#include "src/data/Nodes/LoudspeakerNode.h"
#include "src/data/Nodes/LoudspeakerNodeFactory.h"
#include "src/data/Nodes/QuadNode.h"
#include "src/data/Project/ProjectSettings.h"
#include "src/views/Adapters/SplAdapter.h"

#include <QJsonArray>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <map>

namespace orvale::automation_test {
namespace {

// Calculations wait for changes to settle and run slowly under the sanitizers.
constexpr int kBoundMs = 120000;

// Attenuation by atmospheric absorption in dB per metre, ISO 9613-1 (equations 3 to 5
// and B.1), at the reference pressure of 101.325 kPa.
double IsoAbsorption(double frequency, double celsius, double relativeHumidity)
{
    const double T = celsius + 273.15;
    const double T0 = 293.15;   // reference air temperature
    const double T01 = 273.16;  // triple-point isotherm temperature
    const double C = -6.8346 * std::pow(T01 / T, 1.261) + 4.6151;
    const double h = relativeHumidity * std::pow(10.0, C); // molar concentration of water vapour, %
    const double frO = 24.0 + 4.04e4 * h * (0.02 + h) / (0.391 + h);
    const double frN = std::pow(T / T0, -0.5) * (9.0 + 280.0 * h * std::exp(-4.170 * (std::pow(T / T0, -1.0 / 3.0) - 1.0)));
    const double f2 = frequency * frequency;
    return 8.686 * f2 *
           (1.84e-11 * std::sqrt(T / T0) +
            std::pow(T / T0, -2.5) * (0.01275 * std::exp(-2239.1 / T) / (frO + f2 / frO) +
                                      0.1068 * std::exp(-3352.0 / T) / (frN + f2 / frN)));
}

class SplMapLevelTest : public AutomationFixture
{
protected:
    void SetUp() override
    {
        AutomationFixture::SetUp();
        REQUIRE_SAMPLE_CATALOGUE();
        engine = OrvaleApp::CurrentEngine();
        ASSERT_TRUE(engine);
        adapter = new SplAdapter(nullptr, window.get());
        // A small side plane beside the array: the map also cuts one.
        adapter->setMedialPlaneFunction([](std::shared_ptr<LoudspeakerClusterNode>) {
            return SplAdapter::QuadPoints{math::Vec3(1, 0, 0), math::Vec3(2, 0, 0), math::Vec3(2, 0, 1),
                                          math::Vec3(1, 0, 1)};
        });
        handler = std::make_unique<field::AudioEngineHandler>(engine);
        handler->Start(adapter->engineMessenger());
        engine->StartEngine();
    }

    void TearDown() override
    {
        if (adapter)
            adapter->SetAutoCalculate(false);
        // The handler lets go of the adapter's field manager before the adapter goes.
        if (handler)
            handler->DetachMessenger();
        delete adapter;
        handler.reset();
        if (engine) {
            engine->StartEngine();
            if (const auto impl = std::dynamic_pointer_cast<acoustics::OrvaleAcousticsImpl>(engine))
                impl->WaitForAll(kBoundMs);
        }
        AutomationFixture::TearDown();
    }

    void Add(const std::shared_ptr<Node>& node)
    {
        root()->AddChild(node);
        adapter->VenueChanged(VenueNodeAdded, node);
    }

    // The floor's levels on the map by x, for points on the line y = 0.
    std::map<int, double> AxisLevels()
    {
        std::map<int, double> levels;
        for (const QJsonValue& value : Parse(Text("getSplMap"))["pairings"].toArray()) {
            const QJsonObject pairing = value.toObject();
            if (pairing["name"].toString() != "Floor")
                continue;
            for (const QJsonValue& point : pairing["points"].toArray()) {
                const QJsonObject p = point.toObject();
                if (std::abs(p["y"].toDouble()) < 1e-9)
                    levels[int(std::lround(p["x"].toDouble()))] = p["spl"].toDouble(std::nan(""));
            }
        }
        return levels;
    }

    ProjectSettings* settings() const { return document()->projectSettings(); }

    std::shared_ptr<acoustics::IOrvaleAcoustics> engine;
    SplAdapter* adapter = nullptr;
    std::unique_ptr<field::AudioEngineHandler> handler;
};

} // namespace

// The hand-worked absorption against ISO 9613-2's table of ISO 9613-1 values (20 degrees
// C, 70 % relative humidity, dB/km at the exact octave mid-band frequencies).
TEST(IsoAbsorptionTest, MatchesThePublishedTable)
{
    const std::pair<double, double> table[] = {{125.89, 0.3}, {501.19, 2.8}, {1000.0, 5.0}, {3981.07, 22.9},
                                               {7943.28, 76.6}};
    for (const auto& [frequency, dbPerKm] : table)
        EXPECT_NEAR(IsoAbsorption(frequency, 20.0, 70.0) * 1000.0, dbPerKm, 0.05 + 0.005 * dbPerKm) << frequency;
}

// The module's drivers lie on the line x = 0.012 m of its frame, 0.041 m to 0.943 m up,
// so its acoustic centre is at (0.012, 0, 0.492) there. On the axis, from 100 m to 200 m,
// far in the far field of the module (under 1 m tall: its near field's departure from
// the inverse square falls as 1 / r^2 and stays below 0.05 dB there), the level at
// distance r differs from the level at 100 m by -20 lg(r / 100) - a (r - 100), a from
// ISO 9613-1 at the band's centre frequency, 20 degrees C and 70 % relative humidity:
// at 200 m -6.02 dB and -0.50 dB at 1 kHz, -6.02 dB and -2.31 dB at 4 kHz.
TEST_F(SplMapLevelTest, OnItsAxisAModuleFallsByTheInverseSquareAndTheAirsAbsorption)
{
    const test::AirGuard air(true, 20.0, 70.0);
    auto array = BeamSpeakerClusterNode::Create(acoustics::LoudspeakerCluster::create());
    array->setName("Main");
    array->AddChild(LoudspeakerNodeFactory::instance().getLoudspeaker("QLA40"));
    array->setTransform(math::Mat4::Translation(math::Vec3(0, 0, 3)));
    array->setNumBeams(1);
    array->setSteering(0, 0.0);
    array->setSpreading(0, 0.0);
    Add(array);

    // Where the module's frame lies in the venue, as the engine places it.
    const auto module = std::dynamic_pointer_cast<LoudspeakerNode>(array->children().front());
    ASSERT_TRUE(module);
    const math::Vec3 centre =
        array->cluster()->getTransform().TransformPoint(module->definition()->getTransform().TransformPoint(
            math::Vec3(0.012, 0.0, 0.492)));

    // A floor 2 m wide from x = 100 m to 200 m at z = 0, its listeners at the centre's height.
    settings()->setSplResolution(1.0);
    auto floor = std::make_shared<QuadNode>("Floor", math::Vec3(100, 1, 0), math::Vec3(200, 1, 0),
                                            math::Vec3(200, -1, 0), math::Vec3(100, -1, 0), QColor(128, 128, 128),
                                            centre.z, 0.0);
    Add(floor);
    adapter->SetAutoCalculate(true);

    settings()->setSplOctaveMode(SplTypes::ThirdOctave);
    settings()->setSplFrequencyCenter(1000.0);
    std::map<int, double> levels;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            levels = AxisLevels();
            return levels.size() == 101u;
        },
        kBoundMs))
        << "gave up after " << kBoundMs << " ms waiting for the floor's levels on the map (" << levels.size()
        << " of 101 points on the axis)";

    for (const double frequency : {1000.0, 4000.0}) {
        SCOPED_TRACE(frequency);
        settings()->setSplFrequencyCenter(frequency);
        levels = AxisLevels();
        const double alpha = IsoAbsorption(frequency, 20.0, 70.0);
        const double reference = 100.0 - centre.x;
        ASSERT_TRUE(std::isfinite(levels[100]));
        EXPECT_GT(levels[100], 30.0) << "the module radiates next to nothing";
        for (const int x : {125, 150, 200}) {
            const double r = double(x) - centre.x;
            const double expected = -20.0 * std::log10(r / reference) - alpha * (r - reference);
            EXPECT_NEAR(levels[x] - levels[100], expected, 0.1) << "at " << x << " m";
        }
    }
}

} // namespace orvale::automation_test
