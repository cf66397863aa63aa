/*
 * Checks that angles convert between degrees and radians and support sine, addition, scaling and
 * comparison.
 */
#include "acoustics/math/Angle.h"

#include <gtest/gtest.h>

using namespace orvale::math;

TEST(AngleTest, ConvertsBetweenDegreesAndRadians)
{
    EXPECT_DOUBLE_EQ(Angle::FromDegrees(180.0).Radians(), 3.141592653589793);
    EXPECT_DOUBLE_EQ(Angle(1.5707963267948966).Degrees(), 90.0);
    EXPECT_DOUBLE_EQ(Angle::FromDegrees(-20.0).Radians(), -20.0 * 3.141592653589793 / 180.0);
    EXPECT_DOUBLE_EQ(Angle().Radians(), 0.0);

    Angle a = Angle::FromDegrees(30.0);
    EXPECT_NEAR(a.Sin(), 0.5, 1e-15);
    // Adding in place gives 30 + 60 = 90 degrees, which doubles to 180 below.
    a += Angle::FromDegrees(60.0);
    EXPECT_EQ(a, Angle(kHalfPi));
    EXPECT_DOUBLE_EQ((2.0 * a).Degrees(), 180.0);
    EXPECT_LT(Angle(0.1), Angle(0.2));
}
