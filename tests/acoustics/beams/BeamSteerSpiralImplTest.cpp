#include "BeamTestSupport.h"

#include "acoustics/beams/BeamSteerSpiralImpl.h"
#include "acoustics/core/Environment.h"

#include <gtest/gtest.h>

using namespace beamtest;

namespace {

struct SpiralBeam
{
    explicit SpiralBeam(std::vector<std::shared_ptr<LoudspeakerImpl>> modules) : stack(std::move(modules))
    {
        for (const auto& m : stack)
            beam.addLoudspeaker(m.get());
        beam.calculateBeam();
    }
    // Moves the bottom aiming point; fails the test when the region moved it.
    void aimBottom(double deg, double distance)
    {
        double angle = degrees(deg);
        double d = distance;
        ASSERT_TRUE(beam.getBeamConstraints()->setBottomValues(angle, d));
    }
    std::vector<std::shared_ptr<LoudspeakerImpl>> stack;
    BeamSteerSpiralImpl beam;
};

double speedOfSound()
{
    return Environment::instance().getSpeedOfSound();
}

} // namespace

TEST(BeamSteerSpiralImplTest, AimingPointsAtOneDistanceLeaveTheTargetsAlone)
{
    // Top and bottom aiming points both 15 m in front of the array.
    SpiralBeam s(moduleStack(1));
    EXPECT_EQ(s.beam.getCoverageAngle(), 0.0);
    EXPECT_EQ(s.beam.getIncidentAngle(), 0.0);
    EXPECT_EQ(s.beam.getTopTarget(), math::Vec3());
    EXPECT_EQ(s.beam.getBottomTarget(), math::Vec3());
    for (const auto& r : s.beam.getDriverInformation())
    {
        EXPECT_EQ(r.delay, 0.0);
        EXPECT_EQ(r.gain, 1.0);
    }

    // Once moved, the targets stay when the points line up again.
    s.aimBottom(-20.0, 10.0);
    const double coverage = s.beam.getCoverageAngle();
    EXPECT_NE(coverage, 0.0);
    s.aimBottom(0.0, 15.0);
    EXPECT_EQ(s.beam.getCoverageAngle(), coverage);
}

TEST(BeamSteerSpiralImplTest, SteepAimingLineWidensTheTopByTwoDegrees)
{
    SpiralBeam s(moduleStack(1));
    s.aimBottom(-20.0, 10.0);

    // The aiming line from (9.40, -3.42) to the top point (15, 0.984) rises about 38 degrees
    // above the top angle of 0: top widened by 2 degrees, bottom by 1.
    const double u = degrees(2.0);
    const double w = degrees(-21.0);
    EXPECT_NEAR(s.beam.getCoverageAngle(), degrees(23.0), 1e-12);
    const double half = kModuleLength / 2.0;
    const math::Vec3 top(15.0 * std::cos(u), 0.0, 15.0 * std::sin(u) + half);
    const math::Vec3 bottom(10.0 * std::cos(w), 0.0, 10.0 * std::sin(w) - half);
    EXPECT_NEAR(s.beam.getTopTarget().x, top.x, 1e-12);
    EXPECT_NEAR(s.beam.getTopTarget().z, top.z, 1e-6);
    EXPECT_NEAR(s.beam.getBottomTarget().x, bottom.x, 1e-12);
    EXPECT_NEAR(s.beam.getBottomTarget().z, bottom.z, 1e-6);
    EXPECT_NEAR(s.beam.getIncidentAngle(), std::atan2(top.z - bottom.z, top.x - bottom.x) - u, 1e-6);
}

TEST(BeamSteerSpiralImplTest, ShallowAimingLineWidensTheTopByTwoAndAHalfDegrees)
{
    SpiralBeam s(moduleStack(1));
    // Bottom point 5 m straight ahead: the line to the top point rises about 5.6 degrees.
    s.aimBottom(0.0, 5.0);
    EXPECT_NEAR(s.beam.getCoverageAngle(), degrees(3.5), 1e-12);
}

TEST(BeamSteerSpiralImplTest, DriverPairsAimFromTheTopToTheBottomTarget)
{
    SpiralBeam s(moduleStack(2));
    s.aimBottom(-20.0, 10.0);
    const auto records = s.beam.getDriverInformation();
    ASSERT_EQ(records.size(), 24u);
    const double c = speedOfSound();

    // Far field of one pair of drivers a pitch d apart aimed at a point seen at elevation e
    // from the pair's middle: the upper driver is closer by d sin e and waits that long.
    const auto pairDelay = [&](std::size_t lower, const math::Vec3& target) {
        const double a = records[lower].position;
        const double b = records[lower + 1].position;
        const double e = std::atan2(target.z - (a + b) / 2.0, target.x);
        return (b - a) * std::sin(e) / c;
    };
    const std::size_t n = records.size();
    EXPECT_NEAR(records[1].delay - records[0].delay, pairDelay(0, s.beam.getTopTarget()), 1e-15);
    EXPECT_NEAR(records[n - 1].delay - records[n - 2].delay, pairDelay(n - 2, s.beam.getBottomTarget()), 1e-15);

    double smallest = records[0].delay;
    for (const auto& r : records)
    {
        smallest = std::min(smallest, r.delay);
        EXPECT_EQ(r.steerDelay, 0.0);
        EXPECT_EQ(r.gain, 1.0);
    }
    EXPECT_EQ(smallest, 0.0);
    // Positions are measured from the middle of the array.
    EXPECT_NEAR(records.front().position, -records.back().position, 1e-12);
}

TEST(BeamSteerSpiralImplTest, ElevenDriversAreTooFewForASpiral)
{
    std::vector<double> eleven = moduleDriverHeights();
    eleven.pop_back();
    SpiralBeam few({makeModule(eleven, 0.0, kModuleLength, 0.0)});
    few.aimBottom(-20.0, 10.0);
    for (const auto& r : few.beam.getDriverInformation())
        EXPECT_EQ(r.delay, 0.0);

    SpiralBeam enough(moduleStack(1));
    enough.aimBottom(-20.0, 10.0);
    double largest = 0.0;
    for (const auto& r : enough.beam.getDriverInformation())
        largest = std::max(largest, r.delay);
    EXPECT_GT(largest, 0.0);
}

TEST(BeamSteerSpiralImplTest, GainsStayOneWithSmoothingOn)
{
    SpiralBeam s(moduleStack(2));
    s.beam.getBeamConstraints()->setSmoothing(true);
    s.aimBottom(-20.0, 10.0);
    for (const auto& r : s.beam.getDriverInformation())
        EXPECT_EQ(r.gain, 1.0);
}

TEST(BeamSteerSpiralImplTest, ArrayEqComesFromTheSpiralTable)
{
    // The "QLA40" spiral table holds points every 10 degrees of incident and opening angle
    // at 5, 10, 20 and 40 m; for one module: corner 90 Hz, tilt open / 10 + metres / 20 and
    // boost -open / 10 - |incident| / 30 dB. The nearest tabulated point answers.
    SpiralBeam s(qla40Array(1));
    ASSERT_EQ(s.stack.size(), 1u);
    s.aimBottom(-20.0, 10.0);

    // Coverage 23 degrees -> 20; top distance 15 m lies half way between 10 and 20 m and
    // goes to the larger; the incident angle (about 40 degrees) -> 40.
    const double incident = s.beam.getIncidentAngle() * math::kRadToDeg;
    ASSERT_GT(incident, 36.0);
    ASSERT_LT(incident, 44.0);
    EXPECT_NEAR(s.beam.getArrayEqFreq(), 90.0, 1e-12);
    EXPECT_NEAR(s.beam.getArrayEqTilt(), 20.0 / 10.0 + 20.0 / 20.0, 1e-12);
    EXPECT_NEAR(s.beam.getArrayEqGain(), -20.0 / 10.0 - 40.0 / 30.0, 1e-5); // written with 6 digits
    EXPECT_NE(s.beam.getArrayEqCurve(), std::vector<double>(28, 1.0));

    // Test modules carry no table: flat.
    SpiralBeam plain(moduleStack(1));
    plain.aimBottom(-20.0, 10.0);
    EXPECT_EQ(plain.beam.getArrayEqGain(), 0.0);
    EXPECT_EQ(plain.beam.getArrayEqCurve(), std::vector<double>(28, 1.0));
}
