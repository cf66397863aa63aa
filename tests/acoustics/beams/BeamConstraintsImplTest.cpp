/*
 * Checks what the three beam algorithms have in common, and that the factory makes the right class
 * for each. The shared tests run once per algorithm on a new object with a listener attached, and
 * ask it what it supports where the expected results differ. They cover clamping, refusal of
 * non-finite input, notifications and the geometry of the aiming points. The last test replays
 * generated setter sequences and requires that a second object loaded with the resulting values
 * compares equal to the first.
 */
#include "ChangeRecorder.h"

#include "acoustics/beams/BeamConstraintsAsymImpl.h"
#include "acoustics/beams/BeamConstraintsFactory.h"
#include "acoustics/beams/BeamConstraintsSpiralImpl.h"
#include "acoustics/beams/BeamConstraintsSymImpl.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

using namespace orvale;
using namespace orvale::acoustics;

namespace {

constexpr double kDeg = 3.141592653589793 / 180.0;
constexpr double kModule = 0.984000027179718; // 0.984f widened to double

std::shared_ptr<BeamConstraintsImpl> make(int algorithm)
{
    // Taking an int lets the tests ask for values that name no algorithm, such as 0, 4 and -1, for
    // which the factory returns null.
    return BeamConstraintsFactory::instance().getBeamConstraints(static_cast<BeamSteer::BeamAlgorithm>(algorithm));
}

// Common behaviour, run for every algorithm.
class BeamConstraintsCommonTest : public testing::TestWithParam<int>
{
protected:
    void SetUp() override
    {
        constraints = make(GetParam());
        // A fatal failure here makes GoogleTest skip the test body but still run TearDown, which
        // is why TearDown checks the pointer again.
        ASSERT_NE(constraints, nullptr);
        constraints->addListener(&recorder);
    }
    void TearDown() override
    {
        if (constraints)
            constraints->removeListener(&recorder);
    }

    // Members are destroyed in reverse order, so the recorder goes before this pointer lets go of
    // the object. TearDown therefore has to detach the recorder.
    std::shared_ptr<BeamConstraintsImpl> constraints;
    ChangeRecorder recorder;
};

} // namespace

TEST(BeamConstraintsFactoryTest, MakesTheClassOfEachAlgorithm)
{
    EXPECT_EQ(make(0), nullptr);
    EXPECT_EQ(make(4), nullptr);
    EXPECT_EQ(make(-1), nullptr);

    auto sym = make(1);
    auto asym = make(2);
    auto spiral = make(3);
    EXPECT_NE(std::dynamic_pointer_cast<BeamConstraintsSymImpl>(sym), nullptr);
    EXPECT_NE(std::dynamic_pointer_cast<BeamConstraintsAsymImpl>(asym), nullptr);
    EXPECT_NE(std::dynamic_pointer_cast<BeamConstraintsSpiralImpl>(spiral), nullptr);
    // The adapters find the spiral's extra operations by dynamic type.
    std::shared_ptr<BeamConstraints> base = spiral;
    EXPECT_NE(std::dynamic_pointer_cast<BeamConstraintsSpiral>(base), nullptr);
    EXPECT_EQ(std::dynamic_pointer_cast<BeamConstraintsSpiral>(std::shared_ptr<BeamConstraints>(sym)), nullptr);

    // Only algorithm 2 starts with smoothing on.
    EXPECT_FALSE(sym->getSmoothing());
    EXPECT_TRUE(asym->getSmoothing());
    EXPECT_FALSE(spiral->getSmoothing());
}

TEST(BeamConstraintsFactoryTest, StaticLimits)
{
    EXPECT_DOUBLE_EQ(BeamConstraints::steerMinimum(), -20 * kDeg);
    EXPECT_DOUBLE_EQ(BeamConstraints::steerMaximum(), 20 * kDeg);
    EXPECT_EQ(BeamConstraints::spreadMinimum(), 0.0);
    EXPECT_DOUBLE_EQ(BeamConstraints::SpreadLimitOneMode(), 30 * kDeg);
    EXPECT_DOUBLE_EQ(BeamConstraints::SpreadLimitTwoMod(), 40 * kDeg);
    EXPECT_DOUBLE_EQ(BeamConstraints::SpreadLimitThreeMod(), 40 * kDeg);
}

TEST_P(BeamConstraintsCommonTest, NewObjectState)
{
    // A new object reports zero modules and no length, yet already has the spreading limit of one
    // module. Asking for zero later stores one instead.
    EXPECT_EQ(constraints->getModuleCount(), 0u);
    EXPECT_EQ(constraints->getArrayLength(), 0.0);
    EXPECT_DOUBLE_EQ(constraints->spreadMaximum(), 30 * kDeg);
    EXPECT_EQ(constraints->getTopDistance(), 15.0);
    EXPECT_EQ(constraints->getBottomDistance(), 15.0);
    EXPECT_EQ(constraints->getTopAngle(), 0.0);
    EXPECT_EQ(constraints->getBottomAngle(), 0.0);
}

TEST_P(BeamConstraintsCommonTest, ModuleCountIsKeptWithinOneToThree)
{
    struct Case { unsigned request; unsigned stored; bool accepted; double length; double spreadMax; };
    // The order of the rows matters: each must change the stored count (0 to 1, 1 to 3, 3 to 2, 2
    // to 1), or the check for at least one notification would fail. The last row also leaves the
    // single module that the checks after the loop rely on.
    const Case cases[] = {
        {0, 1, false, kModule, 30 * kDeg},
        {7, 3, false, 3 * kModule, 40 * kDeg},
        {2, 2, true, 2 * kModule, 40 * kDeg},
        {1, 1, true, kModule, 30 * kDeg},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.request);
        recorder.clear();
        EXPECT_EQ(constraints->setModuleCount(c.request), c.accepted);
        EXPECT_EQ(constraints->getModuleCount(), c.stored);
        EXPECT_DOUBLE_EQ(constraints->getArrayLength(), c.length);
        EXPECT_DOUBLE_EQ(constraints->spreadMaximum(), c.spreadMax);
        // Only a lower bound, because the number of notifications for one change is not fixed
        // across the algorithms; their type is.
        ASSERT_GE(recorder.count(), 1u);
        for (auto type : recorder.types)
            EXPECT_EQ(type, PropChange::BeamChanged);
    }

    // The same effective count again changes and notifies nothing.
    recorder.clear();
    EXPECT_TRUE(constraints->setModuleCount(1));
    // The result tells whether the request was in range, not whether anything changed: 0 is
    // clamped to the 1 already stored, so it returns false and stays silent.
    EXPECT_FALSE(constraints->setModuleCount(0));
    EXPECT_EQ(recorder.count(), 0u);
}

TEST_P(BeamConstraintsCommonTest, SteeringAndSpreadingRequestsAreClampedOrRefused)
{
    constraints->setModuleCount(1);
    const bool steers = constraints->supportsSteering();
    const bool spreads = constraints->supportsSpreading();

    double angle = 25 * kDeg;
    EXPECT_FALSE(constraints->setSteering(angle));
    // The setter writes the value in force back into its argument: 25 degrees becomes 20 where
    // steering is supported and 0 where it is not.
    EXPECT_DOUBLE_EQ(angle, steers ? 20 * kDeg : 0.0);
    EXPECT_DOUBLE_EQ(constraints->getSteering(), angle);

    // The limit itself is still in range, so -20 degrees is accepted without clamping.
    angle = -20 * kDeg;
    EXPECT_EQ(constraints->setSteering(angle), steers);
    EXPECT_DOUBLE_EQ(constraints->getSteering(), steers ? -20 * kDeg : 0.0);

    angle = 10 * kDeg;
    EXPECT_EQ(constraints->setSpreading(angle), spreads);
    EXPECT_DOUBLE_EQ(constraints->getSpreading(), spreads ? 10 * kDeg : 0.0);

    // Zero is always accepted.
    angle = 0.0;
    EXPECT_TRUE(constraints->setSpreading(angle));
    EXPECT_EQ(constraints->getSpreading(), 0.0);
    angle = 0.0;
    EXPECT_TRUE(constraints->setSteering(angle));
}

TEST_P(BeamConstraintsCommonTest, NotANumberIsRefusedWithoutAChange)
{
    constraints->setModuleCount(2);
    // Read after the module count is set, since that may shift derived values, and before the
    // recorder is cleared, so that the final count covers the refused calls alone.
    const double steering = constraints->getSteering();
    const double top = constraints->getTopAngle();
    const double bottom = constraints->getBottomAngle();
    const double topDistance = constraints->getTopDistance();
    const double bottomDistance = constraints->getBottomDistance();
    recorder.clear();

    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    double angle = nan;
    EXPECT_FALSE(constraints->setSteering(angle));
    // A refused NaN is replaced by the current value, so the caller never keeps a NaN.
    EXPECT_EQ(angle, steering);
    angle = nan;
    EXPECT_FALSE(constraints->setSpreading(angle));
    angle = nan;
    EXPECT_FALSE(constraints->setTopAngle(angle));
    EXPECT_EQ(angle, top);
    angle = nan;
    EXPECT_FALSE(constraints->setBottomAngle(angle));
    EXPECT_EQ(angle, bottom);
    EXPECT_FALSE(constraints->setTopDistance(inf));
    EXPECT_FALSE(constraints->setBottomDistance(nan));
    // The angle is the current one, so the NaN distance alone must make the setter refuse the
    // pair.
    angle = bottom;
    double distance = nan;
    constraints->setBottomValues(angle, distance);
    // One non-finite value drops the whole load, including the finite values beside it.
    constraints->loadValues(math::Angle(0.0), nan, math::Angle(0.0), 15.0);
    constraints->loadValues(math::Angle(inf), 15.0, math::Angle(0.0), 15.0);

    EXPECT_EQ(recorder.count(), 0u);
    // Exact comparison is intended: a refused call must not even recompute a value, which could
    // change its last bits.
    EXPECT_EQ(constraints->getTopAngle(), top);
    EXPECT_EQ(constraints->getBottomAngle(), bottom);
    EXPECT_EQ(constraints->getTopDistance(), topDistance);
    EXPECT_EQ(constraints->getBottomDistance(), bottomDistance);
    EXPECT_TRUE(std::isfinite(constraints->getSteering()));
    EXPECT_TRUE(std::isfinite(constraints->getSpreading()));
}

TEST_P(BeamConstraintsCommonTest, DistancesAreRaisedToTheMinimum)
{
    constraints->setModuleCount(1);
    constraints->loadValues(math::Angle(0.0), 15.0, math::Angle(0.0), 15.0);

    EXPECT_FALSE(constraints->setTopDistance(1.0));
    EXPECT_DOUBLE_EQ(constraints->getTopDistance(), 1.4);
    // The minimum itself is accepted; only shorter distances are raised and reported as false.
    EXPECT_TRUE(constraints->setTopDistance(1.4));
    EXPECT_TRUE(constraints->setTopDistance(8.0));
    EXPECT_EQ(constraints->getTopDistance(), 8.0);

    // At 60 degrees an aiming point 1.4 m in front of the array is 2.8 m away.
    constraints->loadValues(math::Angle(60 * kDeg), 15.0, math::Angle(0.0), 15.0);
    EXPECT_NEAR(constraints->topDistanceMinimum(), 2.8, 1e-12);
    EXPECT_FALSE(constraints->setTopDistance(1.0));
    EXPECT_NEAR(constraints->getTopDistance(), 2.8, 1e-12);
}

TEST_P(BeamConstraintsCommonTest, LoadValuesNotifiesAndRaisesShortDistances)
{
    constraints->setModuleCount(2);
    constraints->loadValues(math::Angle(5 * kDeg), 12.0, math::Angle(-10 * kDeg), 9.0);
    // The first load may change values and notify; clearing here leaves only the repeated load to
    // be counted.
    recorder.clear();

    // The same values again still notify.
    constraints->loadValues(math::Angle(5 * kDeg), 12.0, math::Angle(-10 * kDeg), 9.0);
    EXPECT_EQ(recorder.count(), 1u);
    EXPECT_DOUBLE_EQ(constraints->getTopAngle(), 5 * kDeg);
    EXPECT_DOUBLE_EQ(constraints->getTopDistance(), 12.0);

    // A distance below the minimum aiming distance is raised to it, so that
    // nothing derived from the aiming points turns into NaN.
    constraints->loadValues(math::Angle(0.0), 0.1, math::Angle(0.0), 0.0);
    EXPECT_DOUBLE_EQ(constraints->getTopDistance(), 1.4);
    // Only a lower bound, since the spiral may also move the bottom point to fit its region.
    EXPECT_GE(constraints->getBottomDistance(), 1.4);
    EXPECT_TRUE(std::isfinite(constraints->getSteering()));
    EXPECT_TRUE(std::isfinite(constraints->getSpreading()));
    // Steering after a short load is the risky order, because the top angle is then derived from
    // the distance. The symmetrical form takes asin(C * cos(edge) / distance): with C = 0.492 the
    // argument is about 4.9 at 0.1 m, which gives NaN, but about 0.35 at 1.4 m.
    double steering = constraints->supportsSteering() ? 5 * kDeg : 0.0;
    constraints->setSteering(steering);
    EXPECT_TRUE(std::isfinite(constraints->getTopAngle()));
    EXPECT_TRUE(std::isfinite(constraints->getBottomAngle()));
}

TEST_P(BeamConstraintsCommonTest, AimingPointsAreMeasuredFromTheEndsOfTheArray)
{
    constraints->setModuleCount(2);
    constraints->loadValues(math::Angle(0.0), 15.0, math::Angle(0.0), 15.0);
    const math::Vec3 top = constraints->getTopPoint();
    EXPECT_DOUBLE_EQ(top.x, 15.0);
    EXPECT_EQ(top.y, 0.0);
    // Heights count from the bottom end, so a level top point lies at the array length, 2 * 0.984
    // m.
    EXPECT_DOUBLE_EQ(top.z, 1.968000054359436);

    // A bottom point inside the spiral's region too, so that it stays where it is.
    constraints->loadValues(math::Angle(10 * kDeg), 12.0, math::Angle(-10 * kDeg), 10.0);
    const math::Vec3 bottom = constraints->getBottomPoint();
    EXPECT_NEAR(bottom.x, 9.848077530122080, 1e-12);
    // The bottom point gets no array length added: -10 * sin(10 degrees) is about -1.736.
    EXPECT_NEAR(bottom.z, -1.736481776669303, 1e-12);
}

namespace {

// One setter call on a beam shape.
struct ShapeStep
{
    enum Kind
    {
        Top,       // setTopValues(a, b)
        Bottom,    // setBottomValues(a, b)
        Steering,  // setSteering(a)
        Spreading, // setSpreading(a)
        Smoothing, // setSmoothing(a > 0)
        Modules,   // setModuleCount(a)
    } kind;
    double a;
    // Read by Top and Bottom only; the other steps pass zero.
    double b;
};

void Apply(BeamConstraintsImpl& constraints, const ShapeStep& step)
{
    // The setters take references and may overwrite them, so they work on copies and the step
    // stays unchanged. Results are ignored on purpose: clamped and refused calls belong to the
    // sequences too.
    double a = step.a;
    double b = step.b;
    switch (step.kind)
    {
    case ShapeStep::Top: constraints.setTopValues(a, b); break;
    case ShapeStep::Bottom: constraints.setBottomValues(a, b); break;
    case ShapeStep::Steering: constraints.setSteering(a); break;
    case ShapeStep::Spreading: constraints.setSpreading(a); break;
    case ShapeStep::Smoothing: constraints.setSmoothing(a > 0.0); break;
    case ShapeStep::Modules: constraints.setModuleCount(static_cast<unsigned>(a)); break;
    }
}

// Evenly spread values in [0, 1): the fractional parts of k times the golden ratio.
double Spread(int k)
{
    // Gives 0.618, 0.236 and 0.854 for k = 1, 2 and 3. The values are the same on every run, so a
    // failing sequence number can be reproduced.
    const double x = k * 0.6180339887498949;
    return x - std::floor(x);
}

// Sequences of setter calls: the pairs of a short aiming distance followed by a
// steering or a spreading, and longer runs with the distances of real venues.
std::vector<std::vector<ShapeStep>> ShapeSequences()
{
    std::vector<std::vector<ShapeStep>> sequences;
    for (int i = 1; i <= 15; ++i)
    {
        for (int j = 0; j < 15; ++j)
        {
            // Runs from 0.02 to 0.30 and serves both as angle in radians and as distance in
            // metres, so each distance is far below the 1.4 m minimum.
            const double d = 0.02 * i;
            const unsigned modules = 1 + (i + j) % 3;
            // The steerings run from -0.35 to 0.35 rad. Both ends lie just past 20 degrees (0.349
            // rad), so clamping is covered as well.
            sequences.push_back({{ShapeStep::Modules, double(modules), 0}, {ShapeStep::Top, d, d},
                                 {ShapeStep::Steering, -0.35 + 0.05 * j, 0}});
            // The spreadings run from 0 to 0.70 rad, past the limits of 30 degrees (0.524 rad) and
            // 40 degrees (0.698 rad).
            sequences.push_back({{ShapeStep::Modules, double(modules), 0}, {ShapeStep::Bottom, d, d},
                                 {ShapeStep::Spreading, 0.05 * j, 0}});
        }
    }
    for (int k = 0; k < 400; ++k)
    {
        // Eight calls in an order of their own, with aiming distances of 5 to 40 m.
        const auto value = [k](int n, double low, double high) { return low + (high - low) * Spread(17 * k + n); };
        std::vector<ShapeStep> sequence = {{ShapeStep::Modules, double(1 + k % 3), 0}};
        for (int n = 0; n < 8; ++n)
        {
            // Spread stays below 1, so the cast gives 0 to 5 and 5 falls to the default. For k = 0
            // and n = 0, Spread(3) = 0.854 gives 5, a module count step.
            switch (static_cast<int>(6 * Spread(31 * k + 7 * n + 3)))
            {
            case 0: sequence.push_back({ShapeStep::Top, value(2 * n, -0.3, 0.4), value(2 * n + 1, 5.0, 40.0)}); break;
            // Angle and distance use neighbouring indexes so that they vary separately. For k = 0
            // and n = 1 this case is chosen, with -0.9 + 1.2 * 0.236 = -0.617 rad and 5 + 35 *
            // 0.854 = 34.9 m.
            case 1: sequence.push_back({ShapeStep::Bottom, value(2 * n, -0.9, 0.3), value(2 * n + 1, 5.0, 40.0)}); break;
            case 2: sequence.push_back({ShapeStep::Steering, value(2 * n, -0.35, 0.35), 0}); break;
            case 3: sequence.push_back({ShapeStep::Spreading, value(2 * n, 0.0, 0.7), 0}); break;
            case 4: sequence.push_back({ShapeStep::Smoothing, value(2 * n, -1.0, 1.0), 0}); break;
            default: sequence.push_back({ShapeStep::Modules, double(1 + (k + n) % 3), 0}); break;
            }
        }
        sequences.push_back(sequence);
    }
    return sequences;
}

} // namespace

// Whatever setter calls made a shape, reading it back the way a saved beam is read
// (a new object of the algorithm, its module count and smoothing, then the six saved
// values) gives that shape bit for bit. Setting one description of the shape derives
// the other with rounding; a steering may leave an aiming distance below the minimum
// of the angle derived from it; a bottom point the spiral moved onto its region may
// lie a rounding error off it. None of this may change the shape on the way back.
TEST_P(BeamConstraintsCommonTest, AShapeSetInAnyOrderLoadsBackBitForBit)
{
    const std::vector<std::vector<ShapeStep>> sequences = ShapeSequences();
    int differing = 0;
    for (std::size_t n = 0; n < sequences.size(); ++n)
    {
        // A new object for each sequence keeps the state of one from leaking into the next and
        // hiding or causing a difference.
        const auto set = make(GetParam());
        for (const ShapeStep& step : sequences[n])
            Apply(*set, step);
        const auto loaded = make(GetParam());
        // Module count and smoothing go first because limits and the offset of C depend on them.
        // Set after the load, they could recompute the values just loaded.
        loaded->setModuleCount(set->getModuleCount());
        loaded->setSmoothing(set->getSmoothing());
        // This overload also takes steering and spreading, so neither has to be derived again from
        // the angles, which would bring in rounding.
        loaded->loadValues(math::Angle(set->getTopAngle()), set->getTopDistance(), math::Angle(set->getBottomAngle()),
                           set->getBottomDistance(), set->getSteering(), set->getSpreading());

        const std::vector<double> before = {set->getTopAngle(),    set->getTopDistance(), set->getBottomAngle(),
                                            set->getBottomDistance(), set->getSteering(),  set->getSpreading()};
        const std::vector<double> after = {loaded->getTopAngle(),    loaded->getTopDistance(),
                                           loaded->getBottomAngle(), loaded->getBottomDistance(),
                                           loaded->getSteering(),    loaded->getSpreading()};
        // The vectors compare with plain ==, without tolerance. A NaN in either shape also counts
        // as a difference, since NaN equals nothing.
        if (before != after || set->getSmoothing() != loaded->getSmoothing())
        {
            ++differing;
            // A non-fatal failure, so the loop goes on and reports each differing sequence; the
            // check after it gives the total.
            ADD_FAILURE() << "sequence " << n << ": " << testing::PrintToString(before) << " loads back as "
                          << testing::PrintToString(after);
        }
    }
    EXPECT_EQ(differing, 0) << "of " << sequences.size();
}

// These are the values that the factory turns into the symmetrical, asymmetrical and spiral
// classes. An algorithm missing from this list gets none of the common tests.
INSTANTIATE_TEST_SUITE_P(AllAlgorithms, BeamConstraintsCommonTest, testing::Values(1, 2, 3));
