/*
 * Checks the conversion phase = 2 * pi * frequency * delay and its inverse, for single values and
 * for arrays, in seconds and milliseconds.
 */
#include "acoustics/core/Phase.h"
#include "acoustics/math/MathUtil.h"

#include <gtest/gtest.h>

#include <cmath>

using orvale::acoustics::Phase;

namespace {
using orvale::math::kPi;
}

TEST(PhaseTest, ScalarConversions)
{
    // Pi is half a period, and a period at 1000 Hz lasts 1 ms.
    EXPECT_NEAR(Phase::phaseToDelay(kPi, 1000.0, Phase::Time::Milliseconds), 0.5, 1e-15);
    EXPECT_NEAR(Phase::phaseToDelay(kPi, 1000.0, Phase::Time::Seconds), 0.0005, 1e-18);
    // Zero frequency yields zero instead of a division by zero.
    EXPECT_EQ(Phase::phaseToDelay(1.7, 0.0, Phase::Time::Seconds), 0.0);
    EXPECT_EQ(Phase::phaseToDelay(0.0, 50.0, Phase::Time::Seconds), 0.0);
    EXPECT_NEAR(Phase::delayToPhase(0.5, 1000.0, Phase::Time::Milliseconds), kPi, 1e-12);
    EXPECT_NEAR(Phase::delayToPhase(0.001, 250.0, Phase::Time::Seconds), kPi / 2.0, 1e-12);
    // any value other than 1 counts as seconds
    EXPECT_NEAR(Phase::delayToPhase(0.001, 250.0, static_cast<Phase::Time>(5)), kPi / 2.0, 1e-12);
}

TEST(PhaseTest, ArrayFormsConvertElementWiseAndRefuseBadInput)
{
    const double freqs[3] = {100.0, 0.0, 1000.0};
    double v[3] = {0.01, 0.02, 0.5};
    double out[3] = {};
    ASSERT_TRUE(Phase::delayToPhase(v, freqs, out, 3, Phase::Time::Seconds));
    // 2 * pi * 100 * 0.01 is one full turn and is not wrapped to zero; wrapping would also lose
    // the 0.5 s recovered below.
    EXPECT_NEAR(out[0], 2.0 * kPi, 1e-12);
    EXPECT_EQ(out[1], 0.0);
    ASSERT_TRUE(Phase::phaseToDelay(out, freqs, 3, Phase::Time::Seconds)); // in place
    EXPECT_NEAR(out[0], 0.01, 1e-15);
    EXPECT_EQ(out[1], 0.0);
    EXPECT_NEAR(out[2], 0.5, 1e-12);

    EXPECT_FALSE(Phase::delayToPhase(v, nullptr, 3, Phase::Time::Seconds));
    EXPECT_FALSE(Phase::phaseToDelay(v, freqs, nullptr, 3, Phase::Time::Seconds));
    EXPECT_FALSE(Phase::phaseToDelay(v, freqs, 0, Phase::Time::Seconds));
    // Refused calls must leave the in-place array untouched.
    EXPECT_EQ(v[0], 0.01);
}
