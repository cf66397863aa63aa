/*
 * Checks the random generator against fixed outputs, its seeding arithmetic and the way it maps
 * raw words onto ranges, for the 64-bit and the 128-bit variant chosen by the first constructor
 * argument. The state helper reads the seed words back, so a test can compare positions in the
 * sequence without drawing. Where a range is mapped, a copy of the generator supplies the raw
 * words from which the expected result is worked out independently.
 */
#include "src/data/Random/Random.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

using namespace orvale;

namespace {
// Multiplier and increment of one 64-bit step, state * M64 + I64. The arithmetic is unsigned and
// wraps modulo 2^64.
constexpr std::uint64_t M64 = 6364136223846793005ull;
constexpr std::uint64_t I64 = 1442695040888963407ull;

// Returns the low word first. In the 64-bit variant the high word is 0.
std::pair<unsigned long long, unsigned long long> state(const Random& r)
{
    unsigned long long low = 0, high = 0;
    r.GetSeed(low, high);
    return {low, high};
}
} // namespace

TEST(RandomTest, FirstOutputsMatchThePublishedGenerators)
{
    Random fast(false, 42, 0);
    EXPECT_EQ(fast.Next64To64(), 0x27a53829edf003a9ull);
    Random strong(true, 42, 0);
    EXPECT_EQ(strong.Next128To64(), 0x287472e87ff5705aull);
}

TEST(RandomTest, SeedingFollowsTheStandardSteps)
{
    Random fast(false, 42, 0);
    // state = 0 -> increment -> + seed -> one more step
    const std::uint64_t expectedLow = (42 + I64) * M64 + I64;
    EXPECT_EQ(state(fast), std::make_pair(static_cast<unsigned long long>(expectedLow), 0ull));

    // The 128-bit state after seeding with 42 (worked out with arbitrary-precision integers).
    Random strong(true, 42, 0);
    EXPECT_EQ(state(strong), std::make_pair(13841303961814150380ull, 1610214578838163691ull));

    // Re-seeding restarts the sequence and keeps the variant.
    const std::uint64_t first = strong.Next128To64();
    // A further draw moves the generator on, so the match below can only come from SetSeed.
    strong.Next128To64();
    strong.SetSeed(42, 0);
    EXPECT_EQ(strong.Next128To64(), first);
}

TEST(RandomTest, SelfTestPassesAndReportsEveryValue)
{
    std::ostringstream out;
    EXPECT_TRUE(Random::Test64(out));
    std::vector<std::string> lines;
    std::istringstream in(out.str());
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    // The headings stand at 0 and 7 and the verdict at 14. The assertion ends the test before a
    // shorter output is indexed past its end.
    ASSERT_EQ(lines.size(), 15u);
    EXPECT_EQ(lines[0], "Testing rand 64");
    EXPECT_EQ(lines[1], "2856751291373192105 = 2856751291373192105 : 1"); // 0x27a53829edf003a9
    EXPECT_EQ(lines[7], "Testing rand 128");
    EXPECT_EQ(lines[8], "2915081201720324186 = 2915081201720324186 : 1"); // 0x287472e87ff5705a
    EXPECT_EQ(lines[14], "Rand test succeeded.");
}

TEST(RandomTest, SameSeedSameSequenceAndCopiesAreIndependent)
{
    for (bool use128 : {false, true})
    {
        Random a(use128, 7, 3);
        Random b(use128, 7, 3);
        for (int i = 0; i < 100; ++i)
            ASSERT_EQ(a.Next(1000), b.Next(1000));
        Random copy = a;
        const int fromA = a.Next(1 << 30);
        EXPECT_EQ(copy.Next(1 << 30), fromA);
        Random other(use128, 8, 3);
        // Two different sequences may agree on a single draw, so one difference in ten is enough.
        bool differs = false;
        for (int i = 0; i < 10; ++i)
            differs = differs || a.Next(1 << 30) != other.Next(1 << 30);
        EXPECT_TRUE(differs);
    }
}

TEST(RandomTest, DegenerateRangesDrawNothing)
{
    Random r(false, 1, 0);
    const auto before = state(r);
    EXPECT_EQ(r.Next(0), 0);
    EXPECT_EQ(r.Next(-5), 0);
    EXPECT_EQ(r.Next(3, 3), 3);
    EXPECT_EQ(r.Next(4, -4), 4);
    // An empty or reversed range gives back its lower bound and must not advance the sequence, or
    // later draws would depend on such calls.
    EXPECT_EQ(state(r), before);
    for (int i = 0; i < 50; ++i)
        EXPECT_EQ(r.Next(1), 0);
}

TEST(RandomTest, BoundedValuesComeFromBits20To51)
{
    for (bool use128 : {false, true})
    {
        Random r(use128, 99, 5);
        for (int n : {1, 2, 3, 7, 1000, 1 << 20, INT_MAX})
        {
            Random raw = r;
            // (2^32 - n) mod n: the draws below it would bias the result and are rejected.
            const std::uint64_t threshold = ((1ull << 32) - static_cast<std::uint64_t>(n)) % static_cast<std::uint64_t>(n);
            std::uint64_t v = 0;
            do
            {
                const std::uint64_t bits = use128 ? raw.Next128To64() : raw.Next64To64();
                v = (bits >> 20) & 0xFFFFFFFFull;
            } while (v < threshold);
            EXPECT_EQ(r.Next(n), static_cast<int>(v % static_cast<std::uint64_t>(n))) << n;
        }
    }
}

TEST(RandomTest, IntegersAreUniformAndInsideTheirRange)
{
    Random r(true, 2024, 0);
    constexpr int n = 6;
    constexpr int draws = 60000;
    int counts[n] = {};
    for (int i = 0; i < draws; ++i)
    {
        const int v = r.Next(n);
        ASSERT_GE(v, 0);
        ASSERT_LT(v, n);
        ++counts[v];
    }
    double chi2 = 0.0;
    for (int c : counts)
        chi2 += (c - draws / double(n)) * (c - draws / double(n)) / (draws / double(n));
    // Each value is expected 10000 times; a count of 10100 adds 100 * 100 / 10000 = 1 to the sum.
    // The fixed seed makes the result repeatable.
    EXPECT_LT(chi2, 25.7); // 5 degrees of freedom, p = 1e-4

    for (int i = 0; i < 2000; ++i)
    {
        const int v = r.Next(-5, 5);
        ASSERT_GE(v, -5);
        ASSERT_LT(v, 5);
        // The width here is 2^32 - 1, which does not fit in an int and has to be computed
        // unsigned.
        const int wide = r.Next(INT_MIN, INT_MAX);
        ASSERT_LT(wide, INT_MAX);
    }
}

TEST(RandomTest, DoublesScaleOneDraw)
{
    Random r(false, 5, 0);
    for (int i = 0; i < 1000; ++i)
    {
        Random raw = r;
        // Scales the word by 2^-64. The largest words round up to 2^64 when converted to double,
        // giving exactly 1.0, which is why the upper bounds below are inclusive.
        const double unit = std::ldexp(static_cast<double>(raw.Next64To64()), -64);
        const double d = r.NextDouble(-2.0, 6.0);
        EXPECT_DOUBLE_EQ(d, 8.0 * unit - 2.0);
        ASSERT_GE(d, -2.0);
        ASSERT_LE(d, 6.0);
        const double u = r.NextDouble();
        ASSERT_GE(u, 0.0);
        ASSERT_LE(u, 1.0);
    }
}
