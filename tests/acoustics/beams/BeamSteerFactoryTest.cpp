/*
 * Checks that the factory returns the matching beam class with its own constraints, then runs the
 * three algorithms on arrays of 1 to 3 modules. The fixture builds the stack, creates the beam
 * through the factory, attaches the modules, calculates once and then starts to listen. The
 * parameterised tests change one setting at a time, through the constraints, the beam or the
 * Environment, and examine the driver records that result. The Environment is shared by the whole
 * process, so a test that changes the air has to put it back.
 */
#include "BeamTestSupport.h"

#include "acoustics/beams/BeamSteerAsymImpl.h"
#include "acoustics/beams/BeamSteerFactory.h"
#include "acoustics/beams/BeamSteerSpiralImpl.h"
#include "acoustics/beams/BeamSteerSymImpl.h"
#include "acoustics/core/Environment.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <limits>
#include <string>
#include <tuple>

using namespace beamtest;

TEST(BeamSteerFactoryTest, MakesTheBeamOfEachAlgorithm)
{
    const auto& factory = BeamSteerFactory::instance();
    EXPECT_FALSE(factory.createBeam(BeamSteer::None));
    // The cast makes a value that matches none of the three algorithms created below; it has to
    // give a null beam, as None does.
    EXPECT_FALSE(factory.createBeam(static_cast<BeamSteer::BeamAlgorithm>(4)));

    const auto sym = factory.createBeam(BeamSteer::SymmetricalSpreadSteer);
    const auto asym = factory.createBeam(BeamSteer::AsymmetricalSteer);
    const auto spiral = factory.createBeam(BeamSteer::AsymmetricalSpiral);
    // Asserted rather than expected, because the checks below dereference these pointers.
    ASSERT_TRUE(std::dynamic_pointer_cast<BeamSteerSymImpl>(sym));
    ASSERT_TRUE(std::dynamic_pointer_cast<BeamSteerAsymImpl>(asym));
    ASSERT_TRUE(std::dynamic_pointer_cast<BeamSteerSpiralImpl>(spiral));
    EXPECT_EQ(sym->getAlgorithm(), BeamSteer::SymmetricalSpreadSteer);
    EXPECT_EQ(asym->getAlgorithm(), BeamSteer::AsymmetricalSteer);
    EXPECT_EQ(spiral->getAlgorithm(), BeamSteer::AsymmetricalSpiral);

    ASSERT_TRUE(asym->getBeamConstraints());
    EXPECT_TRUE(asym->getBeamConstraints()->getSmoothing());
    EXPECT_FALSE(sym->getBeamConstraints()->getSmoothing());
    // With one shared constraints object, steering one beam would steer the other too, and the two
    // smoothing defaults above could not differ.
    EXPECT_NE(sym->getBeamConstraints(), asym->getBeamConstraints());
}

namespace {

// A "QLA40" array of 1 to 3 modules with one beam of each algorithm.
class BeamOnArrayTest : public ::testing::TestWithParam<std::tuple<BeamSteer::BeamAlgorithm, int>>
{
protected:
    void SetUp() override
    {
        const auto [algorithm, modules] = GetParam();
        stack = qla40Array(modules);
        ASSERT_EQ(stack.size(), static_cast<std::size_t>(modules));
        beam = std::dynamic_pointer_cast<BeamSteerImpl>(BeamSteerFactory::instance().createBeam(algorithm));
        ASSERT_TRUE(beam);
        for (const auto& m : stack)
            beam->addLoudspeaker(m.get());
        beam->calculateBeam();
        beam->addListener(&listener);
    }
    // Runs even when an assertion in SetUp failed, so beam may still be null here. The listener
    // has to leave the beam first, because as the last member it is destroyed before it.
    void TearDown() override
    {
        if (beam)
            beam->removeListener(&listener);
    }

    // Runs a change and expects it to recalculate the beam and report BeamChanged.
    void expectRecalculation(const std::string& what, const std::function<void()>& change)
    {
        // The count is compared with its value before the change, and any increase passes, so a
        // change may notify more than once.
        const int before = listener.count;
        change();
        EXPECT_GT(listener.count, before) << what;
        EXPECT_EQ(listener.last, PropChange::ChangeType::BeamChanged) << what;
        expectValidRecords(what);
    }

    void expectValidRecords(const std::string& what)
    {
        const auto records = beam->getDriverInformation();
        ASSERT_EQ(records.size(), beam->getNumDrivers()) << what;
        double smallest = std::numeric_limits<double>::max();
        for (std::size_t i = 0; i < records.size(); ++i)
        {
            const auto& r = records[i];
            // Checked per record because std::min below skips a NaN delay: the comparison is false
            // and the old minimum stays.
            EXPECT_TRUE(std::isfinite(r.delay) && std::isfinite(r.gain) && std::isfinite(r.position)) << what << i;
            EXPECT_GE(r.gain, 0.0) << what;
            smallest = std::min(smallest, r.delay);
            // Driver order: module by module, each module's drivers in file order, which
            // runs from the top of the module down.
            EXPECT_EQ(r.transducerIndex, static_cast<std::int64_t>(i % kModuleDrivers)) << what;
            // With n drivers per module, record n is driver 0 of loudspeaker 1.
            EXPECT_EQ(r.loudspeakerIndex, static_cast<std::int64_t>(i / kModuleDrivers)) << what;
            if (i > 0)
            {
                // The strict fall also holds across module borders, so loudspeaker 1 lies below
                // loudspeaker 0 and no two drivers share a height.
                EXPECT_LT(r.position, records[i - 1].position) << what;
            }
        }
        // Delays are relative to the earliest driver, which sits at exactly 0. Without any records
        // the minimum would still be the largest double and fail here.
        EXPECT_EQ(smallest, 0.0) << what;
        // Shading and power compensation keep the total power at one per driver.
        EXPECT_NEAR(sumOfSquaredGains(records), static_cast<double>(records.size()), 1e-9) << what;
    }

    // Members are destroyed in reverse order, so the fixture lets go of the beam before the
    // modules, which it attached as raw pointers.
    std::vector<std::shared_ptr<LoudspeakerImpl>> stack;
    std::shared_ptr<BeamSteerImpl> beam;
    CountingListener listener;
};

} // namespace

TEST_P(BeamOnArrayTest, EveryDriverGetsAFiniteDelayAndGain)
{
    const int modules = std::get<1>(GetParam());
    EXPECT_EQ(beam->getNumDrivers(), static_cast<unsigned>(kModuleDrivers * modules));
    EXPECT_EQ(beam->getBeamConstraints()->getModuleCount(), static_cast<unsigned>(modules));
    expectValidRecords("initial");
}

TEST_P(BeamOnArrayTest, EveryChangeRecalculatesAndNotifies)
{
    const auto constraints = beam->getBeamConstraints();
    // An algorithm that lacks a setting skips its step, since each step demands a notification.
    if (constraints->supportsSteering())
        expectRecalculation("steering", [&] {
            double a = degrees(12.0);
            constraints->setSteering(a);
        });
    if (constraints->supportsSpreading())
        expectRecalculation("spreading", [&] {
            double a = degrees(25.0);
            constraints->setSpreading(a);
        });
    // Toggled rather than set to a fixed value, because the default differs between algorithms and
    // a fixed value could be no change.
    expectRecalculation("smoothing", [&] { constraints->setSmoothing(!constraints->getSmoothing()); });
    expectRecalculation("top point", [&] {
        double angle = degrees(5.0);
        double distance = 20.0;
        constraints->setTopValues(angle, distance);
    });
    expectRecalculation("bottom point", [&] {
        double angle = degrees(-15.0);
        double distance = 8.0;
        constraints->setBottomValues(angle, distance);
    });
    expectRecalculation("beam gain", [&] { beam->setBeamGain(-3.0); });
    expectRecalculation("speed of sound", [&] { Environment::instance().set(false, 35.0, 20.0); });
    // Restores the air that other tests count on. A failed assertion inside the helper returns
    // from the helper alone, so this line still runs.
    Environment::instance().set(false, 22.0, 50.0);

    const int modules = std::get<1>(GetParam());
    // A single module has to stay: removing it would leave no records, and the check for a
    // smallest delay of 0 would fail.
    if (modules > 1)
    {
        expectRecalculation("module count", [&] { beam->removeLoudspeaker(stack.back().get()); });
        EXPECT_EQ(beam->getNumDrivers(), static_cast<unsigned>(kModuleDrivers * (modules - 1)));
        EXPECT_EQ(constraints->getModuleCount(), static_cast<unsigned>(modules - 1));
    }
}

// Three algorithms times three array sizes give 9 combinations, each run through both
// parameterised tests.
INSTANTIATE_TEST_SUITE_P(Qla40, BeamOnArrayTest,
                         ::testing::Combine(::testing::Values(BeamSteer::SymmetricalSpreadSteer,
                                                              BeamSteer::AsymmetricalSteer,
                                                              BeamSteer::AsymmetricalSpiral),
                                            ::testing::Values(1, 2, 3)));
