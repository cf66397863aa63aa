/*
 * Pins the values of the shared band table and of the functions that generate centres, bands and
 * labels. The first two tests read the finished entries through getBandTable(); the threaded test
 * checks that concurrent callers get one and the same table object. The rest call the generators
 * and label functions directly, with narrow, refused and even-count inputs. Exact base-ten centres
 * and rounded nominal centres are kept apart: labels follow the nominal ones. The tests only read
 * the table, so they can run in any order.
 */
#include "acoustics/core/FrequencyBands.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <limits>
#include <thread>
#include <vector>

using namespace orvale::acoustics;

namespace {

// Nominal 1/3-octave midband frequencies of IEC 61260-1 (Annex E), 31.5 Hz to 16 kHz.
const std::vector<double> kIecThirdOctaveNominal = {
    31.5, 40, 50, 63, 80, 100, 125, 160, 200, 250, 315, 400, 500, 630, 800, 1000, 1250, 1600, 2000,
    2500, 3150, 4000, 5000, 6300, 8000, 10000, 12500, 16000};

} // namespace

TEST(FrequencyBandsTest, ThirdOctaveEntryFollowsBaseTenGrid)
{
    const auto& table = getBandTable();
    // Together with the four at() lookups in this test and the next, the count fixes the complete
    // set of keys.
    ASSERT_EQ(table.size(), 4u);
    const CoverageMapFreqs& e = table.at(Bandwidth::ThirdOctave);
    EXPECT_EQ(e.bandwidth, Bandwidth::ThirdOctave);
    EXPECT_EQ(e.name, "1/3 Octave");
    // The sizes are asserted, not just expected, because the loop below indexes all three lists up
    // to 27.
    ASSERT_EQ(e.centers.size(), 28u);
    ASSERT_EQ(e.bands.size(), 28u);
    ASSERT_EQ(e.labels.size(), 28u);
    EXPECT_EQ(e.nominalCenters, kIecThirdOctaveNominal);
    for (int i = 0; i < 28; ++i) {
        // IEC 61260 base-ten exact midband frequency 10^(g/10), g = 15 ... 42
        const double exact = std::pow(10.0, (15 + i) / 10.0);
        // The tolerance scales with the value because centres span almost three decades. The first
        // one is 10^1.5 = 31.62, not the nominal 31.5.
        EXPECT_NEAR(e.centers[i], exact, exact * 1e-12) << i;
        EXPECT_EQ(e.bands[i].center, e.centers[i]);
        EXPECT_EQ(e.bands[i].nominalCenter, kIecThirdOctaveNominal[i]);
        // edges at 10^(-+1/20) of the centre
        EXPECT_NEAR(e.bands[i].lower, exact * std::pow(10.0, -0.05), exact * 1e-12);
        // Upper edge i and lower edge i + 1 share the exponent (15 + i) / 10 + 0.05, so
        // neighbouring bands meet without a gap.
        EXPECT_NEAR(e.bands[i].upper, exact * std::pow(10.0, 0.05), exact * 1e-12);
    }
    // Index 15 is g = 30, so the centre is 10^3 and the edges are 10^2.95 and 10^3.05.
    EXPECT_NEAR(e.bands[15].lower, 891.2509381337456, 1e-9); // the 1 kHz band
    EXPECT_NEAR(e.bands[15].upper, 1122.018454301963, 1e-9);
    EXPECT_NEAR(e.bands.back().upper, 17782.79, 0.01);       // last band reaches above 16 kHz
    EXPECT_EQ(e.labels.front(), "31.5 Hz");
    EXPECT_EQ(e.labels[15], "1 kHz");
    // Labels come from nominal values: the exact centre here is 10^3.1 = 1258.9, which would not
    // read 1.25.
    EXPECT_EQ(e.labels[16], "1.25 kHz");
    EXPECT_EQ(e.labels[20], "3.15 kHz");
    EXPECT_EQ(e.labels[23], "6.3 kHz");
    EXPECT_EQ(e.labels[26], "12.5 kHz");
    EXPECT_EQ(e.labels[27], "16 kHz");
}

TEST(FrequencyBandsTest, OctaveAndSingleBandEntries)
{
    const auto& table = getBandTable();
    const CoverageMapFreqs& oct = table.at(Bandwidth::Octave);
    EXPECT_EQ(oct.name, "Octave");
    EXPECT_EQ(oct.nominalCenters,
              (std::vector<double>{31.5, 63, 125, 250, 500, 1000, 2000, 4000, 8000, 16000}));
    ASSERT_EQ(oct.centers.size(), 10u);
    // An octave is a factor of 10^0.3 = 1.9953, not 2, so i = 9 gives 10^4.2 = 15848.9 for the
    // nominal 16000.
    for (int i = 0; i < 10; ++i)
        EXPECT_NEAR(oct.centers[i], std::pow(10.0, 0.3 * (5 + i)), 1e-9 * oct.centers[i]);
    // The edge lies half an octave down: 1000 / 1.41254 = 707.95.
    EXPECT_NEAR(oct.bands[5].lower, 1000.0 / std::sqrt(std::pow(10.0, 0.3)), 1e-9);
    EXPECT_EQ(oct.labels[2], "125 Hz");

    const CoverageMapFreqs& vocal = table.at(Bandwidth::VocalBands);
    EXPECT_EQ(vocal.name, "Vocal Bands");
    // A wide band is centred on the arithmetic mean of its edges, (1000 + 4000) / 2 = 2500; a
    // geometric mean would give 2000.
    EXPECT_EQ(vocal.centers, std::vector<double>{2500.0});
    EXPECT_EQ(vocal.nominalCenters, std::vector<double>{2500.0});
    EXPECT_EQ(vocal.labels, std::vector<std::string>{"1 kHz - 4 kHz"});
    ASSERT_EQ(vocal.bands.size(), 1u);
    EXPECT_EQ(vocal.bands[0].lower, 1000.0);
    EXPECT_EQ(vocal.bands[0].upper, 4000.0);
    EXPECT_EQ(vocal.bands[0].nominalCenter, 2500.0);

    const CoverageMapFreqs& all = table.at(Bandwidth::AllBands);
    EXPECT_EQ(all.name, "All Bands");
    // Again the mean of the edges: (31.5 + 16000) / 2 = 8015.75.
    EXPECT_EQ(all.centers, std::vector<double>{8015.75});
    EXPECT_EQ(all.labels, std::vector<std::string>{"31.5 Hz - 16 kHz"});
    EXPECT_EQ(all.bands[0].lower, 31.5);
    EXPECT_EQ(all.bands[0].upper, 16000.0);

    // count() is used because at() would throw for a key that is absent.
    EXPECT_EQ(table.count(Bandwidth::SixthOctave), 0u);
    EXPECT_EQ(table.count(Bandwidth::Broadband), 0u);
}

TEST(FrequencyBandsTest, TableIsBuiltOnceAcrossThreads)
{
    // Sized up front so that each thread writes only its own element and no lock is needed.
    std::vector<const void*> seen(8, nullptr);
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < seen.size(); ++i)
        threads.emplace_back([&seen, i] { seen[i] = &getBandTable(); });
    // Joining first makes the threads' writes visible to the comparison below.
    for (auto& t : threads)
        t.join();
    for (const void* p : seen)
        EXPECT_EQ(p, seen.front());
    EXPECT_EQ(getBandTable().at(Bandwidth::ThirdOctave).centers.size(), 28u);
}

TEST(FrequencyBandsTest, CentresWalk)
{
    const auto one = fractionalOctaveCenters(3, 999.0, 1001.0, false);
    ASSERT_EQ(one.size(), 1u);
    // Compared without tolerance, so the rounding residue of the calculation is pinned too:
    // arithmetic landing on exactly 1000.0 would fail here.
    EXPECT_EQ(one[0], 999.9999999999995);
    EXPECT_EQ(fractionalOctaveCenters(3, 999.0, 1001.0, true), std::vector<double>{1000.0});

    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // Covers non-positive counts, a non-positive low end, reversed and zero-width ranges, and
    // non-finite ends. NaN needs its own rows because a plain lo >= hi test is false for it.
    const struct { int n; double lo, hi; } refused[] = {
        {0, 31.5, 16000}, {-3, 31.5, 16000}, {3, 0.0, 16000}, {3, -5.0, 16000}, {3, 2000, 1000},
        {3, 1000, 1000},  {3, nan, 16000},   {3, 31.5, nan},  {3, 31.5, inf}};
    for (const auto& r : refused) {
        EXPECT_TRUE(fractionalOctaveCenters(r.n, r.lo, r.hi, false).empty()) << r.n << " " << r.lo << " " << r.hi;
        EXPECT_TRUE(fractionalOctaveBands(r.n, r.lo, r.hi).empty());
    }

    // Even counts straddle 1 kHz: 1000 * 10^(-+3/120); nominal mantissas to 0.01 below 50, 0.1 above.
    const auto exact6 = fractionalOctaveCenters(6, 31.5, 16000, false);
    const auto nominal6 = fractionalOctaveCenters(6, 31.5, 16000, true);
    ASSERT_EQ(exact6.size(), nominal6.size());
    std::size_t below = 0;
    // Stops at the last centre under 1 kHz, so below and below + 1 are the pair on either side of
    // it.
    while (exact6[below + 1] < 1000.0)
        ++below;
    EXPECT_NEAR(exact6[below], 1000.0 * std::pow(10.0, -0.025), 1e-9);
    EXPECT_NEAR(exact6[below + 1], 1000.0 * std::pow(10.0, 0.025), 1e-9);
    EXPECT_NEAR(exact6[below], 944.06, 0.005);
    EXPECT_NEAR(exact6[below + 1], 1059.25, 0.005);
    // The exponent is -0.025 - 29 * 0.05. One step lower, 10^1.475 = 29.85, is left out because
    // the centre lies under 31.5, although its upper edge of 31.62 does not.
    EXPECT_NEAR(exact6[0], 1000.0 * std::pow(10.0, -1.475), 1e-9); // 33.497 Hz
    EXPECT_NEAR(nominal6[0], 33.5, 1e-9);
    EXPECT_NEAR(nominal6[1], 37.58, 1e-9);
    EXPECT_NEAR(nominal6[2], 42.17, 1e-9);
    // The exact centre is 10^1.725 = 53.09; two-decimal rounding would miss 53.1 by 0.01.
    // Searching by value keeps the check free of an index.
    bool saw531 = false;
    for (double v : nominal6)
        saw531 = saw531 || std::fabs(v - 53.1) < 1e-9;
    EXPECT_TRUE(saw531);

    const auto bands = fractionalOctaveBands(12, 100.0, 200.0);
    // Without this an empty result would pass, as the loop would have nothing to compare.
    ASSERT_FALSE(bands.empty());
    for (std::size_t i = 1; i < bands.size(); ++i)
        EXPECT_NEAR(bands[i].lower, bands[i - 1].upper, 1e-9); // contiguous
}

TEST(FrequencyBandsTest, Labels)
{
    // From 1000 upwards values are shown in thousands with at most two decimals and no trailing
    // zeros: 8015.75 becomes 8.02. Dropping the unit keeps that scaling, so 16000 reads 16 while
    // 630 stays 630.
    const struct { double v; bool unit; const char* text; } cases[] = {
        {0.0, true, ""},           {-5.0, true, ""},          {31.5, true, "31.5 Hz"},
        {999.5, true, "999.5 Hz"}, {1000.0, true, "1 kHz"},   {1250.0, true, "1.25 kHz"},
        {3150.0, true, "3.15 kHz"}, {8015.75, true, "8.02 kHz"}, {16000.0, false, "16"},
        {630.0, false, "630"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(frequencyLabel(c.v, c.unit), c.text) << c.v;
    EXPECT_EQ(frequencyLabel(std::numeric_limits<double>::quiet_NaN(), true), "");

    // The last argument joins a pair into one range label; three values stay separate even when it
    // is set.
    EXPECT_EQ(frequencyLabels({1000.0, 4000.0}, true, true), std::vector<std::string>{"1 kHz - 4 kHz"});
    EXPECT_EQ(frequencyLabels({1000.0, 4000.0}, true, false), (std::vector<std::string>{"1 kHz", "4 kHz"}));
    EXPECT_EQ(frequencyLabels({100.0, 200.0, 400.0}, false, true), (std::vector<std::string>{"100", "200", "400"}));
    EXPECT_TRUE(frequencyLabels({}, true, true).empty());

    EXPECT_EQ(bandwidthName(Bandwidth::FortyEighthOctave), "1/48 Octave");
    EXPECT_EQ(bandwidthName(Bandwidth::Broadband), "Broadband");
    EXPECT_EQ(bandwidthName(static_cast<Bandwidth>(5)), "");
}
