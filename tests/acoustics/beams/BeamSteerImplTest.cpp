/*
 * Tests the steps that the beam algorithms share, one at a time, on a probe whose own calculation
 * does nothing but count. Records come either from attached modules through setupDrivers or
 * straight from setPositions; a test then calls the offset, shading, steering or delay step by
 * hand and reads the result from getDriverInformation. The counter shows which changes to gain,
 * constraints or air trigger a recalculation. Expected speeds and delays rest on the Environment
 * at 22 degC and 50 %, so tests that change the air restore it.
 */
#include "BeamTestSupport.h"

#include "acoustics/beams/ArrayEqResponse.h"
#include "acoustics/beams/BeamConstraintsImpl.h"
#include "acoustics/core/Environment.h"
#include "acoustics/core/FrequencyBands.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace beamtest;

namespace {

// A beam whose calculation only counts; the tests run the common steps by hand.
class ProbeBeam : public BeamSteerImpl
{
public:
    ProbeBeam() : BeamSteerImpl(SymmetricalSpreadSteer) {}
    // Leaves the records alone, so a constraint change in the middle of a test cannot overwrite
    // positions or gains that were set by hand.
    void calculateBeam() override { ++calculations; }

    // Replaces the records with fresh ones, so gains and delays of an earlier case do not carry
    // over, and no loudspeaker has to be attached.
    void setPositions(const std::vector<double>& positions)
    {
        m_drivers.assign(positions.size(), DriverInformation{});
        for (std::size_t i = 0; i < positions.size(); ++i)
            m_drivers[i].position = positions[i];
    }
    // Takes corner, tilt, gain in this order, whereas arrayEqResponse below takes gain, corner,
    // tilt.
    void setEq(double freq, double tilt, double gain) { setArrayEqValues(freq, tilt, gain); }

    int calculations = 0;
};

std::vector<double> positionsOf(const BeamSteer& beam)
{
    std::vector<double> p;
    for (const auto& r : beam.getDriverInformation())
        p.push_back(r.position);
    return p;
}

// -9 dB as a magnitude: the gain of the outermost driver of a shaded beam.
const double kEdgeGain = std::pow(10.0, -9.0 / 20.0);

} // namespace

TEST(BeamSteerImplTest, NewBeamHasNoDriversAndNeutralValues)
{
    ProbeBeam beam;
    EXPECT_TRUE(beam.getDriverInformation().empty());
    EXPECT_EQ(beam.getNumDrivers(), 0u);
    EXPECT_EQ(beam.getNumLoudspeakers(), 0u);
    EXPECT_EQ(beam.getMinModuleCount(), 1u);
    EXPECT_EQ(beam.getMaxModuleCount(), 3u);
    EXPECT_EQ(beam.getBeamGain(), 0.0);
    EXPECT_EQ(beam.getMinBeamGain(), -10.0);
    EXPECT_EQ(beam.getMaxBeamGain(), 10.0);
    EXPECT_EQ(beam.getArrayEqGain(), 0.0);
    EXPECT_EQ(beam.getArrayEqFreq(), 0.0);
    EXPECT_EQ(beam.getArrayEqTilt(), 0.1);
    EXPECT_EQ(beam.getArrayEqBandwidth(), Bandwidth::ThirdOctave);
    EXPECT_EQ(beam.getArrayEqCurve(), std::vector<double>(28, 1.0));
    EXPECT_EQ(beam.calculations, 0);

    double lowest = 0.0;
    double highest = 0.0;
    // Without drivers the span is inverted, lowest above highest, as in a minimum and maximum
    // search that met no value. Callers have to expect this for an empty beam.
    beam.getDriverSpan(lowest, highest);
    EXPECT_EQ(lowest, std::numeric_limits<double>::max());
    EXPECT_EQ(highest, std::numeric_limits<double>::lowest());
}

TEST(BeamSteerImplTest, BeamGainIsClampedAndOnlyAChangeRecalculates)
{
    ProbeBeam beam;
    CountingListener listener;
    beam.addListener(&listener);

    // 12 is limited to 10 before it is compared with the old gain of 0, which makes one change and
    // one calculation.
    beam.setBeamGain(12.0);
    EXPECT_EQ(beam.getBeamGain(), 10.0);
    EXPECT_EQ(beam.calculations, 1);

    beam.setBeamGain(-10.0);
    EXPECT_EQ(beam.getBeamGain(), -10.0);
    EXPECT_EQ(beam.calculations, 2);
    beam.setBeamGain(-10.0);
    beam.setBeamGain(-25.0); // clamps to the same -10
    EXPECT_EQ(beam.calculations, 2);

    // NaN compares false with both limits, so a plain clamp would let it through; here the old
    // gain has to survive and nothing is recalculated.
    beam.setBeamGain(std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ(beam.getBeamGain(), -10.0);
    EXPECT_EQ(beam.calculations, 2);

    // A gain is kept as given, a zero with its sign, also where the tolerant comparison
    // sees no change and nothing is recalculated.
    beam.setBeamGain(0.0);
    EXPECT_EQ(beam.calculations, 3);
    beam.setBeamGain(-0.0);
    // The sign bit is tested because -0.0 == 0.0 holds and an ordinary comparison could not tell
    // them apart.
    EXPECT_TRUE(std::signbit(beam.getBeamGain()));
    beam.setBeamGain(1e-300);
    EXPECT_EQ(beam.getBeamGain(), 1e-300);
    EXPECT_EQ(beam.calculations, 3);
    // The listener was declared after the beam and is destroyed first, so it is taken off before
    // the scope ends.
    beam.removeListener(&listener);
}

TEST(BeamSteerImplTest, AttachedLoudspeakersSetTheModuleCount)
{
    ProbeBeam beam;
    const auto constraints = beam.getBeamConstraints();
    const auto stack = moduleStack(3);

    // Null pointers are ignored: they neither count as a loudspeaker nor disturb the module count.
    beam.addLoudspeaker(nullptr);
    beam.removeLoudspeaker(nullptr);
    EXPECT_EQ(beam.getNumLoudspeakers(), 0u);
    EXPECT_EQ(constraints->getModuleCount(), 0u);

    beam.addLoudspeaker(stack[0].get());
    beam.addLoudspeaker(stack[1].get());
    EXPECT_EQ(beam.getNumLoudspeakers(), 2u);
    EXPECT_EQ(constraints->getModuleCount(), 2u);
    EXPECT_EQ(beam.getNumDrivers(), 24u);

    // Not attached: the count stays and is passed on unchanged.
    beam.removeLoudspeaker(stack[2].get());
    EXPECT_EQ(constraints->getModuleCount(), 2u);
    beam.removeLoudspeaker(stack[0].get());
    EXPECT_EQ(beam.getNumLoudspeakers(), 1u);
    EXPECT_EQ(constraints->getModuleCount(), 1u);

    beam.addLoudspeaker(stack[0].get());
    beam.addLoudspeaker(stack[2].get());
    beam.clearLoudspeakers();
    EXPECT_EQ(beam.getNumLoudspeakers(), 0u);
    // Clearing three loudspeakers leaves a module count of 1, not 0, so the count alone does not
    // tell whether a beam is empty. The 0 above belongs to a beam that never had a loudspeaker.
    EXPECT_EQ(constraints->getModuleCount(), 1u);
}

TEST(BeamSteerImplTest, SetupDriversRecordsEveryDriverInOrder)
{
    ProbeBeam beam;
    const auto lower = makeModule({0.1, 0.3, 0.5}, 0.0, 0.6, 0.0);
    const auto upper = makeModule({0.2, 0.4}, 0.0, 0.6, 0.6);
    beam.addLoudspeaker(lower.get());
    beam.addLoudspeaker(upper.get());

    // Attaching the modules reached only the counting calculation, so the records have to be built
    // by hand.
    beam.setupDrivers();
    const auto records = beam.getDriverInformation();
    ASSERT_EQ(records.size(), 5u);
    // A position is the driver's height in its module plus the height of the module: the upper
    // module stands at 0.6, so 0.2 becomes 0.8 and 0.4 becomes 1.0. The transducer index starts
    // again at 0 for each module.
    const double expectedZ[] = {0.1, 0.3, 0.5, 0.8, 1.0};
    const std::int64_t expectedIndex[] = {0, 1, 2, 0, 1};
    for (std::size_t i = 0; i < records.size(); ++i)
    {
        EXPECT_NEAR(records[i].position, expectedZ[i], 1e-12) << i;
        EXPECT_EQ(records[i].transducerIndex, expectedIndex[i]) << i;
        EXPECT_EQ(records[i].loudspeakerIndex, 0) << i; // not numbered by a cluster
        EXPECT_EQ(records[i].gain, 1.0);
        EXPECT_EQ(records[i].delay, 0.0);
        EXPECT_EQ(records[i].steerDelay, 0.0);
        EXPECT_EQ(records[i].spreadDelay, 0.0);
    }
}

TEST(BeamSteerImplTest, OffsetDriversSubtractsTheChosenReference)
{
    ProbeBeam beam;
    struct Case
    {
        BeamSteer::OffsetType type;
        std::vector<double> expected;
    };
    // For positions 1, 2 and 4 the reference is 1, 2.5 or 4. The centre is the midpoint of the two
    // extremes, (1 + 4) / 2, not the mean of the drivers. An unknown type shifts nothing.
    const Case cases[] = {
        {BeamSteer::OffsetLowest, {0.0, 1.0, 3.0}},
        {BeamSteer::OffsetCentre, {-1.5, -0.5, 1.5}},
        {BeamSteer::OffsetHighest, {-3.0, -2.0, 0.0}},
        {static_cast<BeamSteer::OffsetType>(7), {1.0, 2.0, 4.0}},
    };
    for (const auto& c : cases)
    {
        // Set again for each case because offsetDrivers changes the positions in place.
        beam.setPositions({1.0, 2.0, 4.0});
        beam.offsetDrivers(c.type);
        EXPECT_EQ(positionsOf(beam), c.expected) << c.type;
    }

    // All negative: the highest becomes 0.
    beam.setPositions({-5.0, -3.0, -4.0});
    // The reference is -3, which gives -5 + 3 = -2, 0 and -1. A maximum search that started from 0
    // would miss it and leave the positions unshifted. The highest driver is also not the last one
    // here, so the order of the records must not matter.
    beam.offsetDrivers(BeamSteer::OffsetHighest);
    EXPECT_EQ(positionsOf(beam), (std::vector<double>{-2.0, 0.0, -1.0}));
}

TEST(BeamSteerImplTest, ShadingTapersToMinusNineDecibelsAndPowerIsCompensated)
{
    ProbeBeam beam;
    double steering = 0.0;
    beam.getBeamConstraints()->setSmoothing(true);
    beam.getBeamConstraints()->setSteering(steering);

    beam.setPositions({-1.0, 0.0, 1.0});
    beam.computeShade();
    auto records = beam.getDriverInformation();
    // One edge is compared with a written-out number and the other with kEdgeGain, so the constant
    // is checked as well.
    EXPECT_NEAR(records[0].gain, 0.35481338923357547, 1e-15);
    EXPECT_NEAR(records[1].gain, 1.0, 1e-15);
    EXPECT_NEAR(records[2].gain, kEdgeGain, 1e-15);

    // One common factor scales the gains: the squares sum to 1 + 2 * 0.1259 = 1.2518, so the
    // factor is sqrt(3 / 1.2518), about 1.548. The ratio between the edge and the middle stays as
    // it was.
    beam.compensateTotalPower();
    records = beam.getDriverInformation();
    EXPECT_NEAR(sumOfSquaredGains(records), 3.0, 1e-12);
    EXPECT_NEAR(records[0].gain / records[1].gain, kEdgeGain, 1e-12);

    // Half way out a raised cosine over [0, theta] sits at its middle angle.
    const double theta = std::acos(1.0 - 2.0 * kEdgeGain);
    // The middle driver lies at distance 1 of 2 from the centre. The angle runs from pi there
    // (gain 1) to theta, about 73.1 degrees, at the edge, where 0.5 - 0.5 cos(theta) gives
    // kEdgeGain again. Half way is 126.6 degrees, a gain of about 0.798.
    beam.setPositions({-2.0, 1.0, 2.0});
    beam.computeShade();
    records = beam.getDriverInformation();
    EXPECT_NEAR(records[1].gain, 0.5 - 0.5 * std::cos(M_PI - (M_PI - theta) / 2.0), 1e-12);

    // Smoothing off: every gain is 1.
    beam.getBeamConstraints()->setSmoothing(false);
    beam.computeShade();
    for (const auto& r : beam.getDriverInformation())
        EXPECT_EQ(r.gain, 1.0);

    // No drivers: nothing to compensate, nothing breaks.
    beam.setPositions({});
    // Driver count and sum of squares are both 0 here, so a factor formed from their ratio would
    // be undefined.
    beam.compensateTotalPower();
    EXPECT_TRUE(beam.getDriverInformation().empty());
}

TEST(BeamSteerImplTest, SteeringDelaysFollowThePlaneWave)
{
    ProbeBeam beam;
    const auto stack = moduleStack(2);
    beam.addLoudspeaker(stack[0].get());
    beam.addLoudspeaker(stack[1].get());
    double steering = degrees(10.0);
    beam.getBeamConstraints()->setSteering(steering);

    // The order matters: setupDrivers writes the positions, offsetDrivers moves the lowest to 0,
    // computeSteer turns them into steering delays, and computeFinalDelay forms the delay that is
    // read below. Without the offset the lowest driver would not start at 0.
    beam.setupDrivers();
    beam.offsetDrivers(BeamSteer::OffsetLowest);
    beam.computeSteer();
    beam.computeFinalDelay();

    // At 22 degC and 50 % the air model gives 345.287 m/s.
    const double c = Environment::instance().getSpeedOfSound();
    ASSERT_NEAR(c, 345.287, 5e-4);
    const auto heights = moduleDriverHeights();
    const auto records = beam.getDriverInformation();
    ASSERT_EQ(records.size(), 24u);
    for (std::size_t i = 0; i < records.size(); ++i)
    {
        // Integer division picks the module and the remainder the driver: record 13 is driver 1 of
        // the second module, at heights[1] + kModuleLength - heights[0]. At 10 degrees each metre
        // adds about 0.503 ms.
        const double z = heights[i % 12] + kModuleLength * (i / 12) - heights[0];
        EXPECT_NEAR(records[i].delay, z * std::sin(degrees(10.0)) / c, 1e-15) << i;
    }
    EXPECT_EQ(records.front().delay, 0.0);
}

TEST(BeamSteerImplTest, BandwidthChangesResizeTheCurve)
{
    ProbeBeam beam;
    beam.setArrayEqBandwidth(Bandwidth::ThirdOctave);
    EXPECT_EQ(beam.getArrayEqCurve().size(), 28u);

    beam.setArrayEqBandwidth(Bandwidth::Octave);
    EXPECT_EQ(beam.getArrayEqBandwidth(), Bandwidth::Octave);
    EXPECT_EQ(beam.getArrayEqCurve(), std::vector<double>(10, 1.0));

    // No band table entry: no curve, nothing to compute.
    beam.setArrayEqBandwidth(Bandwidth::Broadband);
    EXPECT_TRUE(beam.getArrayEqCurve().empty());
    EXPECT_FALSE(beam.computeArrayEq());

    // Coming back from the empty curve has to restore the full length, filled with 1.
    beam.setArrayEqBandwidth(Bandwidth::ThirdOctave);
    EXPECT_EQ(beam.getArrayEqCurve(), std::vector<double>(28, 1.0));
}

TEST(BeamSteerImplTest, ArrayEqCurveFollowsTheShelfAtTheBandCentres)
{
    ProbeBeam beam;
    beam.setEq(250.0, 1.5, -6.0);
    const auto curve = beam.getArrayEqCurve();
    const auto& centres = getBandTable().at(Bandwidth::ThirdOctave).centers;
    ASSERT_EQ(curve.size(), centres.size());
    std::vector<double> expected(centres.size());
    ASSERT_TRUE(arrayEqResponse(centres.data(), expected.data(), centres.size(), true, -6.0, 250.0, 1.5, 48000.0));
    // Compared exactly, which holds only if the beam evaluates the shelf with these very
    // arguments, 48000 included.
    EXPECT_EQ(curve, expected);
    // Normalised: a cut of 6 dB at low frequencies becomes a lift of 6 dB at the top.
    EXPECT_NEAR(curve.back(), std::pow(10.0, 6.0 / 20.0), 0.1);
    EXPECT_NEAR(curve.front(), 1.0, 0.05);

    // A tilt outside 0 ... 10 is refused: the values are stored, the curve stays.
    beam.setEq(500.0, 10.5, 3.0);
    EXPECT_EQ(beam.getArrayEqGain(), 3.0);
    EXPECT_EQ(beam.getArrayEqTilt(), 10.5);
    // Stored values and curve disagree after a refused tilt: the getters return the new setting
    // while the curve still belongs to the previous one.
    EXPECT_EQ(beam.getArrayEqCurve(), expected);
    EXPECT_FALSE(beam.computeArrayEq());

    // Gain 0 or no corner: flat, whatever the tilt.
    beam.setEq(500.0, 3.0, 0.0);
    EXPECT_EQ(beam.getArrayEqCurve(), std::vector<double>(28, 1.0));
    // Brings back a shaped curve first; otherwise the flat result after the next call could simply
    // be left over from the gain of 0.
    beam.setEq(250.0, 1.5, -6.0);
    beam.setEq(0.0, 1.5, -6.0);
    EXPECT_EQ(beam.getArrayEqCurve(), std::vector<double>(28, 1.0));
    // False does not say what became of the curve: without a corner it is flat, after a refused
    // tilt it is the old one.
    EXPECT_FALSE(beam.computeArrayEq());
}

TEST(BeamSteerImplTest, ConstraintAndAirChangesRecalculate)
{
    ProbeBeam beam;
    double steering = degrees(5.0);
    beam.getBeamConstraints()->setSteering(steering);
    // One steering change may calculate more than once, so the exact counts below start from a
    // fresh baseline.
    EXPECT_GE(beam.calculations, 1);

    const int before = beam.calculations;
    auto& air = Environment::instance();
    air.set(false, 30.0, 50.0);
    EXPECT_EQ(beam.calculations, before + 1);
    // Restores the default air and serves as the second change.
    air.set(false, 22.0, 50.0);
    EXPECT_EQ(beam.calculations, before + 2);
}

TEST(BeamSteerImplTest, DestroyedBeamNoLongerListens)
{
    auto beam = std::make_unique<ProbeBeam>();
    // This handle keeps the constraints alive after the beam is gone, so they can still be changed
    // below.
    const auto constraints = beam->getBeamConstraints();
    beam.reset();
    // Each would reach the destroyed beam if it were still registered.
    double steering = degrees(3.0);
    constraints->setSteering(steering);
    // Two different settings in a row, so that both are real changes and the second leaves the air
    // as other tests expect it.
    Environment::instance().set(false, 25.0, 40.0);
    Environment::instance().set(false, 22.0, 50.0);
    EXPECT_NEAR(constraints->getSteering(), degrees(3.0), 1e-12);
}
