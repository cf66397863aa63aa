#include "BeamTestSupport.h"

#include "acoustics/beams/ArrayEqResponse.h"
#include "acoustics/beams/BeamSteerSymImpl.h"
#include "acoustics/core/Environment.h"
#include "acoustics/core/FrequencyBands.h"

#include <gtest/gtest.h>

using namespace beamtest;

namespace {

struct SymBeam
{
    explicit SymBeam(int modules) : SymBeam(moduleStack(modules)) {}
    explicit SymBeam(std::vector<std::shared_ptr<LoudspeakerImpl>> modules) : stack(std::move(modules))
    {
        for (const auto& m : stack)
            beam.addLoudspeaker(m.get());
        beam.calculateBeam();
    }
    void steer(double deg)
    {
        double a = degrees(deg);
        beam.getBeamConstraints()->setSteering(a);
    }
    void spread(double deg)
    {
        double a = degrees(deg);
        beam.getBeamConstraints()->setSpreading(a);
    }
    std::vector<std::shared_ptr<LoudspeakerImpl>> stack;
    BeamSteerSymImpl beam;
};

double speedOfSound()
{
    return Environment::instance().getSpeedOfSound();
}

} // namespace

TEST(BeamSteerSymImplTest, UnsteeredUnspreadBeamHasNoDelays)
{
    SymBeam b(2);
    b.steer(0.0);
    b.spread(0.0);
    const auto records = b.beam.getDriverInformation();
    ASSERT_EQ(records.size(), 24u);
    for (const auto& r : records)
    {
        EXPECT_EQ(r.delay, 0.0);
        EXPECT_EQ(r.gain, 1.0);
    }
    // Positions are measured from the middle of the array.
    EXPECT_NEAR(records.front().position, -records.back().position, 1e-12);

    // With smoothing the gains still follow the taper and the power compensation.
    b.beam.getBeamConstraints()->setSmoothing(true);
    const auto shaded = b.beam.getDriverInformation();
    EXPECT_NEAR(sumOfSquaredGains(shaded), 24.0, 1e-9);
    EXPECT_NEAR(shaded.front().gain, shaded.back().gain, 1e-12);
    // By hand: the raised cosine runs from angle pi at the middle to theta = acos(1 - 2a)
    // at the ends (a = -9 dB), so a driver at distance p from the middle of a beam whose
    // ends lie at distance m sits at the angle pi - (pi - theta) p / m.
    const double a = std::pow(10.0, -9.0 / 20.0);
    const double theta = std::acos(1.0 - 2.0 * a);
    const double m = (kModuleLength * 2 - kModuleLength / 12) / 2;
    const double p = kModuleLength / 24;
    const double inner = 0.5 - 0.5 * std::cos(M_PI - (M_PI - theta) * p / m);
    EXPECT_NEAR(shaded.front().gain / shaded[11].gain, a / inner, 1e-12);
    for (const auto& r : shaded)
        EXPECT_EQ(r.delay, 0.0);
}

TEST(BeamSteerSymImplTest, SteeringAloneGivesThePlaneWaveRamp)
{
    SymBeam b(1);
    b.spread(0.0);
    b.steer(10.0);
    const auto records = b.beam.getDriverInformation();
    const auto heights = moduleDriverHeights();
    ASSERT_EQ(records.size(), 12u);
    for (std::size_t i = 0; i < records.size(); ++i)
    {
        EXPECT_NEAR(records[i].delay, (heights[i] - heights[0]) * std::sin(degrees(10.0)) / speedOfSound(), 1e-15);
        EXPECT_EQ(records[i].spreadDelay, 0.0);
    }
    EXPECT_EQ(records[0].delay, 0.0);

    // Steering downward reverses the ramp: the top driver leads.
    b.steer(-10.0);
    const auto down = b.beam.getDriverInformation();
    EXPECT_EQ(down.back().delay, 0.0);
    EXPECT_NEAR(down.front().delay, (heights.back() - heights.front()) * std::sin(degrees(10.0)) / speedOfSound(),
                1e-15);
}

TEST(BeamSteerSymImplTest, SpreadingCurvesTheArrayIntoTheTargetArc)
{
    SymBeam b(1);
    b.steer(0.0);
    b.spread(20.0);

    // One module, smoothing off: the arc opens 5.4609 + 1.0079 * 20 - 0.0017661 * 400 degrees.
    const double arc = degrees(24.91246);
    EXPECT_NEAR(b.beam.getTargetArcAngle(), arc, 1e-12);

    // By hand: the 12 drivers lie on a chord of length span, bent into a circle of
    // radius R = (span / 2) / sin(arc / 2). A driver at distance p from the middle of the
    // chord lies behind the arc's apex by the sagitta R - sqrt(R^2 - p^2); the apex
    // driver fires last, the ends first.
    const auto heights = moduleDriverHeights();
    const double span = heights.back() - heights.front();
    const double radius = (span / 2.0) / std::sin(arc / 2.0);
    const double middle = (heights.back() + heights.front()) / 2.0;
    const double endSag = radius - std::sqrt(radius * radius - (span / 2) * (span / 2));
    const double innerP = (heights[6] - heights[5]) / 2.0;
    const double innerSag = radius - std::sqrt(radius * radius - innerP * innerP);

    const auto records = b.beam.getDriverInformation();
    ASSERT_EQ(records.size(), 12u);
    for (std::size_t i = 0; i < records.size(); ++i)
    {
        const double p = heights[i] - middle;
        const double sag = radius - std::sqrt(radius * radius - p * p);
        EXPECT_NEAR(records[i].delay, (sag - innerSag) / speedOfSound(), 1e-13) << i;
        EXPECT_NEAR(records[i].position, p, 1e-12);
    }
    // The two ends are delayed equally and the most, the two drivers next to the middle not at all.
    EXPECT_NEAR(records.front().delay, records.back().delay, 1e-15);
    EXPECT_NEAR(records.front().delay, (endSag - innerSag) / speedOfSound(), 1e-13);
    EXPECT_EQ(std::min(records[5].delay, records[6].delay), 0.0);
}

TEST(BeamSteerSymImplTest, OneDegreeOfSpreadingIsStillStraight)
{
    SymBeam b(1);
    b.steer(0.0);
    b.spread(1.0);
    for (const auto& r : b.beam.getDriverInformation())
        EXPECT_EQ(r.spreadDelay, 0.0);
    b.spread(1.01);
    double largest = 0.0;
    for (const auto& r : b.beam.getDriverInformation())
        largest = std::max(largest, r.spreadDelay);
    EXPECT_GT(largest, 0.0);
}

TEST(BeamSteerSymImplTest, ArcCoefficientsExistForOneToThreeModules)
{
    BeamSteerSymImpl beam;
    EXPECT_EQ(beam.getP1value(false, 1), -0.0017661);
    EXPECT_EQ(beam.getP2value(true, 2), 0.95441);
    EXPECT_EQ(beam.getP3value(true, 3), 0.93714);
    EXPECT_EQ(beam.getP3value(false, 3), 1.3001);
    for (unsigned n : {0u, 4u})
    {
        EXPECT_EQ(beam.getP1value(false, n), 0.0);
        EXPECT_EQ(beam.getP2value(true, n), 0.0);
        EXPECT_EQ(beam.getP3value(false, n), 0.0);
    }
    // Without modules the arc is closed and no spreading delays arise.
    EXPECT_EQ(beam.getTargetArcAngle(), 0.0);
}

TEST(BeamSteerSymImplTest, ArrayEqComesFromTheSpreadTable)
{
    // The "QLA40" spread table holds, every 5 degrees, for one module without shading:
    // corner 90 + 40 s Hz, tilt 3 s and boost -6 s dB with s = spreading / 40 degrees.
    SymBeam b(qla40Array(1));
    ASSERT_EQ(b.stack.size(), 1u);
    b.steer(0.0);
    b.spread(12.5);
    EXPECT_NEAR(b.beam.getArrayEqFreq(), 90.0 + 40.0 * 12.5 / 40.0, 1e-9);
    EXPECT_NEAR(b.beam.getArrayEqTilt(), 3.0 * 12.5 / 40.0, 1e-12);
    EXPECT_NEAR(b.beam.getArrayEqGain(), -6.0 * 12.5 / 40.0, 1e-12);
    const auto& centres = getBandTable().at(Bandwidth::ThirdOctave).centers;
    std::vector<double> expected(centres.size());
    ASSERT_TRUE(arrayEqResponse(centres.data(), expected.data(), centres.size(), true, b.beam.getArrayEqGain(),
                                b.beam.getArrayEqFreq(), b.beam.getArrayEqTilt(), 48000.0));
    EXPECT_EQ(b.beam.getArrayEqCurve(), expected);

    // Shading on: tilt 0.5 and boost 1.5 dB further down.
    b.beam.getBeamConstraints()->setSmoothing(true);
    EXPECT_NEAR(b.beam.getArrayEqTilt(), 3.0 * 12.5 / 40.0 + 0.5, 1e-12);
    EXPECT_NEAR(b.beam.getArrayEqGain(), -6.0 * 12.5 / 40.0 - 1.5, 1e-12);

    // Steering 0 and spreading 0 still fetch the EQ.
    b.spread(0.0);
    EXPECT_NEAR(b.beam.getArrayEqGain(), -1.5, 1e-12);
    EXPECT_NEAR(b.beam.getArrayEqFreq(), 90.0, 1e-12);
}

TEST(BeamSteerSymImplTest, MissingEqTableGivesAFlatEq)
{
    // Modules without tables.
    SymBeam plain(1);
    plain.spread(20.0);
    EXPECT_EQ(plain.beam.getArrayEqGain(), 0.0);
    EXPECT_EQ(plain.beam.getArrayEqFreq(), 0.0);
    EXPECT_EQ(plain.beam.getArrayEqCurve(), std::vector<double>(28, 1.0));

    // A model whose spread algorithm names an EQ entry that the file lacks.
    auto model = orvale::orvgen::minimalModel("NoEq", "Test");
    ASSERT_EQ((*model.main.algorithms)[0].name, "symmetricalspreadsteer");
    (*model.main.algorithms)[0].dataFile = std::string("Missing.xml");
    const auto prototype = loadModel(model);
    ASSERT_TRUE(prototype);
    SymBeam broken({std::make_shared<LoudspeakerImpl>(*prototype)});
    broken.spread(20.0);
    EXPECT_EQ(broken.beam.getArrayEqGain(), 0.0);
    EXPECT_EQ(broken.beam.getArrayEqFreq(), 0.0);
    EXPECT_EQ(broken.beam.getArrayEqCurve(), std::vector<double>(28, 1.0));
}
