/*
 * Checks arrayEqResponse, which fills an array with the linear magnitude of a shelving filter at
 * given frequencies. The main test compares it with an independent evaluation of the filter's
 * transfer function. The others need no reference: they use the known level at half the sample
 * rate, the shelf's gain far from the corner, the flat cases and the refused arguments.
 */
#include "acoustics/beams/ArrayEqResponse.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <limits>
#include <vector>

using orvale::acoustics::arrayEqResponse;

namespace {

constexpr double kFs = 48000.0;

// Direct evaluation of the shelving biquad H(z) = B (1 - z1/z)(1 - z2/z) / ((1 - p1/z)(1 - p2/z))
// on the unit circle, with its zeros and poles placed from gain, corner and tilt.
double referenceResponse(double f, bool normalise, double g, double fc, double tilt)
{
    // s takes the sign of the gain, so g / s is positive and b stays below 1. For 6 dB and tilt 1,
    // s = 0.06 + 0.16 = 0.22 and b is about 0.21. With zero gain and zero tilt this would divide 0
    // by 0, so flat cases must not come here.
    const double s = (g < 0 ? -1.0 : 1.0) * tilt * 0.06 + g / 37.5;
    const double b = std::pow(10.0, -g / (40.0 * s));
    const double k = 2.16 * M_PI * fc / kFs / (b - 0.068);
    // One of the two is zero: a boost shifts the exponents of the zeros, a cut those of the poles.
    // Changing the sign of g thus swaps zeros and poles, which makes a cut the inverse of the
    // equal boost.
    const double up = std::max(s, 0.0);
    const double down = std::min(s, 0.0);
    const double z1 = std::exp(-k * std::pow(b, 1 - up));
    const double z2 = std::exp(-k * std::pow(b, 2 - up));
    const double p1 = std::exp(-k * std::pow(b, 1 + down));
    const double p2 = std::exp(-k * std::pow(b, 2 + down));
    // With 6 dB this is about 0.501, the level the response then has at half the sample rate.
    const double a = normalise ? std::pow(10.0, -g / 20.0) : 1.0;
    const std::complex<double> zInv = std::polar(1.0, -2.0 * M_PI * f / kFs);
    const auto h = ((1.0 - z1 * zInv) * (1.0 - z2 * zInv)) / ((1.0 - p1 * zInv) * (1.0 - p2 * zInv));
    // Normalised to 'a' at half the sample rate, where 1/z = -1.
    const double atNyquist = (1 + z1) * (1 + z2) / ((1 + p1) * (1 + p2));
    return a * std::abs(h) / atNyquist;
}

// The order in the braces is gain, corner, tilt, normalise, whereas arrayEqResponse takes
// normalise before the gain.
struct EqCase
{
    double gain;
    double corner;
    double tilt;
    bool normalise;
};

} // namespace

TEST(ArrayEqResponseTest, MatchesDirectBiquadEvaluation)
{
    const std::vector<double> freqs = {20.0, 31.5, 100.0, 400.0, 1000.0, 3150.0, 10000.0, 16000.0, 23000.0};
    const EqCase cases[] = {
        {6.0, 200.0, 1.0, true},   {6.0, 200.0, 1.0, false}, {-4.5, 1000.0, 0.0, true},
        {-12.0, 80.0, 10.0, true}, {3.0, 5000.0, 2.5, false}, {0.5, 300.0, 0.1, true},
    };
    for (const auto& c : cases)
    {
        // Filled with -1, which no magnitude can be, so an entry left unwritten is noticed.
        std::vector<double> out(freqs.size(), -1.0);
        ASSERT_TRUE(arrayEqResponse(freqs.data(), out.data(), freqs.size(), c.normalise, c.gain, c.corner,
                                    c.tilt, kFs));
        for (std::size_t i = 0; i < freqs.size(); ++i)
        {
            const double expected = referenceResponse(freqs[i], c.normalise, c.gain, c.corner, c.tilt);
            // The tolerance is relative, so it is equally strict for boosted and lowered levels.
            EXPECT_NEAR(out[i], expected, 1e-9 * expected)
                << "gain " << c.gain << " corner " << c.corner << " tilt " << c.tilt << " at " << freqs[i];
        }
    }
}

// At this frequency the filter's own share cancels out: 10^(-g/20) remains with normalising and 1
// without, whatever the corner and tilt.
TEST(ArrayEqResponseTest, HalfSampleRateGivesTheNormalisingLevel)
{
    const double nyquist = kFs / 2.0;
    for (double g : {-9.0, -1.0, 2.0, 8.0})
    {
        double out = 0.0;
        ASSERT_TRUE(arrayEqResponse(&nyquist, &out, 1, true, g, 400.0, 1.5, kFs));
        EXPECT_NEAR(out, std::pow(10.0, -g / 20.0), 1e-12);
        ASSERT_TRUE(arrayEqResponse(&nyquist, &out, 1, false, g, 400.0, 1.5, kFs));
        EXPECT_NEAR(out, 1.0, 1e-12);
    }
}

TEST(ArrayEqResponseTest, ShelfReachesTheGainBelowTheCorner)
{
    // A shelf of G dB: far below the corner the level is G dB above (or below) the level
    // at half the sample rate; well above the corner the effect is gone.
    const double freqs[] = {31.5, 20000.0};
    double boost[2] = {};
    double cut[2] = {};
    ASSERT_TRUE(arrayEqResponse(freqs, boost, 2, false, 6.0, 500.0, 1.0, kFs));
    ASSERT_TRUE(arrayEqResponse(freqs, cut, 2, false, -6.0, 500.0, 1.0, kFs));
    // 6 dB is a factor of about 1.995, and -6 dB about 0.501.
    EXPECT_NEAR(boost[0], std::pow(10.0, 6.0 / 20.0), 0.05);
    EXPECT_NEAR(cut[0], std::pow(10.0, -6.0 / 20.0), 0.02);
    EXPECT_NEAR(boost[1], 1.0, 0.05);
    EXPECT_NEAR(cut[1], 1.0, 0.05);
}

// Zero gain, or a corner at or below zero, gives exactly 1.0 everywhere. This holds with
// normalising too: 6 dB with corner 0 yields 1.0, not 0.501.
TEST(ArrayEqResponseTest, NoGainOrNoCornerIsFlat)
{
    const double freqs[] = {0.0, 31.5, 1000.0, 24000.0};
    const EqCase flatCases[] = {
        {0.0, 200.0, 0.0, true}, {0.0, 200.0, 3.0, false}, {-0.0, 200.0, 0.0, true},
        {6.0, 0.0, 1.0, true},   {-6.0, -50.0, 1.0, true}, {0.0, 0.0, 0.0, false},
    };
    for (const auto& c : flatCases)
    {
        double out[4] = {-1, -1, -1, -1};
        EXPECT_TRUE(arrayEqResponse(freqs, out, 4, c.normalise, c.gain, c.corner, c.tilt, kFs));
        for (double v : out)
            EXPECT_EQ(v, 1.0) << "gain " << c.gain << " corner " << c.corner;
    }
}

TEST(ArrayEqResponseTest, RefusesBadArgumentsAndLeavesOutputAlone)
{
    const double freqs[] = {100.0, 1000.0};
    // The -7 marks the output as untouched; it must survive every refused call below.
    double out[2] = {-7.0, -7.0};
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();

    EXPECT_FALSE(arrayEqResponse(nullptr, out, 2, true, 3.0, 200.0, 1.0, kFs));
    EXPECT_FALSE(arrayEqResponse(freqs, nullptr, 2, true, 3.0, 200.0, 1.0, kFs));
    EXPECT_FALSE(arrayEqResponse(freqs, out, 0, true, 3.0, 200.0, 1.0, kFs));
    EXPECT_FALSE(arrayEqResponse(freqs, out, 2, true, 3.0, 200.0, 10.5, kFs));
    EXPECT_FALSE(arrayEqResponse(freqs, out, 2, true, 3.0, 200.0, -0.1, kFs));
    EXPECT_FALSE(arrayEqResponse(freqs, out, 2, true, 3.0, 200.0, nan, kFs));
    // The tilt is checked even when there is no gain.
    EXPECT_FALSE(arrayEqResponse(freqs, out, 2, true, 0.0, 200.0, 11.0, kFs));
    EXPECT_FALSE(arrayEqResponse(freqs, out, 2, true, nan, 200.0, 1.0, kFs));
    // An infinite corner is refused, unlike a zero or negative one, which means flat.
    EXPECT_FALSE(arrayEqResponse(freqs, out, 2, true, 3.0, inf, 1.0, kFs));
    EXPECT_FALSE(arrayEqResponse(freqs, out, 2, true, 3.0, 200.0, 1.0, 0.0));
    EXPECT_EQ(out[0], -7.0);
    EXPECT_EQ(out[1], -7.0);

    // Both ends of the tilt range are accepted.
    EXPECT_TRUE(arrayEqResponse(freqs, out, 2, true, 3.0, 200.0, 0.0, kFs));
    EXPECT_TRUE(arrayEqResponse(freqs, out, 2, true, 3.0, 200.0, 10.0, kFs));
}
