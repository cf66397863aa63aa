/*
 * Checks decibel conversion between magnitude, power and decibel values through its scalar,
 * in-place array and copying forms. The scalar test runs a table of hand-worked cases. The array
 * tests reuse one buffer from call to call, so their order matters: refused calls come first and
 * must leave the values intact for the round trip that follows. Array forms report refusal by
 * returning false, whereas the scalar form hands back its input when a unit is unknown.
 */
#include "acoustics/core/Decibel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

using orvale::acoustics::Decibel;
using Unit = Decibel::Unit;

namespace {

struct ScalarCase
{
    Unit from;
    double value;
    Unit to;
    double r;
    double expected;
};

} // namespace

TEST(DecibelTest, ScalarConversionsMatchHandValues)
{
    const double inf = std::numeric_limits<double>::infinity();
    // In the power row the ratio to 4e-10 is 10^9.4, so the level is 10 * 9.4 = 94 dB.
    const ScalarCase cases[] = {
        {Unit::Magnitude, 2e-5, Unit::Decibel, 2e-5, 0.0},
        {Unit::Magnitude, 0.0, Unit::Decibel, 2e-5, 0.0},    // zero falls back to the reference
        {Unit::Magnitude, -3.0, Unit::Decibel, 2e-5, 0.0},   // so does a negative value
        {Unit::Magnitude, 1.0, Unit::Decibel, 0.0, 0.0},     // reference 0 divides by 1
        {Unit::Magnitude, 0.0, Unit::Decibel, 0.0, -inf},
        {Unit::Magnitude, 2.0, Unit::Decibel, 1.0, 6.020599913279624},
        {Unit::Power, 4e-10 * std::pow(10.0, 9.4), Unit::Decibel, 4e-10, 94.0},
        {Unit::Decibel, -6.0, Unit::Magnitude, 1.0, 0.5011872336272722},
        {Unit::Decibel, 0.0, Unit::Magnitude, 2e-5, 2e-5},
        {Unit::Decibel, 20.0, Unit::Power, 1.0, 100.0},
        {Unit::Magnitude, 3.0, Unit::Power, 99.0, 9.0},      // reference ignored
        {Unit::Power, 16.0, Unit::Magnitude, 99.0, 4.0},
        {Unit::Power, -1.0, Unit::Magnitude, 1.0, 0.0},
        {Unit::Power, 0.5, Unit::Power, 1.0, 0.5},
        {static_cast<Unit>(3), 0.5, Unit::Decibel, 1.0, 0.5}, // unknown unit: unchanged
        {Unit::Decibel, 0.5, static_cast<Unit>(-1), 1.0, 0.5},
    };
    for (const auto& c : cases) {
        const double got = Decibel::convert(c.from, c.value, c.to, c.r);
        // Infinity needs exact comparison, because -inf minus -inf is NaN and would fail any
        // tolerance. Finite results get 1e-12 absolute up to 1 and relative above it, so 100 is
        // allowed 1e-10.
        if (std::isinf(c.expected))
            EXPECT_EQ(got, c.expected) << c.value;
        else
            EXPECT_NEAR(got, c.expected, 1e-12 * std::max(1.0, std::fabs(c.expected))) << c.value;
    }
}

TEST(DecibelTest, ArrayFormsRefuseBadInputAndRoundTrip)
{
    double v[3] = {1.0, 0.5, 0.25};
    EXPECT_FALSE(Decibel::convert(Unit::Magnitude, static_cast<double*>(nullptr), Unit::Decibel, 3, 1.0));
    EXPECT_FALSE(Decibel::convert(Unit::Magnitude, v, Unit::Decibel, 0, 1.0));
    EXPECT_FALSE(Decibel::convert(static_cast<Unit>(7), v, Unit::Decibel, 3, 1.0));
    EXPECT_EQ(v[1], 0.5);
    EXPECT_TRUE(Decibel::convert(Unit::Power, v, Unit::Power, 3, 1.0));
    EXPECT_FALSE(Decibel::MagnitudeToPower(nullptr, 2));
    EXPECT_FALSE(Decibel::DecibelToPower(v, 0, 1.0));

    // magnitude -> dB -> power -> magnitude
    ASSERT_TRUE(Decibel::convert(Unit::Magnitude, v, Unit::Decibel, 3, 1.0));
    EXPECT_NEAR(v[1], -6.020599913279624, 1e-12);
    ASSERT_TRUE(Decibel::convert(Unit::Decibel, v, Unit::Power, 3, 1.0));
    // 0.25 became about -12.04 dB, and 10^(-1.204) is 0.0625, the square of the starting
    // magnitude.
    EXPECT_NEAR(v[2], 0.0625, 1e-15);
    ASSERT_TRUE(Decibel::convert(Unit::Power, v, Unit::Magnitude, 3, 1.0));
    EXPECT_NEAR(v[0], 1.0, 1e-15);
    EXPECT_NEAR(v[1], 0.5, 1e-15);
    EXPECT_NEAR(v[2], 0.25, 1e-15);
}

TEST(DecibelTest, CopyingFormLeavesSourceAndAllowsAliasing)
{
    const std::vector<double> src{10.0, 100.0};
    // Filled with -1 so that an element the conversion failed to write would show up below.
    std::vector<double> dst(2, -1.0);
    ASSERT_TRUE(Decibel::convert(Unit::Power, src.data(), Unit::Decibel, dst.data(), 2, 1.0));
    EXPECT_EQ(src[0], 10.0);
    EXPECT_NEAR(dst[0], 10.0, 1e-12);
    EXPECT_NEAR(dst[1], 20.0, 1e-12);

    std::vector<double> same{10.0, 100.0};
    ASSERT_TRUE(Decibel::convert(Unit::Power, same.data(), Unit::Decibel, same.data(), 2, 1.0));
    EXPECT_NEAR(same[1], 20.0, 1e-12);
    EXPECT_FALSE(Decibel::convert(Unit::Power, src.data(), Unit::Decibel, nullptr, 2, 1.0));
}
