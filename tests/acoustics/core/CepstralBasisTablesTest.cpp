/*
 * Pins the constant third-octave tables and the envelope lookup built on them. Single entries are
 * compared exactly with reference values, while relations between entries, such as running sums
 * and monotone decay, cover the rest. Bandwidths other than third-octave have empty tables, and a
 * lookup for one of them gives zero.
 */
#include "acoustics/core/CepstralBasisTables.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace orvale::acoustics;

namespace {
constexpr Bandwidth kThird = Bandwidth::ThirdOctave;
}

TEST(CepstralBasisTablesTest, ThirdOctaveTablesHoldTheReferenceValues)
{
    const auto& f = CepstralBasisTables::freqs(kThird);
    const double nominal[28] = {31.5, 40,   50,   63,   80,   100,  125,  160,  200,   250,   315,   400,   500,   630,
                                800,  1000, 1250, 1600, 2000, 2500, 3150, 4000, 5000, 6300, 8000, 10000, 12500, 16000};
    ASSERT_EQ(f.size(), 28u);
    for (int i = 0; i < 28; ++i)
        EXPECT_EQ(f[i], nominal[i]);

    const auto& m = CepstralBasisTables::hilbertTransformMatrix(kThird);
    ASSERT_EQ(m.size(), 784u);
    const struct { int r, c; double v; } given[] = {
        {0, 0, 0.60275},   {0, 1, -0.31263}, {0, 2, -0.05997}, {0, 3, -0.06047}, {0, 4, -0.03572},
        {0, 27, -0.00056}, {1, 1, 1.92462},  {2, 2, 2.16248},  {3, 3, 1.85632},  {4, 4, 1.58527}};
    // The 28 by 28 matrix is stored row by row, so row 1, column 1 is entry 29.
    for (const auto& g : given)
        EXPECT_EQ(m[g.r * 28 + g.c], g.v) << g.r << "," << g.c;
    EXPECT_NE(m[1 * 28 + 0], m[0 * 28 + 1]); // not symmetric

    const auto& fp = CepstralBasisTables::finalPhase(kThird);
    const auto& yi = CepstralBasisTables::yIntercept(kThird);
    ASSERT_EQ(fp.size(), 28u);
    ASSERT_EQ(yi.size(), 28u);
    EXPECT_EQ(fp[0], -0.208414);
    EXPECT_EQ(fp[27], -60.598377);
    double sum = 0.0;
    for (int i = 0; i < 28; ++i) {
        // Each intercept is the negated sum of the final phases before its band. The check
        // therefore comes before the addition: band 0 gives 0 and band 1 gives 0.208414.
        EXPECT_NEAR(yi[i], -sum, 3e-11) << i;
        sum += fp[i];
    }
    EXPECT_EQ(yi[0], 0.0);

    const auto& w = CepstralBasisTables::autoCorrelationWidth(kThird);
    ASSERT_EQ(w.size(), 28u);
    EXPECT_DOUBLE_EQ(w[0], 0.1748867514283941);
    // The width is one constant divided by the band frequency: over 1000 Hz here, over 31.5 Hz for
    // the first band.
    EXPECT_DOUBLE_EQ(w[15], 5.508932669994414 / 1000.0);
}

TEST(CepstralBasisTablesTest, EnvelopeIsMonotoneThroughTheReferencePoints)
{
    const auto& e = CepstralBasisTables::autoCorrelationEnvelope(kThird);
    ASSERT_EQ(e.size(), 601u);
    // The index counts hundredths of a cycle, so 50 is half a cycle and the 601 entries reach 6
    // cycles.
    const struct { int index; double value; } points[] = {{0, 1.0},        {10, 0.998059},  {50, 0.955060},
                                                          {100, 0.838184}, {200, 0.496286}, {300, 0.188927},
                                                          {400, 0.041100}, {500, 0.001577}};
    for (const auto& p : points)
        EXPECT_EQ(e[p.index], p.value) << p.index;
    for (int i = 1; i < 601; ++i)
        EXPECT_LE(e[i], e[i - 1]) << i;
    // The last non-zero step is 5.49 cycles; from 5.5 on, arrivals no longer correlate.
    EXPECT_GT(e[549], 0.0);
    for (int i = 550; i < 601; ++i)
        EXPECT_EQ(e[i], 0.0) << i;
}

TEST(CepstralBasisTablesTest, EnvelopeLookup)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const auto& e = CepstralBasisTables::autoCorrelationEnvelope(kThird);
    EXPECT_EQ(CepstralBasisTables::correlationEnvelopeValue(0.0, kThird), 1.0);
    EXPECT_EQ(CepstralBasisTables::correlationEnvelopeValue(-1.0, kThird), 0.838184);
    EXPECT_EQ(CepstralBasisTables::correlationEnvelopeValue(0.125, kThird), e[13]); // halves round up
    // The sign is dropped before rounding: 11.4 hundredths become step 11.
    EXPECT_EQ(CepstralBasisTables::correlationEnvelopeValue(-0.114, kThird), e[11]);
    EXPECT_EQ(CepstralBasisTables::correlationEnvelopeValue(6.004, kThird), e[600]);
    // 600.5 rounds up to 601, one past the last entry, so the result is zero instead of a read
    // beyond the table.
    EXPECT_EQ(CepstralBasisTables::correlationEnvelopeValue(6.005, kThird), 0.0);
    // An offset this large fits no integer index, so the range has to be settled before any
    // conversion; NaN needs the same care.
    EXPECT_EQ(CepstralBasisTables::correlationEnvelopeValue(1e300, kThird), 0.0);
    EXPECT_EQ(CepstralBasisTables::correlationEnvelopeValue(nan, kThird), 0.0);
    EXPECT_EQ(CepstralBasisTables::correlationEnvelopeValue(0.0, Bandwidth::Octave), 0.0);
}

TEST(CepstralBasisTablesTest, OtherBandwidthsHaveEmptyTables)
{
    for (Bandwidth bw : {Bandwidth::Octave, Bandwidth::SixthOctave, Bandwidth::AllBands, Bandwidth::Broadband}) {
        EXPECT_TRUE(CepstralBasisTables::freqs(bw).empty());
        EXPECT_TRUE(CepstralBasisTables::hilbertTransformMatrix(bw).empty());
        EXPECT_TRUE(CepstralBasisTables::finalPhase(bw).empty());
        EXPECT_TRUE(CepstralBasisTables::yIntercept(bw).empty());
        EXPECT_TRUE(CepstralBasisTables::autoCorrelationWidth(bw).empty());
        EXPECT_TRUE(CepstralBasisTables::autoCorrelationEnvelope(bw).empty());
    }
}
