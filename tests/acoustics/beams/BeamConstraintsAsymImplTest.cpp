/*
 * Checks the beam constraints that can be steered but not spread, comparing them with angles
 * worked out by hand. The tests get their object from the factory and drive it through setters
 * that take references: the result says whether a request was met as given, and a refused request
 * is overwritten with the value in force. Steering and top angle describe the same aim, linked by
 * the reference point C, whose offset depends on module count and smoothing.
 */
#include "ChangeRecorder.h"

#include "acoustics/beams/BeamConstraintsAsymImpl.h"
#include "acoustics/beams/BeamConstraintsFactory.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace orvale;
using namespace orvale::acoustics;

namespace {

constexpr double kDeg = 3.141592653589793 / 180.0;
// Half of 0.984f widened to double; the float's excess digits matter because EXPECT_DOUBLE_EQ
// allows only 4 ULPs.
constexpr double kHalfModule = 0.492000013589859;

std::shared_ptr<BeamConstraintsAsymImpl> makeAsym()
{
    return std::dynamic_pointer_cast<BeamConstraintsAsymImpl>(
        BeamConstraintsFactory::instance().getBeamConstraints(BeamSteer::AsymmetricalSteer));
}

// Direction of the top aiming point seen from C below the top end, by hand.
double steeringTowardsTop(double topAngle, double topDistance, double c)
{
    // The point lies topDistance * sin(topAngle) above the top end, hence c more above C. With 0
    // degrees, 15 m and c = 0.492 this gives atan(0.0328), about 1.8786 degrees.
    return std::atan((topDistance * std::sin(topAngle) + c) / (topDistance * std::cos(topAngle)));
}

} // namespace

TEST(BeamConstraintsAsymImplTest, NewObjectSteersAtTheDefaultPoint)
{
    auto c = makeAsym();
    ASSERT_NE(c, nullptr);
    EXPECT_TRUE(c->getSmoothing());
    EXPECT_EQ(c->getModuleCount(), 0u);
    EXPECT_DOUBLE_EQ(c->getCvalue(), kHalfModule);
    EXPECT_DOUBLE_EQ(c->getSteering(), std::atan(kHalfModule / 15.0));
    EXPECT_NEAR(c->getSteering() / kDeg, 1.8786, 1e-4);
    EXPECT_EQ(c->getSpreading(), 0.0);
    EXPECT_TRUE(c->supportsSteering());
    EXPECT_FALSE(c->supportsSpreading());
    EXPECT_TRUE(c->supportsSmoothing());
}

TEST(BeamConstraintsAsymImplTest, ReferenceOffsetDependsOnSmoothingAndModules)
{
    auto c = makeAsym();
    struct Case { unsigned modules; double offset; };
    for (const Case& k : {Case{1, 0.3}, Case{2, 0.85}, Case{3, 1.35}})
    {
        c->setModuleCount(k.modules);
        EXPECT_DOUBLE_EQ(c->getCvalue(), k.offset) << k.modules;
    }

    double top = 5 * kDeg;
    c->setTopAngle(top);
    // The expected values use the angle the object reports, so rounding in the setter cannot blur
    // the comparison.
    const double topAngle = c->getTopAngle();
    EXPECT_NEAR(c->getSteering(), steeringTowardsTop(topAngle, 15.0, 1.35), 1e-14);

    // Smoothing off: C becomes half a module; the top aiming point stays and
    // the steering changes.
    c->setSmoothing(false);
    EXPECT_DOUBLE_EQ(c->getCvalue(), kHalfModule);
    EXPECT_NEAR(c->getTopAngle(), topAngle, 1e-12);
    EXPECT_NEAR(c->getSteering(), steeringTowardsTop(topAngle, 15.0, kHalfModule), 1e-12);
}

TEST(BeamConstraintsAsymImplTest, SteeringAimsTheTopPointAlongTheRayFromC)
{
    auto c = makeAsym();
    c->setModuleCount(2);
    double steering = 10 * kDeg;
    double top = 0.0;
    double bottom = 0.0;
    EXPECT_TRUE(c->setSteering(steering, top, bottom));
    EXPECT_NEAR(c->getSteering(), 10 * kDeg, 1e-14);
    EXPECT_EQ(top, c->getTopAngle());

    // The top aiming point, seen from 0.85 m below the top end, lies at 10 degrees.
    const math::Vec3 point = c->getTopPoint();
    // With two modules C lies at 1.968 - 0.85 = 1.118 m.
    const double originHeight = c->getArrayLength() - 0.85;
    EXPECT_NEAR(std::atan2(point.z - originHeight, point.x), 10 * kDeg, 1e-12);

    // The top angle cannot go past what +-20 degrees of steering reach.
    double angle = 60 * kDeg;
    EXPECT_FALSE(c->setTopAngle(angle));
    EXPECT_DOUBLE_EQ(angle, c->getMaxTopAngle());
    EXPECT_NEAR(c->getSteering(), 20 * kDeg, 1e-12);
    angle = -60 * kDeg;
    EXPECT_FALSE(c->setTopAngle(angle));
    EXPECT_NEAR(c->getSteering(), -20 * kDeg, 1e-12);
}

TEST(BeamConstraintsAsymImplTest, BottomAngleStaysAtOrBelowTheTopAngle)
{
    auto c = makeAsym();
    c->setModuleCount(1);
    c->loadValues(math::Angle(5 * kDeg), 15.0, math::Angle(0.0), 15.0);
    ChangeRecorder recorder;
    c->addListener(&recorder);

    // Lowering the top from 5 to -3 degrees passes the bottom angle at 0, which is pulled along;
    // both changes share one notification.
    double top = -3 * kDeg;
    EXPECT_TRUE(c->setTopAngle(top));
    EXPECT_DOUBLE_EQ(c->getTopAngle(), -3 * kDeg);
    EXPECT_DOUBLE_EQ(c->getBottomAngle(), -3 * kDeg);
    EXPECT_EQ(recorder.count(), 1u);

    double bottom = 2 * kDeg;
    EXPECT_FALSE(c->setBottomAngle(bottom));
    EXPECT_DOUBLE_EQ(bottom, -3 * kDeg);
    EXPECT_DOUBLE_EQ(c->getBottomAngle(), -3 * kDeg);
    // The recorder is destroyed before c, so its raw pointer must be taken out first.
    c->removeListener(&recorder);
}

TEST(BeamConstraintsAsymImplTest, SpreadingIsAlwaysZero)
{
    auto c = makeAsym();
    double spreading = 5 * kDeg;
    EXPECT_FALSE(c->setSpreading(spreading));
    EXPECT_EQ(spreading, 0.0);
    EXPECT_EQ(c->getSpreading(), 0.0);

    // The sevens are markers: a top distance of zero gives no direction, so steering keeps its
    // marker while spreading is still set to zero.
    double steering = 7.0;
    spreading = 7.0;
    c->getSteerSpreadFromAngles(math::Angle(0.1), 0.0, math::Angle(0.0), 15.0, steering, spreading);
    EXPECT_EQ(steering, 7.0);
    EXPECT_EQ(spreading, 0.0);

    c->getSteerSpreadFromAngles(math::Angle(0.1), 10.0, math::Angle(0.0), 15.0, steering, spreading);
    EXPECT_DOUBLE_EQ(steering, steeringTowardsTop(0.1, 10.0, c->getCvalue()));
}
