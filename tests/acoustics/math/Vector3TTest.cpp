/*
 * Covers the arithmetic of Vec3 and the two thresholds that other code leans on: a tolerance in
 * operator== and a floor below which a length counts as 0. EXPECT_EQ on two Vec3 values goes
 * through that tolerant comparison, so tests needing exact results compare single components.
 */
#include "acoustics/math/Vector3T.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <limits>
#include <stdexcept>

using namespace orvale::math;

TEST(Vector3TTest, ArithmeticDotAndCross)
{
    const Vec3 a(1, 2, 3);
    const Vec3 b(4, 5, 6);
    EXPECT_EQ(Vec3(), Vec3(0, 0, 0));
    EXPECT_EQ(a + b, Vec3(5, 7, 9));
    EXPECT_EQ(b - a, Vec3(3, 3, 3));
    EXPECT_EQ(a * 2.0, Vec3(2, 4, 6));
    EXPECT_EQ(2.0 * a, Vec3(2, 4, 6));
    EXPECT_EQ(b / 2.0, Vec3(2, 2.5, 3));
    EXPECT_EQ(-a, Vec3(-1, -2, -3));
    EXPECT_DOUBLE_EQ(a.Dot(b), 32.0); // 4 + 10 + 18
    // (2*6 - 3*5, 3*4 - 1*6, 1*5 - 2*4)
    EXPECT_EQ(a.Cross(b), Vec3(-3, 6, -3));
    EXPECT_EQ(Vec3(1, 0, 0).Cross(Vec3(0, 1, 0)), Vec3(0, 0, 1)); // right-handed
    EXPECT_DOUBLE_EQ(a[0], 1.0);
    EXPECT_DOUBLE_EQ(a[2], 3.0);
    EXPECT_THROW(a[3], std::out_of_range);
}

TEST(Vector3TTest, EqualityIsTolerantPerComponent)
{
    EXPECT_EQ(Vec3(1, 2, 3), Vec3(1 + 1e-16, 2, 3));
    // Opposite signs rule out a purely relative tolerance; near 0 an absolute one must apply, wide
    // enough for 2e-20 yet below the 1e-14 rejected further down.
    EXPECT_EQ(Vec3(1e-20, 0, 0), Vec3(-1e-20, 0, 0));
    EXPECT_NE(Vec3(1, 2, 3), Vec3(1, 2, 3.000001));
    EXPECT_NE(Vec3(0, 0, 0), Vec3(0, 1e-14, 0));
}

TEST(Vector3TTest, LengthAndNormalizedHonourTheZeroFloor)
{
    EXPECT_DOUBLE_EQ(Vec3(3, 4, 12).Length(), 13.0);
    EXPECT_EQ(Vec3(3, 4, 12).Normalized(), Vec3(3.0 / 13, 4.0 / 13, 12.0 / 13));

    // squared length 1e-16 is below 25 * 2^-52, so the length is exactly 0
    EXPECT_EQ(Vec3(1e-8, 0, 0).Length(), 0.0);
    const Vec3 tiny = Vec3(1e-8, 0, 0).Normalized();
    // Checked as plain doubles, since the tolerant Vec3 comparison would also accept a leftover
    // such as 1e-20.
    EXPECT_EQ(tiny.x, 0.0);
    EXPECT_EQ(tiny.y, 0.0);
    EXPECT_EQ(tiny.z, 0.0);

    // squared length 1e-14 is above the floor
    EXPECT_DOUBLE_EQ(Vec3(1e-7, 0, 0).Length(), 1e-7);
    EXPECT_EQ(Vec3(1e-7, 0, 0).Normalized(), Vec3(1, 0, 0));

    const Vec3 zero = Vec3().Normalized();
    // Dividing by a zero length would give 0 / 0 = NaN in each component, so the floor must be
    // handled before the division.
    EXPECT_FALSE(std::isnan(zero.x) || std::isnan(zero.y) || std::isnan(zero.z));
    EXPECT_EQ(zero, Vec3());
}

TEST(Vector3TTest, IsFiniteRejectsAnyInfinityOrNaN)
{
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_TRUE(Vec3(1e308, -1e308, 0).IsFinite());
    for (std::size_t i = 0; i < 3; ++i) {
        for (double bad : {inf, -inf, nan}) {
            Vec3 v(1, 2, 3);
            // Each pass starts from a finite vector and spoils one component, so every index is
            // tested with both infinities and NaN.
            v[i] = bad;
            EXPECT_FALSE(v.IsFinite()) << "component " << i << " = " << bad;
        }
    }
}
