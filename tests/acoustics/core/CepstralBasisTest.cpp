#include "acoustics/core/CepstralBasis.h"

#include "acoustics/core/CepstralBasisTables.h"
#include "acoustics/math/MathUtil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <vector>

using namespace orvale::acoustics;
using Gain = CepstralBasis::Gain;
using TimeU = CepstralBasis::Time;
using Op = CepstralBasis::Operation;

namespace {

using orvale::math::kPi;


MemoryBlock<double> filled(double first, double second, double rest)
{
    MemoryBlock<double> b(28, rest);
    b[0] = first;
    b[1] = second;
    return b;
}

// ---- analytic minimum-phase sections (closed forms) ----
// Second-order section 1 + s/(Q w0) + s^2/w0^2 at normalised frequency x = f/f0.
double sectionLevelDb(double x, double q)
{
    const double re = 1.0 - x * x, im = x / q;
    return 10.0 * std::log10(re * re + im * im);
}
// Phase-lag derivative of that section in seconds (its contribution as a denominator).
double sectionDelay(double f, double f0, double q)
{
    const double w0 = 2.0 * kPi * f0, x = f / f0;
    const double re = 1.0 - x * x;
    return (1.0 / (q * w0)) * (1.0 + x * x) / (re * re + (x / q) * (x / q));
}
double firstOrderLevelDb(double f, double fc) { return 10.0 * std::log10(1.0 + (f / fc) * (f / fc)); }
double firstOrderDelay(double f, double fc) { return (1.0 / (2.0 * kPi * fc)) / (1.0 + (f / fc) * (f / fc)); }

struct Analytic
{
    const char* name;
    std::vector<double> levelDb; // per band
    std::vector<double> delay;   // per band, seconds
};

Analytic make(const char* name, const MemoryBlock<double>& freqs, double fc, int kind)
{
    Analytic a{name, {}, {}};
    const double boost = std::pow(10.0, 6.0 / 40.0);
    const double bessel = 0.5773502691896258;
    for (double f : freqs) {
        const double x = f / fc;
        double level = 0.0, delay = 0.0;
        switch (kind) {
        case 0: // peaking +6 dB, Q 1: numerator Q 1/boost, denominator Q boost
        case 1: // its inverse, a -6 dB dip
            level = sectionLevelDb(x, 1.0 / boost) - sectionLevelDb(x, boost);
            delay = sectionDelay(f, fc, boost) - sectionDelay(f, fc, 1.0 / boost);
            if (kind == 1) {
                level = -level;
                delay = -delay;
            }
            break;
        case 2: // second-order low-pass, Q 1/sqrt(3)
            level = -sectionLevelDb(x, bessel);
            delay = sectionDelay(f, fc, bessel);
            break;
        case 3: // second-order high-pass, Q 1/sqrt(3): s^2 adds 40 dB/decade and no delay
            level = 40.0 * std::log10(x) - sectionLevelDb(x, bessel);
            delay = sectionDelay(f, fc, bessel);
            break;
        default: { // first-order shelf rising 9 dB: zero at fc, pole at 2.818 fc
            const double fp = fc * std::pow(10.0, 9.0 / 20.0);
            level = firstOrderLevelDb(f, fc) - firstOrderLevelDb(f, fp);
            delay = firstOrderDelay(f, fp) - firstOrderDelay(f, fc);
            break;
        }
        }
        a.levelDb.push_back(level);
        a.delay.push_back(delay);
    }
    return a;
}

} // namespace

TEST(CepstralBasisTest, ConstructionAndValidity)
{
    const CepstralBasis zero(Gain::Power, TimeU::Delay);
    EXPECT_TRUE(zero.isValid());
    EXPECT_EQ(zero.getGains().size(), 28u);
    EXPECT_EQ(zero.getGainUnit(), Gain::Power);
    EXPECT_EQ(zero.getMask().count(), 32u);
    EXPECT_EQ(&zero.getFreqs(), &CepstralBasisTables::freqs(Bandwidth::ThirdOctave));

    const CepstralBasis filledBasis(Gain::Magnitude, TimeU::Delay, 1.5, 0.002);
    EXPECT_EQ(filledBasis.getGains()[27], 1.5);
    EXPECT_EQ(filledBasis.getTimes()[0], 0.002);

    const CepstralBasis shortBasis(MemoryBlock<double>(27, 1.0), MemoryBlock<double>(27), Gain::Magnitude, TimeU::Delay);
    EXPECT_FALSE(shortBasis.isValid());
    EXPECT_TRUE(shortBasis.getGains().empty());
    EXPECT_TRUE(shortBasis.getTimes().empty());
    EXPECT_EQ(shortBasis.sum(Gain::Magnitude, FrequencyMask()), 0.0);
    EXPECT_TRUE(CepstralBasis::calcMinPhaseDelay(shortBasis).empty());

    const CepstralBasis mixed(MemoryBlock<double>(28, 1.0), MemoryBlock<double>(29), Gain::Magnitude, TimeU::Delay);
    EXPECT_TRUE(mixed.getGains().empty());

    const CepstralBasis masked(MemoryBlock<double>(28, 1.0), MemoryBlock<double>(28), Gain::Magnitude, TimeU::Delay,
                               FrequencyMask(0x3u));
    EXPECT_EQ(masked.getMask().bits(), 0x3u);
}

TEST(CepstralBasisTest, ConvertGainsAndTimes)
{
    CepstralBasis b(filled(1.0, 0.5, 0.0), MemoryBlock<double>(28, 0.001), Gain::Magnitude, TimeU::Delay);
    CepstralBasis::convert(b, Gain::Decibel, TimeU::Phase);
    EXPECT_EQ(b.getGainUnit(), Gain::Decibel);
    EXPECT_EQ(b.getTimeUnit(), TimeU::Phase);
    EXPECT_NEAR(b.getGains()[0], 0.0, 1e-12);
    EXPECT_NEAR(b.getGains()[1], -6.020599913279624, 1e-12);
    EXPECT_NEAR(b.getGains()[2], 0.0, 1e-12); // magnitude 0 falls back to the reference
    EXPECT_NEAR(b.getTimes()[15], 2.0 * kPi * 1000.0 * 0.001, 1e-12);

    CepstralBasis::convert(b, Gain::Power, TimeU::Delay);
    EXPECT_NEAR(b.getGains()[1], 0.25, 1e-15);
    EXPECT_NEAR(b.getTimes()[27], 0.001, 1e-15);

    // an unknown unit leaves that part alone; an inconsistent basis is left alone entirely
    CepstralBasis::convert(b, static_cast<Gain>(7), TimeU::Phase);
    EXPECT_EQ(b.getGainUnit(), Gain::Power);
    EXPECT_EQ(b.getTimeUnit(), TimeU::Phase);
    CepstralBasis bad(MemoryBlock<double>(3), MemoryBlock<double>(3), Gain::Magnitude, TimeU::Delay);
    CepstralBasis::convert(bad, Gain::Decibel, TimeU::Phase);
    EXPECT_EQ(bad.getGainUnit(), Gain::Magnitude);
}

TEST(CepstralBasisTest, MathCombinesBandByBand)
{
    // magnitudes multiply and divide; a zero gives zero
    CepstralBasis a(Gain::Magnitude, TimeU::Delay, 2.0, 0.001);
    CepstralBasis::math(a, Op::Add, CepstralBasis(Gain::Magnitude, TimeU::Delay, 0.5, 0.002));
    EXPECT_DOUBLE_EQ(a.getGains()[5], 1.0);
    EXPECT_DOUBLE_EQ(a.getTimes()[5], 0.003);

    MemoryBlock<double> withZero(28, 4.0);
    withZero[3] = 0.0;
    CepstralBasis::math(a, Op::Subtract, CepstralBasis(withZero, MemoryBlock<double>(28, 0.001), Gain::Magnitude,
                                                       TimeU::Delay));
    EXPECT_DOUBLE_EQ(a.getGains()[0], 0.25);
    EXPECT_EQ(a.getGains()[3], 0.0);
    EXPECT_DOUBLE_EQ(a.getTimes()[0], 0.002);

    // both gain blocks hold a zero: gains stay, delays are still combined
    MemoryBlock<double> aGains(28, 3.0);
    aGains[0] = 0.0;
    CepstralBasis c(aGains, MemoryBlock<double>(28, 0.001), Gain::Magnitude, TimeU::Delay);
    CepstralBasis::math(c, Op::Add, CepstralBasis(withZero, MemoryBlock<double>(28, 0.004), Gain::Magnitude,
                                                  TimeU::Delay));
    EXPECT_EQ(c.getGains()[1], 3.0);
    EXPECT_DOUBLE_EQ(c.getTimes()[1], 0.005);

    // decibels add; b in other units is converted first (0.5 magnitude = -6.02 dB)
    CepstralBasis d(Gain::Decibel, TimeU::Delay, 10.0, 0.001);
    CepstralBasis::math(d, Op::Add, CepstralBasis(Gain::Magnitude, TimeU::Delay, 0.5, 0.001));
    EXPECT_NEAR(d.getGains()[7], 10.0 - 6.020599913279624, 1e-12);
    EXPECT_EQ(d.getGainUnit(), Gain::Decibel);

    // mismatched counts and unknown operations leave a unchanged
    CepstralBasis e(Gain::Magnitude, TimeU::Delay, 2.0, 0.001);
    CepstralBasis::math(e, Op::Add, CepstralBasis(MemoryBlock<double>(3), MemoryBlock<double>(3), Gain::Magnitude,
                                                  TimeU::Delay));
    CepstralBasis::math(e, static_cast<Op>(2), CepstralBasis(Gain::Magnitude, TimeU::Delay, 3.0, 0.001));
    EXPECT_EQ(e.getGains()[0], 2.0);
    EXPECT_EQ(e.getTimes()[0], 0.001);
}

TEST(CepstralBasisTest, MathOnPhases)
{
    // non-zero phases: combined as delays and converted back
    CepstralBasis a(Gain::Magnitude, TimeU::Delay, 1.0, 0.001);
    CepstralBasis::convert(a, Gain::Magnitude, TimeU::Phase);
    CepstralBasis::math(a, Op::Add, CepstralBasis(Gain::Magnitude, TimeU::Delay, 1.0, 0.001));
    EXPECT_EQ(a.getTimeUnit(), TimeU::Phase);
    EXPECT_NEAR(a.getTimes()[15], 2.0 * kPi * 1000.0 * 0.002, 1e-9);

    // phases holding an exact zero cannot be combined
    CepstralBasis z(Gain::Magnitude, TimeU::Phase, 1.0, 0.0);
    EXPECT_THROW(
        {
            try {
                CepstralBasis::math(z, Op::Add, CepstralBasis(Gain::Magnitude, TimeU::Phase, 1.0, 0.5));
            } catch (const std::invalid_argument& ex) {
                EXPECT_STREQ(ex.what(), "Invalid arguments CepstralBasis::math");
                throw;
            }
        },
        std::invalid_argument);
    // ...unless b's times also hold a zero, when the times are not combined at all
    EXPECT_NO_THROW(CepstralBasis::math(z, Op::Add, CepstralBasis(Gain::Magnitude, TimeU::Phase, 2.0, 0.0)));
    EXPECT_EQ(z.getGains()[0], 2.0);
}

TEST(CepstralBasisTest, SumsAndAverages)
{
    MemoryBlock<double> g(28, 100.0);
    g[0] = 2.0;
    g[1] = 4.0;
    const CepstralBasis b(g, MemoryBlock<double>(28, 0.001), Gain::Magnitude, TimeU::Delay);
    FrequencyMask first2(0x3u);
    EXPECT_DOUBLE_EQ(b.avg(Gain::Magnitude, first2), 3.0);
    EXPECT_DOUBLE_EQ(b.sum(Gain::Power, first2), 20.0);
    EXPECT_DOUBLE_EQ(b.sum(Gain::Magnitude, FrequencyMask()), 6.0 + 26 * 100.0);
    EXPECT_EQ(b.sum(Gain::Magnitude, FrequencyMask(0u)), 0.0);
    EXPECT_EQ(b.avg(Gain::Magnitude, FrequencyMask(0u)), 0.0);
    EXPECT_EQ(b.getGainUnit(), Gain::Magnitude); // sums do not convert the basis itself
    EXPECT_DOUBLE_EQ(b.sum(TimeU::Delay, first2), 0.002);
    EXPECT_NEAR(b.sum(TimeU::Phase, FrequencyMask(1u << 15)), 2.0 * kPi, 1e-12);
    EXPECT_EQ(b.sum(static_cast<Gain>(9), first2), 0.0);
    // the divisor is the number of bands in the mask, including bands beyond the data
    EXPECT_DOUBLE_EQ(b.avg(Gain::Magnitude, FrequencyMask(0x80000001u)), 1.0);
}

TEST(CepstralBasisTest, FlatLevelGivesZeroMinimumPhaseDelay)
{
    for (double magnitude : {1.0, 3.7, 1e-3}) {
        const auto d = CepstralBasis::calcMinPhaseDelay(CepstralBasis(Gain::Magnitude, TimeU::Delay, magnitude, 0.0));
        ASSERT_EQ(d.size(), 28u);
        for (double v : d)
            EXPECT_NEAR(v, 0.0, 1e-12) << magnitude;
    }
    const auto dDb = CepstralBasis::calcMinPhaseDelay(CepstralBasis(Gain::Decibel, TimeU::Delay, 12.0, 0.0));
    for (double v : dDb)
        EXPECT_NEAR(v, 0.0, 1e-12);
}

// The delay as its formula states it, one log10 per band from the standard library:
// 0.001 x (Hilbert matrix) x 20 log10(|A| + eps), a magnitude that is not above 0 counting
// as the reference 1 (0 dB). Magnitudes of 0, of a deep null and of a loud band take the
// vector path; a negative one sends the whole response the per-value way.
TEST(CepstralBasisTest, MinimumPhaseDelayFollowsItsFormula)
{
    const auto& h = CepstralBasisTables::hilbertTransformMatrix(Bandwidth::ThirdOctave);
    ASSERT_EQ(h.size(), 28u * 28u);
    auto formula = [&h](const MemoryBlock<double>& magnitudes) {
        std::vector<double> delays(28, 0.0);
        for (std::size_t k = 0; k < 28; ++k)
            for (std::size_t j = 0; j < 28; ++j) {
                const double g = magnitudes[j] + 2.220446049250313e-16;
                delays[k] += h[k * 28 + j] * 20.0 * std::log10(g > 0.0 ? g : 1.0);
            }
        for (double& d : delays)
            d *= 0.001;
        return delays;
    };
    MemoryBlock<double> shaped(28);
    for (std::size_t k = 0; k < 28; ++k)
        shaped[k] = 0.02 + 0.5 * std::sin(0.7 * static_cast<double>(k)) * std::sin(0.7 * static_cast<double>(k));
    MemoryBlock<double> withExtremes = shaped;
    withExtremes[3] = 0.0;
    withExtremes[11] = 1e-12;
    withExtremes[20] = 250.0;
    MemoryBlock<double> withNegative = shaped;
    withNegative[7] = -0.25;
    const MemoryBlock<double>* cases[] = {&shaped, &withExtremes, &withNegative};
    for (std::size_t c = 0; c < 3; ++c) {
        const MemoryBlock<double>* magnitudes = cases[c];
        const auto expected = formula(*magnitudes);
        const auto got = CepstralBasis::calcMinPhaseDelay(
            CepstralBasis(*magnitudes, MemoryBlock<double>(28), Gain::Magnitude, TimeU::Delay));
        ASSERT_EQ(got.size(), 28u);
        double scale = 0.0;
        for (double d : expected)
            scale = std::max(scale, std::fabs(d));
        for (std::size_t k = 0; k < 28; ++k)
            EXPECT_NEAR(got[k], expected[k], 1e-12 * scale) << "band " << k << ", case " << c;
    }
}

// The matrix was fitted to first- and second-order low- and high-pass sections (Q 0.5,
// 0.707, 1 and 2) and first-order shelves of +-6 and +-12 dB. These responses are of
// other kinds: a +-6 dB peaking filter of Q 1, second-order sections of Q 1/sqrt(3) and a
// 9 dB shelf, with corners between the training grid's points. Tolerance: in every band
// from 100 Hz to 16 kHz the estimated delay lies within 12 % of the response's largest
// band delay of its true value. (Below 100 Hz the delay depends on the response below
// the lowest band, which the band levels cannot show.)
TEST(CepstralBasisTest, MinimumPhaseDelayMatchesAnalyticFilters)
{
    const auto& freqs = CepstralBasisTables::freqs(Bandwidth::ThirdOctave);
    const char* names[] = {"peak +6 dB", "dip -6 dB", "low-pass Q 0.577", "high-pass Q 0.577", "shelf +9 dB"};
    int checked = 0;
    for (double octaves = 0.0; octaves < 5.0; octaves += 0.37) {
        const double fc = 140.0 * std::pow(2.0, octaves) * std::pow(2.0, 1.0 / 24.0);
        for (int kind = 0; kind < 5; ++kind) {
            const Analytic a = make(names[kind], freqs, fc, kind);
            MemoryBlock<double> gains(28);
            for (int i = 0; i < 28; ++i)
                gains[i] = std::pow(10.0, a.levelDb[i] / 20.0);
            const auto est = CepstralBasis::calcMinPhaseDelay(
                CepstralBasis(gains, MemoryBlock<double>(28), Gain::Magnitude, TimeU::Delay));
            ASSERT_EQ(est.size(), 28u);
            double peak = 0.0;
            for (int k = 5; k < 28; ++k)
                peak = std::max(peak, std::fabs(a.delay[k]));
            for (int k = 5; k < 28; ++k)
                EXPECT_NEAR(est[k], a.delay[k], 0.12 * peak) << a.name << " at " << fc << " Hz, band " << k;
            ++checked;
        }
    }
    EXPECT_GE(checked, 60);
}

TEST(CepstralBasisTest, MinimumPhaseDelayUsesDecibelsOfTheGains)
{
    // The same response given as magnitudes, powers or decibels gives the same delay.
    MemoryBlock<double> mag(28, 1.0);
    for (int i = 10; i < 16; ++i)
        mag[i] = 2.0;
    CepstralBasis m(mag, MemoryBlock<double>(28), Gain::Magnitude, TimeU::Delay);
    CepstralBasis p(m), d(m);
    CepstralBasis::convert(p, Gain::Power, TimeU::Delay);
    CepstralBasis::convert(d, Gain::Decibel, TimeU::Phase);
    const auto a = CepstralBasis::calcMinPhaseDelay(m);
    const auto b = CepstralBasis::calcMinPhaseDelay(p);
    const auto c = CepstralBasis::calcMinPhaseDelay(d);
    for (int k = 0; k < 28; ++k) {
        EXPECT_NEAR(a[k], b[k], 1e-12);
        EXPECT_NEAR(a[k], c[k], 1e-12);
    }
    // hand check of one band against the table: delay = 0.001 * sum_j level_j * M(k, j)
    const auto& matrix = CepstralBasisTables::hilbertTransformMatrix(Bandwidth::ThirdOctave);
    double expect = 0.0;
    for (int j = 10; j < 16; ++j)
        expect += 20.0 * std::log10(2.0) * matrix[12 * 28 + j];
    EXPECT_NEAR(a[12], 0.001 * expect, 1e-12);
}

TEST(CepstralBasisTest, InitialPhase)
{
    const auto same = CepstralBasis::calcInitialPhase(MemoryBlock<double>(28, 0.0123), Bandwidth::ThirdOctave);
    ASSERT_EQ(same.size(), 28u);
    for (double v : same)
        EXPECT_NEAR(v, 0.0, 1e-9);

    // a delay in band 0 only: phase 0 there, then 1000 * d * finalPhase(0) in every later band
    MemoryBlock<double> one(28, 0.0);
    one[0] = 0.002;
    const auto p = CepstralBasis::calcInitialPhase(one, Bandwidth::ThirdOctave);
    EXPECT_EQ(p[0], 0.0);
    EXPECT_NEAR(p[5], 1000.0 * 0.002 * -0.208414, 1e-12);

    EXPECT_TRUE(CepstralBasis::calcInitialPhase(MemoryBlock<double>(), Bandwidth::ThirdOctave).empty());
    const auto wrong = CepstralBasis::calcInitialPhase(MemoryBlock<double>(5, 1.0), Bandwidth::ThirdOctave);
    EXPECT_EQ(wrong, MemoryBlock<double>(5));
    EXPECT_EQ(CepstralBasis::calcInitialPhase(MemoryBlock<double>(28, 1.0), Bandwidth::Octave), MemoryBlock<double>(28));
}

TEST(CepstralBasisTest, Correlation)
{
    MemoryBlock<double> x(28, 0.0), dphi(28, 0.0);
    x[1] = 1.0;            // one whole cycle: cos 0 times the envelope at 1 cycle
    x[2] = 0.5;            // half a cycle: opposite phase
    dphi[3] = kPi;         // zero offset, opposite initial phase
    x[4] = 7.0;            // beyond the envelope
    const auto c = CepstralBasis::calcCorrelation(x, dphi, Bandwidth::ThirdOctave);
    ASSERT_EQ(c.size(), 28u);
    EXPECT_NEAR(c[0], 1.0, 1e-15);
    EXPECT_NEAR(c[1], 0.838184, 1e-12);
    EXPECT_NEAR(c[2], -0.955060, 1e-12);
    EXPECT_NEAR(c[3], -1.0, 1e-12);
    EXPECT_EQ(c[4], 0.0);

    EXPECT_EQ(CepstralBasis::calcCorrelation(MemoryBlock<double>(27), MemoryBlock<double>(27), Bandwidth::ThirdOctave),
              MemoryBlock<double>(28));
    EXPECT_EQ(CepstralBasis::calcCorrelation(x, MemoryBlock<double>(), Bandwidth::ThirdOctave), MemoryBlock<double>(28));
    EXPECT_TRUE(CepstralBasis::calcCorrelation(x, dphi, Bandwidth::Octave).empty());
}

TEST(MemoryBlockTest, CopyMoveAndFill)
{
    MemoryBlock<double> a(3, 2.5);
    MemoryBlock<double> b(a);
    b[0] = 1.0;
    EXPECT_EQ(a[0], 2.5);
    MemoryBlock<double> c(std::move(a));
    EXPECT_TRUE(a.empty()); // NOLINT(bugprone-use-after-move): moving leaves the source empty
    EXPECT_EQ(a.data(), nullptr);
    EXPECT_EQ(c.size(), 3u);
    MemoryBlock<double> d;
    d = std::move(c);
    EXPECT_TRUE(c.empty()); // NOLINT(bugprone-use-after-move)
    EXPECT_EQ(d[2], 2.5);
    EXPECT_THROW(d.at(3), std::out_of_range);
    EXPECT_TRUE(MemoryBlock<double>(nullptr, 4).empty());
}

TEST(FrequencyMaskTest, Bits)
{
    FrequencyMask m;
    EXPECT_EQ(m.count(), 32u);
    m.clearAll();
    EXPECT_FALSE(m.any());
    m.set(3);
    m.set(40); // ignored
    EXPECT_TRUE(m.isSet(3));
    EXPECT_FALSE(m.isSet(40));
    EXPECT_EQ(m.bits(), 8u);
    EXPECT_TRUE(m.intersects(FrequencyMask(0xCu)));
    EXPECT_FALSE(m.intersects(FrequencyMask(0x4u)));
}
