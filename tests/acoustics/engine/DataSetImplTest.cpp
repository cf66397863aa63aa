/*
 * Checks how arrivals are summed into one power spectrum per point and then read out as levels in
 * dB. Summing fills a range or block of points and looks at a cancel flag at intervals. GetSPL
 * then adds the bands of the chosen bandwidth and replaces both the caller's list and the extremes
 * that GetMinMax returns. The fixtures give each band a known multiple of the reference power, so
 * the expected levels follow from small sums.
 */
#include "acoustics/engine/DataSetImpl.h"

#include <cmath>
#include <functional>
#include <limits>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

using orvale::acoustics::Arrival;
using orvale::acoustics::Bandwidth;
using orvale::acoustics::CepstralBasis;
using orvale::acoustics::DataSet;
using orvale::acoustics::DataSetImpl;
using orvale::acoustics::MemoryBlock;
using orvale::math::Vec3;

namespace {

constexpr double kRef = 4e-10; // (20 uPa)^2

// One arrival whose power in band k is power(k): magnitudes sqrt(power), no delay.
Arrival arrivalWithPowers(const std::function<double(std::size_t)>& power)
{
    MemoryBlock<double> gains(28), delays(28);
    for (std::size_t k = 0; k < 28; ++k)
        gains[k] = std::sqrt(power(k));
    return Arrival(Vec3(), Vec3(), CepstralBasis(gains, delays, CepstralBasis::Gain::Magnitude,
                                                 CepstralBasis::Time::Delay));
}

// A data set of one point per entry, each summed from the given arrivals.
std::shared_ptr<DataSetImpl> summed(const DataSetImpl::ArrivalList& arrivals, std::size_t maxCount)
{
    auto data = std::make_shared<DataSetImpl>();
    std::atomic<bool> cancel{false};
    // The whole list is one range and the flag is never raised, so every point is summed.
    data->sumArrivalData(arrivals, 0, arrivals.size(), cancel, &maxCount);
    return data;
}

double dB(double powerRatio)
{
    return 10.0 * std::log10(powerRatio);
}

} // namespace

TEST(DataSetImpl, GetSPLSumsTheBandsOfTheChosenBandwidth)
{
    // Band k carries (k + 2) times the reference power.
    const auto data = summed({{77, {arrivalWithPowers([](std::size_t k) { return (k + 2) * kRef; })}}}, 1);

    struct Case { Bandwidth bandwidth; double frequency; double expected; const char* bands; };
    // The request selects the first centre at or above it, and the lowest one if it exceeds them
    // all. At 1000 Hz the 1/3-octave band is k = 15 with 17 units, and the octave adds its
    // neighbours: 16 + 17 + 18 = 51, or 17.08 dB. At 1001 Hz the choice moves to the next octave:
    // 19 + 20 + 21 = 60, or 17.78 dB.
    const Case cases[] = {
        {Bandwidth::Octave, 1000.0, dB(16 + 17 + 18), "800, 1000, 1250 Hz"},
        {Bandwidth::Octave, 1001.0, dB(19 + 20 + 21), "the 2 kHz octave"},
        {Bandwidth::Octave, 20000.0, dB(2 + 3), "above all: the lowest octave, 31.5 and 40 Hz"},
        {Bandwidth::Octave, 16000.0, dB(28 + 29), "12.5 and 16 kHz"},
        {Bandwidth::ThirdOctave, 20000.0, dB(2), "above all: 31.5 Hz"},
        {Bandwidth::ThirdOctave, 1000.0, dB(17), "1 kHz"},
        {Bandwidth::ThirdOctave, 30.0, dB(2), "below all: 31.5 Hz"},
        {Bandwidth::VocalBands, 0.0, dB(180), "800 Hz to 5 kHz: 16 + ... + 24"},
        {Bandwidth::AllBands, 0.0, dB(434), "all 28 bands: 2 + ... + 29"},
    };
    for (const auto& c : cases)
    {
        // The stale entries must vanish, so a final size of 1 shows that the list is replaced and
        // not appended to.
        DataSet::LevelList levels{{1, 2.0}, {3, 4.0}};
        data->GetSPL(levels, c.bandwidth, c.frequency);
        ASSERT_EQ(levels.size(), 1u) << c.bands;
        EXPECT_EQ(levels[0].first, 77u) << c.bands;
        EXPECT_NEAR(levels[0].second, c.expected, 1e-9) << c.bands;
        double low = 0.0, high = 0.0;
        data->GetMinMax(low, high);
        EXPECT_DOUBLE_EQ(low, levels[0].second);
        EXPECT_DOUBLE_EQ(high, levels[0].second);
    }

    // Any other bandwidth computes nothing: the list and the extremes stay as they were.
    DataSet::LevelList untouched{{9, 1.5}};
    data->GetSPL(untouched, Bandwidth::SixthOctave, 1000.0);
    data->GetSPL(untouched, static_cast<Bandwidth>(7), 1000.0);
    EXPECT_EQ(untouched, (DataSet::LevelList{{9, 1.5}}));
    double low = 0.0, high = 0.0;
    data->GetMinMax(low, high);
    // The last case in the table was AllBands, so its 26.37 dB is what the extremes still hold.
    // Adding a case after it changes this expectation.
    EXPECT_NEAR(high, dB(434), 1e-9);
}

TEST(DataSetImpl, SilentAndQuietPointsAndTheExtremes)
{
    DataSetImpl fresh;
    double low = 1.0, high = 1.0;
    fresh.GetMinMax(low, high);
    EXPECT_EQ(low, 0.0);
    EXPECT_EQ(high, 0.0);

    DataSet::LevelList levels;
    fresh.GetSPL(levels, Bandwidth::AllBands, 0.0);
    EXPECT_TRUE(levels.empty());
    fresh.GetMinMax(low, high);
    // With no points to compare, the extremes keep the starting values of the search, so low ends
    // up above high. This differs from the 0 and 0 reported before the first GetSPL.
    EXPECT_EQ(low, 1.7976931348623157e308);
    EXPECT_EQ(high, -1.7976931348623157e308);

    // A point without arrivals has power 0, which counts as the reference: 0 dB.
    // The other point carries a quarter of the reference power over all bands together.
    const auto quiet = [](std::size_t) { return kRef / 112.0; };
    const auto data = summed({{1, {}}, {2, {arrivalWithPowers(quiet)}}}, 1);
    data->GetSPL(levels, Bandwidth::AllBands, 0.0);
    ASSERT_EQ(levels.size(), 2u);
    EXPECT_EQ(levels[0], (std::pair<std::uint64_t, double>{1, 0.0}));
    EXPECT_NEAR(levels[1].second, dB(28.0 / 112.0), 1e-9); // -6.02 dB
    data->GetMinMax(low, high);
    EXPECT_NEAR(low, -6.0206, 1e-4);
    // The silent point is the maximum here, because its 0 dB lies above the quiet point's -6.02
    // dB.
    EXPECT_EQ(high, 0.0);

    const auto allQuiet = summed({{1, {arrivalWithPowers(quiet)}}, {2, {arrivalWithPowers(quiet)}}}, 1);
    allQuiet->GetSPL(levels, Bandwidth::ThirdOctave, 1000.0);
    allQuiet->GetMinMax(low, high);
    // One band alone gives 10 log10(1 / 112) = -20.49 dB. A search for the maximum that started
    // from 0 would wrongly report 0.
    EXPECT_NEAR(high, dB(1.0 / 112.0), 1e-9) << "all levels negative: a negative maximum";
}

TEST(DataSetImpl, CancellationIsCheckedAtAnIntervalThatShrinksWithTheArrivalCount)
{
    struct Interval { std::size_t count, interval; };
    // The interval is 512 halved once for each doubling of the count, rounded down, and never
    // below 1: a count of 7 gives 512 / 4 = 128, a count of 8 gives 512 / 8 = 64. This keeps the
    // arrivals handled between two checks roughly constant. A count of 0 is treated like 1.
    const Interval intervals[] = {{0, 512}, {1, 512}, {2, 256}, {3, 256}, {4, 128}, {7, 128},
                                  {8, 64}, {511, 2}, {512, 1}, {100000, 1},
                                  {std::numeric_limits<std::size_t>::max(), 1}};
    for (const auto& c : intervals)
        EXPECT_EQ(DataSetImpl::checkInterval(c.count), c.interval) << c.count;

    // With the cancel flag already set, a range starting at 1 runs up to the first check.
    DataSetImpl::ArrivalList arrivals;
    for (std::uint64_t i = 0; i < 600; ++i)
        arrivals.push_back({1000 + i, {arrivalWithPowers([](std::size_t) { return kRef; })}});
    for (const std::size_t maxCount : {std::size_t{1}, std::size_t{8}})
    {
        DataSetImpl data;
        std::atomic<bool> cancel{true};
        data.sumArrivalData(arrivals, 1, arrivals.size(), cancel, &maxCount);
        DataSet::LevelList levels;
        data.GetSPL(levels, Bandwidth::AllBands, 0.0);
        // The results are sized for the full list even though the sum is cut short. The points not
        // reached keep id 0.
        ASSERT_EQ(levels.size(), 600u);
        const std::size_t interval = maxCount == 1 ? 512 : 64;
        for (std::size_t i = 0; i < levels.size(); ++i)
        {
            // Checks fall on indices that are multiples of the interval, so starting at 1 misses
            // the one at 0. With a count of 1, points 1 to 511 are summed before the stop at 512;
            // with a count of 8, points 1 to 63.
            const bool summedPoint = i >= 1 && i < interval;
            EXPECT_EQ(levels[i].first, summedPoint ? 1000 + i : 0u) << "point " << i;
        }
    }
}

TEST(DataSetImpl, ChunksOnSeveralThreadsFillDisjointRanges)
{
    // Two identical arrivals per point add in phase: four times the power of one.
    const auto one = arrivalWithPowers([](std::size_t) { return kRef; });
    DataSetImpl::ArrivalList arrivals;
    for (std::uint64_t i = 0; i < 1000; ++i)
        arrivals.push_back({i + 1, {one, one}});

    DataSetImpl data;
    const std::size_t maxCount = 2;
    std::atomic<bool> cancel{false};
    std::vector<std::thread> chunks;
    // The starts are 0, 333, 666 and 999, so a fourth thread handles just the last point and its
    // end of 1332 must be clamped to 1000. Any of the threads may arrive first, so sizing the
    // shared results has to work under concurrent calls.
    for (std::size_t first = 0; first < 1000; first += 333)
        chunks.emplace_back([&, first] {
            data.sumArrivalData(arrivals, first, first + 333, cancel, &maxCount);
        });
    for (auto& c : chunks)
        c.join();

    DataSet::LevelList levels;
    data.GetSPL(levels, Bandwidth::AllBands, 0.0);
    ASSERT_EQ(levels.size(), 1000u);
    for (std::size_t i = 0; i < levels.size(); ++i)
    {
        EXPECT_EQ(levels[i].first, i + 1);
        // Doubling the amplitude gives four times the power in each of the 28 bands, hence 112
        // units.
        EXPECT_NEAR(levels[i].second, dB(4 * 28), 1e-6); // 20.49 dB
    }

    // Ranges past the end are clamped; an empty list or range changes nothing.
    data.sumArrivalData(arrivals, 990, 5000, cancel, &maxCount);
    data.sumArrivalData({}, 0, 10, cancel, &maxCount);
    data.sumArrivalData(arrivals, 10, 5, cancel, nullptr);
    data.GetSPL(levels, Bandwidth::AllBands, 0.0);
    // The empty list must not shrink the results to its own size.
    EXPECT_EQ(levels.size(), 1000u);
}

TEST(DataSetImpl, BlocksLandAtTheirOffsetAndStayWithinTheSizedResults)
{
    // Points 0..5; two blocks of a reused 4-entry buffer fill points 1..3 and 4..5.
    DataSetImpl data;
    // A block does not tell how many points there are in total, so the results are sized before
    // the first block arrives.
    data.setNumPoints(6);
    std::atomic<bool> cancel{false};
    DataSetImpl::ArrivalList block(4);
    auto fill = [&](std::uint64_t firstId, std::size_t count, double power) {
        for (std::size_t i = 0; i < count; ++i) {
            block[i].first = firstId + i;
            // The buffer is reused, so arrivals left from the previous block would otherwise be
            // summed into the new point.
            block[i].second.clear();
            block[i].second.push_back(arrivalWithPowers([power](std::size_t) { return power; }));
        }
    };
    fill(101, 3, kRef * 10.0);
    // Entries 0 to 2 go to points 1 to 3. The fourth entry of the buffer lies outside the given
    // count and is not read.
    data.sumArrivalBlock(block, 3, 1, cancel);
    fill(104, 4, kRef * 100.0); // one entry more than the results can take
    // With 6 points and an offset of 4, only ids 104 and 105 fit and the other two entries are
    // dropped.
    data.sumArrivalBlock(block, 4, 4, cancel);

    DataSet::LevelList levels;
    data.GetSPL(levels, Bandwidth::ThirdOctave, 1000.0);
    ASSERT_EQ(levels.size(), 6u);
    EXPECT_EQ(levels[0].first, 0u); // never written: silent
    EXPECT_DOUBLE_EQ(levels[0].second, 0.0);
    for (std::size_t p = 1; p <= 3; ++p) {
        EXPECT_EQ(levels[p].first, 100 + p);
        EXPECT_NEAR(levels[p].second, 10.0, 1e-9);
    }
    for (std::size_t p = 4; p <= 5; ++p) {
        EXPECT_EQ(levels[p].first, 100 + p);
        EXPECT_NEAR(levels[p].second, 20.0, 1e-9);
    }

    // A raised cancel flag stops at the first check: offset 0 is a check point.
    DataSetImpl cancelled;
    cancelled.setNumPoints(3);
    cancel = true;
    cancelled.sumArrivalBlock(block, 3, 0, cancel);
    cancelled.GetSPL(levels, Bandwidth::ThirdOctave, 1000.0);
    ASSERT_EQ(levels.size(), 3u);
    for (const auto& level : levels)
        EXPECT_DOUBLE_EQ(level.second, 0.0);

    // An offset beyond the results writes nothing.
    cancel = false;
    cancelled.sumArrivalBlock(block, 3, 7, cancel);
    cancelled.GetSPL(levels, Bandwidth::ThirdOctave, 1000.0);
    EXPECT_EQ(levels.size(), 3u);
}
