/*
 * Checks the FIR helpers against reference formulas written out separately here. A directly summed
 * DFT is the reference for the fast transform and for the half-sample filter's spectrum, and a
 * windowed sinc is the reference for the fractional-delay taps. The last two tests run beamToFir,
 * which turns one delay and one gain per driver into a 513-bin spectrum per driver.
 */
#include "acoustics/cluster/FIRSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <random>

using orvale::acoustics::FIRSupport;
using orvale::acoustics::creal_T;

namespace {

constexpr double kPi = 3.141592653589793;

// Direct evaluation of the DFT of x at bin k, independent of the code under test.
std::complex<double> dft(const std::vector<double>& x, std::size_t k)
{
    std::complex<double> sum = 0.0;
    // The phase repeats every 1024 steps, so reducing k * n first keeps the angle below one turn
    // and the rounding error small: 1023 * 1023 becomes 1. An x shorter than 1024 acts as if
    // padded with zeros.
    for (std::size_t n = 0; n < x.size(); ++n)
        sum += x[n] * std::polar(1.0, -2.0 * kPi * double(k * n % 1024) / 1024.0);
    return sum;
}

// x is the distance from the window's centre in samples. The window is 0.54 - 0.46 = 0.08 at x =
// -length / 2 and 0.54 + 0.46 = 1 at x = 0, where the sinc needs its limit 1 to avoid 0 / 0.
double hammingSincTap(double x, double length)
{
    const double sinc = x == 0.0 ? 1.0 : std::sin(kPi * x) / (kPi * x);
    return (0.54 - 0.46 * std::cos(2.0 * kPi * (x + length / 2.0) / length)) * sinc;
}

} // namespace

TEST(FIRSupport, FftMatchesDirectDft)
{
    // The fixed seed gives the same input on every run, so a failure can be repeated.
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    std::vector<std::vector<double>> in(2, std::vector<double>(1024));
    for (auto& v : in)
        for (double& s : v)
            s = u(rng);
    std::vector<std::vector<creal_T>> out(2);
    FIRSupport::FFT1024ForDrivers(in, out, false);
    ASSERT_EQ(out[0].size(), 1024u);
    // The bins include both sides of the half-way point, 512 and 513, so the mirrored upper half
    // is checked as well.
    for (std::size_t d = 0; d < 2; ++d)
        for (std::size_t k : {0u, 1u, 7u, 255u, 512u, 513u, 1000u, 1023u})
        {
            const auto expected = dft(in[d], k);
            EXPECT_NEAR(out[d][k].re, expected.real(), 1e-9) << d << " " << k;
            EXPECT_NEAR(out[d][k].im, expected.imag(), 1e-9) << d << " " << k;
        }

    // The flag keeps bins 0 to 512 only, 1024 / 2 + 1 = 513; for real input the others are their
    // complex conjugates. The reused output vectors must shrink from 1024.
    FIRSupport::FFT1024ForDrivers(in, out, true);
    EXPECT_EQ(out[1].size(), 513u);
}

TEST(FIRSupport, FracdlyIsHammingWindowedSinc)
{
    // A delay of 3.5 is the middle of taps 0 to 7, so the taps are symmetric and the window spans
    // 7 samples, from -3.5 to 3.5.
    const auto taps = FIRSupport::fracdly(8, 3.5);
    ASSERT_EQ(taps.size(), 8u);
    // The outer taps carry the window's end value 0.08 times sinc(±3.5) = −1/(3.5π).
    EXPECT_NEAR(taps.front(), 0.08 * (-1.0 / (3.5 * kPi)), 1e-15);
    EXPECT_NEAR(taps.back(), taps.front(), 1e-15);
    for (int i = 0; i < 8; ++i)
        EXPECT_NEAR(taps[i], hammingSincTap(-3.5 + i, 7.0), 1e-15) << i;

    EXPECT_TRUE(FIRSupport::fracdly(8, 4.5).empty());
    EXPECT_TRUE(FIRSupport::fracdly(8, 3.5, 4).empty());
    EXPECT_EQ(FIRSupport::fracdly(8, 3.5, 16).size(), 8u);
}

TEST(FIRSupport, CirculateRotates)
{
    const std::vector<double> v{1, 2, 3, 4};
    // A positive shift rotates to the left and a negative one to the right. Shifts count modulo
    // the length, so -5 on four elements equals -1.
    EXPECT_EQ(FIRSupport::circulate(v, -1), (std::vector<double>{4, 1, 2, 3}));
    EXPECT_EQ(FIRSupport::circulate(v, 1), (std::vector<double>{2, 3, 4, 1}));
    EXPECT_EQ(FIRSupport::circulate(v, 0), v);
    EXPECT_EQ(FIRSupport::circulate(v, 4), v);
    EXPECT_EQ(FIRSupport::circulate(v, -5), FIRSupport::circulate(v, -1));
    EXPECT_TRUE(FIRSupport::circulate({}, 3).empty());
}

TEST(FIRSupport, BeamToFirDelaysAndScalesEachDriver)
{
    // Flat EQ (gain 0). Driver 0: no delay; driver 1: one sample, gain 0.5 under +6.02 dB
    // overall so that its magnitude is 1 as well; driver 2: half a sample.
    const double sixDb = 20.0 * std::log10(2.0);
    const auto filters = FIRSupport::beamToFir(sixDb, {0.0, 1.0 / 48000.0, 1.0 / 96000.0},
                                               {0.5, 0.5, 0.5}, 1000.0, 1.0, 0.0);
    ASSERT_EQ(filters.size(), 3u);
    const auto halfTaps = FIRSupport::fracdly(8, 3.5);
    for (std::size_t k : {0u, 1u, 100u, 333u, 512u})
    {
        // Bins are 48000 / 1024 = 46.875 Hz apart.
        EXPECT_DOUBLE_EQ(filters[0].frequencies[k], k * 46.875);
        // Even an undelayed driver carries a base delay of 3 samples, seen as a pure phase slope;
        // one more sample makes 4 for driver 1, and half a sample makes the 3.5 of the prototype.
        const auto at3 = std::polar(1.0, -2.0 * kPi * 3.0 * k / 1024.0);
        EXPECT_NEAR(filters[0].real[k], at3.real(), 1e-12);
        EXPECT_NEAR(filters[0].imag[k], at3.imag(), 1e-12);
        const auto at4 = std::polar(1.0, -2.0 * kPi * 4.0 * k / 1024.0);
        EXPECT_NEAR(filters[1].real[k], at4.real(), 1e-12);
        EXPECT_NEAR(filters[1].imag[k], at4.imag(), 1e-12);
        // Half a sample: the half-sample prototype, unshifted.
        std::vector<double> proto(1024, 0.0);
        std::copy(halfTaps.begin(), halfTaps.end(), proto.begin());
        const auto expected = dft(proto, k);
        EXPECT_NEAR(filters[2].real[k], expected.real(), 1e-12);
        EXPECT_NEAR(filters[2].imag[k], expected.imag(), 1e-12);
    }
    EXPECT_EQ(filters[0].kind, 3u);
    EXPECT_EQ(filters[0].name, "FIR");
    EXPECT_EQ(filters[0].real.size(), 513u);
}

TEST(FIRSupport, BeamToFirAppliesArrayEqAndRefusals)
{
    // Two delays with one gain do not match up, so no filters are returned at all.
    EXPECT_TRUE(FIRSupport::beamToFir(0, {0.0, 0.0}, {1.0}, 1000, 1, 3).empty());

    // A tilt outside 0 … 10 leaves every spectrum at zero.
    const auto refused = FIRSupport::beamToFir(0, {0.0}, {1.0}, 1000, 10.5, 3);
    // Unlike the mismatch above, a refused tilt still returns one filter per driver, with its bins
    // in place but zero.
    ASSERT_EQ(refused.size(), 1u);
    for (std::size_t k = 0; k < 513; ++k)
        ASSERT_EQ(std::hypot(refused[0].real[k], refused[0].imag[k]), 0.0);

    // With an EQ the normalised response at 24 kHz is 10^(−G/20): magnitude at bin 512.
    const auto eq = FIRSupport::beamToFir(0, {0.0}, {1.0}, 2000, 1, 6);
    EXPECT_NEAR(std::hypot(eq[0].real[512], eq[0].imag[512]), std::pow(10.0, -6.0 / 20.0), 1e-9);
    for (std::size_t k = 0; k < 513; ++k)
        ASSERT_TRUE(std::isfinite(eq[0].real[k]) && std::isfinite(eq[0].imag[k]));
}
