/*
 * Checks time conversion between microseconds, milliseconds and seconds, for single values, for
 * arrays changed in place and for arrays written to a separate output. A scalar with an unknown
 * unit comes back unchanged, while the array forms report refusal by returning false.
 */
#include "acoustics/core/Time.h"

#include <gtest/gtest.h>

using orvale::acoustics::Time;
using Unit = Time::Unit;

TEST(TimeTest, ScalarFactorsAndUnknownUnits)
{
    EXPECT_DOUBLE_EQ(Time::convert(Unit::Microseconds, 250.0, Unit::Seconds), 250e-6);
    EXPECT_DOUBLE_EQ(Time::convert(Unit::Seconds, 0.25, Unit::Microseconds), 250000.0);
    EXPECT_DOUBLE_EQ(Time::convert(Unit::Milliseconds, 3.0, Unit::Seconds), 0.003);
    EXPECT_DOUBLE_EQ(Time::convert(Unit::Microseconds, 3.0, Unit::Milliseconds), 0.003);
    EXPECT_EQ(Time::convert(Unit::Milliseconds, 3.0, Unit::Milliseconds), 3.0);
    EXPECT_EQ(Time::convert(static_cast<Unit>(3), 3.0, Unit::Seconds), 3.0);
    EXPECT_EQ(Time::convert(Unit::Seconds, 3.0, static_cast<Unit>(-1)), 3.0);
}

TEST(TimeTest, ArrayForms)
{
    double v[2] = {1.0, 2.0};
    EXPECT_FALSE(Time::convert(static_cast<Unit>(3), v, Unit::Seconds, 2));
    EXPECT_FALSE(Time::convert(Unit::Seconds, v, Unit::Milliseconds, 0));
    EXPECT_FALSE(Time::convert(Unit::Seconds, static_cast<double*>(nullptr), Unit::Milliseconds, 2));
    // The refused calls above must not have touched the array, as the next conversion starts from
    // these values.
    EXPECT_EQ(v[0], 1.0);
    ASSERT_TRUE(Time::convert(Unit::Seconds, v, Unit::Milliseconds, 2));
    EXPECT_DOUBLE_EQ(v[1], 2000.0);

    double out[2] = {};
    ASSERT_TRUE(Time::convert(Unit::Milliseconds, v, Unit::Microseconds, out, 2));
    // The separate output leaves the input alone: v[0] is still the 1000 ms made from 1 s, and
    // out[0] is 1000 * 1000 = 1e6 microseconds.
    EXPECT_DOUBLE_EQ(v[0], 1000.0);
    EXPECT_DOUBLE_EQ(out[0], 1.0e6);
    EXPECT_FALSE(Time::convert(Unit::Milliseconds, v, Unit::Microseconds, nullptr, 2));
}
