/*
 * Checks the tolerant comparisons of doubles, IsEqual and IsZero, with values just inside and just
 * outside their limits. A relative tolerance covers large values and an absolute floor covers
 * values near zero.
 */
#include "acoustics/math/MathUtil.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace orvale::math;

namespace {

constexpr double eps = 2.220446049250313e-16; // 2^-52

struct EqualCase
{
    double a;
    double b;
    bool equal;
};

} // namespace

TEST(MathUtilTest, IsEqualFollowsTheRelativeAndAbsoluteTolerance)
{
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const EqualCase cases[] = {
        {1e-20, -1e-20, true},          // both below the absolute floor, signs differ
        {0.0, 1e-14, false},            // 1e-14 is above the floor 5.55e-15
        {0.0, 5.5e-15, true},
        {-5.6e-15, 0.0, false},
        {1.0, 1.0 + 20 * eps, true},
        {1.0, 1.0 + 25 * eps, true},    // d = 25 eps <= 25 eps * (1 + 25 eps)
        {1.0, 1.0 + 30 * eps, false},
        {1e10, 1e10 + 1e-5, true},      // bound 25 * 2^-52 * 1e10 = 5.55e-5
        {1e10, 1e10 + 1e-4, false},
        {-3.0, 3.0, false},
        {inf, inf, true},
        {inf, 1e308, false},
        {nan, nan, false},
        {nan, 0.0, false},
    };
    // Each pair is also tested in reverse, because the tolerance must not depend on which argument
    // comes first.
    for (const auto& c : cases) {
        EXPECT_EQ(IsEqual(c.a, c.b), c.equal) << c.a << " vs " << c.b;
        EXPECT_EQ(IsEqual(c.b, c.a), c.equal) << "symmetry " << c.b << " vs " << c.a;
    }
}

TEST(MathUtilTest, IsZeroHoldsExactlyBelowTheFloor)
{
    // The floor is 25 * 2^-52, about 5.55e-15, so 5.5e-15 counts as zero and 5.6e-15 does not.
    EXPECT_DOUBLE_EQ(kZeroFloor, 25.0 * eps);
    EXPECT_TRUE(IsZero(0.0));
    EXPECT_TRUE(IsZero(-0.0));
    EXPECT_TRUE(IsZero(5.5e-15));
    EXPECT_TRUE(IsZero(-5.5e-15));
    EXPECT_FALSE(IsZero(5.6e-15));
    EXPECT_FALSE(IsZero(-1e-14));
    // NaN must not pass as zero.
    EXPECT_FALSE(IsZero(std::numeric_limits<double>::quiet_NaN()));
}
