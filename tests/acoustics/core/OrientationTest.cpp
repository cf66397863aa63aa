/*
 * Checks that constructing an Orientation limits roll and yaw to -pi..pi and pitch to -pi/2..pi/2,
 * turns NaN into zero, and defaults to zero angles.
 */
#include "acoustics/core/Orientation.h"
#include "acoustics/math/MathUtil.h"

#include <gtest/gtest.h>

#include <limits>

using namespace orvale::acoustics;

namespace {
using orvale::math::kHalfPi;
using orvale::math::kPi;
} // namespace

TEST(OrientationTest, ConstructorClampsEachAngleToItsRange)
{
    struct Case
    {
        double roll, pitch, yaw;
        double eRoll, ePitch, eYaw;
    };
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Angles are clamped, not wrapped: a yaw of 4 becomes pi, where wrapping would give 4 - 2 * pi
    // = -2.28. Infinities go to the nearer end.
    const Case cases[] = {
        {0.1, -0.2, 0.3, 0.1, -0.2, 0.3},
        {0, kHalfPi + 0.1, 4, 0, kHalfPi, kPi},
        {-4, -2, -4, -kPi, -kHalfPi, -kPi},
        {kPi, -kHalfPi, -kPi, kPi, -kHalfPi, -kPi}, // the ends themselves stay
        {inf, -inf, inf, kPi, -kHalfPi, kPi},
        {nan, nan, nan, 0, 0, 0},
    };
    for (const auto& c : cases) {
        const Orientation o(c.roll, c.pitch, c.yaw);
        EXPECT_EQ(o.getRoll(), c.eRoll);
        EXPECT_EQ(o.getPitch(), c.ePitch);
        EXPECT_EQ(o.getYaw(), c.eYaw);
    }
    const Orientation d;
    EXPECT_EQ(d.getRoll(), 0.0);
    EXPECT_EQ(d.getPitch(), 0.0);
    EXPECT_EQ(d.getYaw(), 0.0);
}
