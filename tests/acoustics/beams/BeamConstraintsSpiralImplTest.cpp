#include "ChangeRecorder.h"

#include "acoustics/beams/BeamConstraintsFactory.h"
#include "acoustics/beams/BeamConstraintsSpiralImpl.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace orvale;
using namespace orvale::acoustics;

namespace {

constexpr double kDeg = 3.141592653589793 / 180.0;

std::shared_ptr<BeamConstraintsSpiralImpl> makeSpiral()
{
    return std::dynamic_pointer_cast<BeamConstraintsSpiralImpl>(
        BeamConstraintsFactory::instance().getBeamConstraints(BeamSteer::AsymmetricalSpiral));
}

void expectPoint(const math::Vec3& v, double x, double y)
{
    EXPECT_NEAR(v.x, x, 1e-12);
    EXPECT_NEAR(v.y, y, 1e-12);
    EXPECT_EQ(v.z, 0.0);
}

// Signed area spanned by a -> b and a -> p: zero when p lies on the line ab.
double cross(const math::Vec3& a, const math::Vec3& b, const math::Vec3& p)
{
    return (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
}

} // namespace

TEST(BeamConstraintsSpiralImplTest, NewObjectRegion)
{
    auto c = makeSpiral();
    ASSERT_NE(c, nullptr);
    // x of the top point is 15 m; the region's corners by hand:
    expectPoint(c->getVertex0(), 0.0, 0.0);
    expectPoint(c->getVertex1(), 15.0, 0.0);                          // top aiming point
    expectPoint(c->getVertex2(), 15.0, -15.0 * std::tan(20 * kDeg)); // on the -20 degree ray
    expectPoint(c->getVertex3(), 0.35 * 15.0, -0.25 * 15.0);
    expectPoint(c->getVertex4(), 1.4, 0.0);
    expectPoint(c->getVertex5(), 1.4, 1.4 * -3.75 / 5.25);
    EXPECT_NEAR(c->getVertex2().y, -5.459553513993035, 1e-12);
    EXPECT_NEAR(c->getVertex5().y, -1.0, 1e-12);

    EXPECT_TRUE(c->isValid(math::Angle(0.0), 15.0)); // the bottom point lies on V1
    EXPECT_FALSE(c->supportsSteering());
    EXPECT_FALSE(c->supportsSpreading());
    EXPECT_FALSE(c->supportsSmoothing());
}

TEST(BeamConstraintsSpiralImplTest, AngleLimits)
{
    auto c = makeSpiral();
    for (unsigned modules : {1u, 2u, 3u})
    {
        c->setModuleCount(modules);
        EXPECT_DOUBLE_EQ(c->getMaxTopAngle(), (modules == 1 ? 15 : 20) * kDeg) << modules;
        EXPECT_DOUBLE_EQ(c->getMinTopAngle(), -20 * kDeg);
        EXPECT_DOUBLE_EQ(c->getMinBottomAngle(), -50 * kDeg);
    }
    // The bottom point may rise at most to the top point as seen from the bottom end.
    c->loadValues(math::Angle(5 * kDeg), 12.0, math::Angle(-10 * kDeg), 10.0);
    const double expected = std::atan((12 * std::sin(5 * kDeg) + c->getArrayLength()) / (12 * std::cos(5 * kDeg)));
    EXPECT_DOUBLE_EQ(c->getMaxBottomAngle(), expected);

    double steering = 5 * kDeg;
    EXPECT_FALSE(c->setSteering(steering));
    EXPECT_EQ(c->getSteering(), 0.0);
}

TEST(BeamConstraintsSpiralImplTest, ValidityOfPointsOnAndNearTheBoundary)
{
    auto c = makeSpiral();
    struct Case { double x, y; bool valid; };
    const Case cases[] = {
        {10.0, -2.0, true},     // inside
        {1.4, -0.5, true},      // on the vertical edge V5-V4
        {1.39, -0.5, false},    // just in front of it
        {1.4, 0.5, false},      // above V4 on the same vertical line
        {5.25, -3.75, true},    // the corner V3
        {15.0, -3.0, true},     // on the vertical edge V1-V2
        {15.01, -3.0, false},
        {8.0, 0.01, false},     // above the top edge
        {8.0, -6.0, false},     // below the bottom edges
    };
    for (const Case& k : cases)
    {
        SCOPED_TRACE(testing::Message() << k.x << ", " << k.y);
        EXPECT_EQ(c->isValid(math::Vec3(k.x, k.y, 0.0)), k.valid);
    }
    EXPECT_TRUE(BeamConstraintsSpiralImpl::pointIsOnLine(math::Vec3(1.4, -0.2, 0), c->getVertex5(), c->getVertex4()));
    EXPECT_FALSE(BeamConstraintsSpiralImpl::pointIsOnLine(math::Vec3(1.4, -0.2, 0), c->getVertex1(), c->getVertex2()));
}

TEST(BeamConstraintsSpiralImplTest, BottomAngleOutsideTheRegionMovesOntoItsEdge)
{
    auto c = makeSpiral();
    ChangeRecorder recorder;
    c->addListener(&recorder);

    double angle = -60 * kDeg;
    EXPECT_FALSE(c->setBottomAngle(angle));
    EXPECT_NEAR(angle / kDeg, -26.08, 0.01);
    EXPECT_GE(recorder.count(), 1u);

    // The stored point, re-validated with the kept distance, ends on the edge V2-V3.
    const math::Vec3 point = c->getBottomPoint();
    EXPECT_NEAR(point.x, 13.711, 1e-3);
    EXPECT_NEAR(point.z, -5.234, 1e-3);
    const math::Vec3 p(point.x, point.z, 0.0);
    EXPECT_NEAR(cross(c->getVertex2(), c->getVertex3(), p), 0.0, 1e-9);
    EXPECT_TRUE(c->isValid(math::Angle(c->getBottomAngle()), c->getBottomDistance()));
    c->removeListener(&recorder);
}

TEST(BeamConstraintsSpiralImplTest, BottomValuesAndDistanceAreMovedIntoTheRegion)
{
    auto c = makeSpiral();
    c->setModuleCount(2);

    // A point far below the region: both values move to the closest boundary point.
    double angle = -45 * kDeg;
    double distance = 30.0;
    EXPECT_FALSE(c->setBottomValues(angle, distance));
    EXPECT_GT(angle, -45 * kDeg);
    EXPECT_LT(distance, 30.0);
    EXPECT_TRUE(c->isValid(math::Angle(c->getBottomAngle()), c->getBottomDistance()));

    // A valid point is kept as it is.
    angle = -10 * kDeg;
    distance = 8.0;
    EXPECT_TRUE(c->setBottomValues(angle, distance));
    EXPECT_DOUBLE_EQ(c->getBottomAngle(), -10 * kDeg);
    EXPECT_DOUBLE_EQ(c->getBottomDistance(), 8.0);

    // Too far along the same direction: the distance is pulled back.
    EXPECT_FALSE(c->setBottomDistance(40.0));
    EXPECT_TRUE(c->isValid(math::Angle(c->getBottomAngle()), c->getBottomDistance()));
    EXPECT_LT(c->getBottomDistance(), 40.0);
}

TEST(BeamConstraintsSpiralImplTest, RegionFollowsTheTopPointAndTheModuleCount)
{
    auto c = makeSpiral();
    c->setModuleCount(2);
    const double length = c->getArrayLength();
    expectPoint(c->getVertex1(), 15.0, length);
    expectPoint(c->getVertex3(), 0.375 * 15.0, -0.26 * 15.0);
    expectPoint(c->getVertex4(), 1.4, 1.4 * length / 15.0);

    double top = 10 * kDeg;
    double distance = 20.0;
    c->setTopValues(top, distance);
    const double x = 20.0 * std::cos(10 * kDeg);
    expectPoint(c->getVertex1(), x, 20.0 * std::sin(10 * kDeg) + length);
    expectPoint(c->getVertex2(), x, -std::tan(20 * kDeg) * x);

    // A hypothetical top point leaves the stored region alone.
    math::Vec3 p1, p2, p3, p4, p5;
    c->getPointsFromTopValues(math::Angle(0.0), 10.0, p1, p2, p3, p4, p5);
    expectPoint(p3, 10.0, length);
    expectPoint(p5, 0.375 * 10.0, -2.6);
    expectPoint(c->getVertex1(), x, 20.0 * std::sin(10 * kDeg) + length);
}

TEST(BeamConstraintsSpiralImplTest, ModuleCountChangeRevalidatesBeforeNotifying)
{
    auto c = makeSpiral();
    c->setModuleCount(3);
    // A bottom point valid for three modules (the lower front corner moves with the count).
    double angle = std::atan2(-0.25 * 15.0, 0.35 * 15.0);
    double distance = std::hypot(0.35 * 15.0, 0.25 * 15.0);
    EXPECT_TRUE(c->setBottomValues(angle, distance));

    ChangeRecorder recorder;
    bool validWhenNotified = false;
    recorder.hook = [&] {
        validWhenNotified = c->isValid(math::Angle(c->getBottomAngle()), c->getBottomDistance());
    };
    c->addListener(&recorder);
    c->setModuleCount(1); // V3 rises to (5.25, -3.15): the old corner lies outside
    ASSERT_GE(recorder.count(), 1u);
    EXPECT_TRUE(validWhenNotified);
    EXPECT_FALSE(c->isValid(math::Vec3(0.35 * 15.0, -0.25 * 15.0, 0.0)));
    c->removeListener(&recorder);
}
