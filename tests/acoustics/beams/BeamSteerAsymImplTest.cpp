#include "BeamTestSupport.h"

#include "acoustics/beams/BeamSteerAsymImpl.h"
#include "acoustics/core/Environment.h"

#include <gtest/gtest.h>

using namespace beamtest;

namespace {

void setSteering(BeamSteer& beam, double deg)
{
    double a = degrees(deg);
    beam.getBeamConstraints()->setSteering(a);
}

} // namespace

TEST(BeamSteerAsymImplTest, UnsteeredBeamIsShadedFromTheBottomUp)
{
    // Three drivers at 0, 1 and 2 m.
    const auto module = makeModule({0.0, 1.0, 2.0}, 0.0, 2.0, 0.0);
    BeamSteerAsymImpl beam;
    beam.addLoudspeaker(module.get());
    setSteering(beam, 0.0);
    ASSERT_TRUE(beam.getSmoothing());

    const auto records = beam.getDriverInformation();
    ASSERT_EQ(records.size(), 3u);
    for (const auto& r : records)
        EXPECT_EQ(r.delay, 0.0);

    // Before compensation: 1 at the bottom, -9 dB at the top, and half way up a raised
    // cosine between the angles pi and theta = acos(1 - 2a) taken at their mean.
    const double a = std::pow(10.0, -9.0 / 20.0);
    const double theta = std::acos(1.0 - 2.0 * a);
    const double middle = 0.5 - 0.5 * std::cos((M_PI + theta) / 2.0);
    const double scale = std::sqrt(3.0 / (1.0 + middle * middle + a * a));
    EXPECT_NEAR(records[0].gain, scale, 1e-12);
    EXPECT_NEAR(records[1].gain, middle * scale, 1e-12);
    EXPECT_NEAR(records[2].gain, a * scale, 1e-12);
    EXPECT_NEAR(sumOfSquaredGains(records), 3.0, 1e-12);

    // Without smoothing all gains are 1.
    beam.getBeamConstraints()->setSmoothing(false);
    for (const auto& r : beam.getDriverInformation())
        EXPECT_EQ(r.gain, 1.0);
}

TEST(BeamSteerAsymImplTest, SteeringDelaysFollowThePlaneWave)
{
    const auto stack = moduleStack(3);
    BeamSteerAsymImpl beam;
    for (const auto& m : stack)
        beam.addLoudspeaker(m.get());
    setSteering(beam, 15.0);
    const double steering = beam.getSteer();
    ASSERT_NEAR(steering, degrees(15.0), 1e-12);

    const double c = Environment::instance().getSpeedOfSound();
    const auto heights = moduleDriverHeights();
    const auto records = beam.getDriverInformation();
    ASSERT_EQ(records.size(), 36u);
    for (std::size_t i = 0; i < records.size(); ++i)
    {
        const double z = heights[i % 12] + kModuleLength * (i / 12) - heights[0];
        EXPECT_NEAR(records[i].delay, z * std::sin(steering) / c, 1e-15) << i;
        EXPECT_EQ(records[i].spreadDelay, 0.0);
    }
    EXPECT_EQ(records[0].delay, 0.0);
    // The taper still runs from the bottom (loudest) to the top.
    EXPECT_GT(records.front().gain, records.back().gain);
}

TEST(BeamSteerAsymImplTest, HasNoArrayEq)
{
    // "QLA40" modules carry EQ tables for the other two algorithms.
    const auto stack = qla40Array(2);
    ASSERT_EQ(stack.size(), 2u);
    BeamSteerAsymImpl beam;
    for (const auto& m : stack)
        beam.addLoudspeaker(m.get());
    for (double deg : {-20.0, 0.0, 7.5, 20.0})
    {
        setSteering(beam, deg);
        EXPECT_EQ(beam.getArrayEqGain(), 0.0);
        EXPECT_EQ(beam.getArrayEqFreq(), 0.0);
        EXPECT_EQ(beam.getArrayEqTilt(), 0.1);
        EXPECT_EQ(beam.getArrayEqCurve(), std::vector<double>(28, 1.0));
    }
}
