#include "ChangeRecorder.h"

#include "acoustics/beams/BeamConstraintsFactory.h"
#include "acoustics/beams/BeamConstraintsSymImpl.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace orvale;
using namespace orvale::acoustics;

namespace {

constexpr double kDeg = 3.141592653589793 / 180.0;
constexpr double kC = 0.492000013589859;       // half of the 0.984f module
constexpr double kModule = 0.984000027179718;

std::shared_ptr<BeamConstraintsSymImpl> makeSym()
{
    return std::dynamic_pointer_cast<BeamConstraintsSymImpl>(
        BeamConstraintsFactory::instance().getBeamConstraints(BeamSteer::SymmetricalSpreadSteer));
}

// Direction in which the top aiming point is seen from C below the top end of
// the array: the upper edge of the beam.
double upperEdgeOf(const BeamConstraints& c)
{
    const math::Vec3 top = c.getTopPoint();
    const double originHeight = c.getArrayLength() - kC;
    return std::atan2(top.z - originHeight, top.x);
}

} // namespace

TEST(BeamConstraintsSymImplTest, NewObjectAimsAtTheDefaultPoints)
{
    auto c = makeSym();
    ASSERT_NE(c, nullptr);
    EXPECT_DOUBLE_EQ(c->getCvalue(), kC);
    EXPECT_DOUBLE_EQ(c->getSpreading(), 0.03278824597460577);
    EXPECT_DOUBLE_EQ(c->getSteering(), 0.03278824597460577 / 2);
    EXPECT_TRUE(c->supportsSteering());
    EXPECT_TRUE(c->supportsSpreading());
    EXPECT_TRUE(c->supportsSmoothing());
}

TEST(BeamConstraintsSymImplTest, AimingAngleLimitsOfOneModule)
{
    auto c = makeSym();
    c->setModuleCount(1);
    c->loadValues(math::Angle(0.0), 15.0, math::Angle(0.0), 15.0);

    const double edge = std::atan(kModule / 15.0); // 3.7532 degrees
    EXPECT_NEAR(edge / kDeg, 3.7532, 1e-4);
    EXPECT_DOUBLE_EQ(c->getMaxTopAngle(), 30 * kDeg);
    EXPECT_DOUBLE_EQ(c->getMinTopAngle(), -edge);
    EXPECT_DOUBLE_EQ(c->getMaxBottomAngle(), edge);
    EXPECT_DOUBLE_EQ(c->getMinBottomAngle(), -30 * kDeg);

    double angle = 50 * kDeg;
    EXPECT_FALSE(c->setTopAngle(angle));
    EXPECT_DOUBLE_EQ(angle, 30 * kDeg);
    angle = -10 * kDeg;
    EXPECT_FALSE(c->setBottomAngle(angle));
    // With the top angle at 30 degrees the bottom angle may open at most 30 degrees below it.
    EXPECT_NEAR(angle, 0.0, 1e-15);
}

TEST(BeamConstraintsSymImplTest, SteeringAndSpreadingGiveTheEdgeDirections)
{
    auto c = makeSym();
    double steering = 10 * kDeg;
    double spreading = 20 * kDeg;
    double top = 0.0;
    double bottom = 0.0;
    EXPECT_TRUE(c->setSteering(steering));
    EXPECT_TRUE(c->setSpreading(spreading, top, bottom));

    EXPECT_NEAR(bottom, 0.0, 1e-15);
    EXPECT_NEAR(top, 20 * kDeg - std::asin(kC * std::cos(20 * kDeg) / 15.0), 1e-14);
    EXPECT_EQ(top, c->getTopAngle());
    EXPECT_EQ(bottom, c->getBottomAngle());
    // The top aiming point lies on the upper edge (steering + spreading / 2).
    EXPECT_NEAR(upperEdgeOf(*c), 20 * kDeg, 1e-12);
}

TEST(BeamConstraintsSymImplTest, AimingPointsRoundTripThroughSteeringAndSpreading)
{
    auto c = makeSym();
    c->setModuleCount(2);
    double topAngle = 10 * kDeg;
    double topDistance = 20.0;
    double bottomAngle = -15 * kDeg;
    double bottomDistance = 12.0;
    double steering = 0.0;
    double spreading = 0.0;
    EXPECT_TRUE(c->setTopValues(topAngle, topDistance));
    EXPECT_TRUE(c->setBottomValues(bottomAngle, bottomDistance, steering, spreading));

    // The upper edge from C below the top end through the top point, by hand.
    const double alpha = std::atan((20.0 * std::sin(10 * kDeg) + kC) / (20.0 * std::cos(10 * kDeg)));
    EXPECT_NEAR(steering, (alpha - 15 * kDeg) / 2, 1e-14);
    EXPECT_NEAR(spreading, alpha + 15 * kDeg, 1e-14);

    // The answer without changing the object agrees.
    double s2 = 0.0;
    double p2 = 0.0;
    c->getSteerSpreadFromAngles(math::Angle(10 * kDeg), 20.0, math::Angle(-15 * kDeg), 99.0, s2, p2);
    EXPECT_DOUBLE_EQ(s2, steering);
    EXPECT_DOUBLE_EQ(p2, spreading);

    // And back: the same steering and spreading on a fresh object at the same
    // top distance aim at the same angles.
    auto d = makeSym();
    d->setModuleCount(2);
    d->setTopDistance(20.0);
    d->setSteering(steering);
    d->setSpreading(spreading);
    EXPECT_NEAR(d->getTopAngle(), 10 * kDeg, 1e-12);
    EXPECT_NEAR(d->getBottomAngle(), -15 * kDeg, 1e-12);
}

TEST(BeamConstraintsSymImplTest, SteerSpreadFromAnglesLeavesOutputsForAZeroDistance)
{
    auto c = makeSym();
    double steering = 123.0;
    double spreading = 456.0;
    c->getSteerSpreadFromAngles(math::Angle(0.1), 0.0, math::Angle(0.0), 15.0, steering, spreading);
    EXPECT_EQ(steering, 123.0);
    EXPECT_EQ(spreading, 456.0);
}

TEST(BeamConstraintsSymImplTest, SpreadingLimitFollowsTheModuleCount)
{
    auto c = makeSym();
    ChangeRecorder recorder;
    c->addListener(&recorder);

    c->setModuleCount(2);
    double spreading = 35 * kDeg;
    EXPECT_TRUE(c->setSpreading(spreading));
    EXPECT_DOUBLE_EQ(c->getSpreading(), 35 * kDeg);
    const double steering = c->getSteering();

    // Down to one module: the spreading is clamped to 30 degrees and the
    // aiming angles follow.
    recorder.clear();
    c->setModuleCount(1);
    EXPECT_GE(recorder.count(), 1u);
    EXPECT_DOUBLE_EQ(c->getSpreading(), 30 * kDeg);
    EXPECT_DOUBLE_EQ(c->getSteering(), steering);
    EXPECT_NEAR(c->getBottomAngle(), steering - 15 * kDeg, 1e-15);
    EXPECT_NEAR(upperEdgeOf(*c), steering + 15 * kDeg, 1e-12);

    spreading = 35 * kDeg;
    EXPECT_FALSE(c->setSpreading(spreading));
    EXPECT_DOUBLE_EQ(spreading, 30 * kDeg);
    c->removeListener(&recorder);
}

TEST(BeamConstraintsSymImplTest, SmoothingKeepsTheAimingAngles)
{
    auto c = makeSym();
    c->setModuleCount(3);
    double top = 12 * kDeg;
    double bottom = -8 * kDeg;
    c->setTopAngle(top);
    c->setBottomAngle(bottom);
    ChangeRecorder recorder;
    c->addListener(&recorder);

    c->setSmoothing(true);
    EXPECT_TRUE(c->getSmoothing());
    EXPECT_EQ(recorder.count(), 1u);
    EXPECT_NEAR(c->getTopAngle(), 12 * kDeg, 1e-12);
    EXPECT_NEAR(c->getBottomAngle(), -8 * kDeg, 1e-12);
    c->setSmoothing(true);
    EXPECT_EQ(recorder.count(), 1u);
    c->removeListener(&recorder);
}
