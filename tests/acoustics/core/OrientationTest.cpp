#include "acoustics/core/Orientation.h"

#include <gtest/gtest.h>

#include <limits>

using namespace orvale::acoustics;

namespace {
constexpr double pi = 3.141592653589793;
constexpr double halfPi = 1.5707963267948966;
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
    const Case cases[] = {
        {0.1, -0.2, 0.3, 0.1, -0.2, 0.3},
        {0, halfPi + 0.1, 4, 0, halfPi, pi},
        {-4, -2, -4, -pi, -halfPi, -pi},
        {pi, -halfPi, -pi, pi, -halfPi, -pi}, // the ends themselves stay
        {inf, -inf, inf, pi, -halfPi, pi},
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
