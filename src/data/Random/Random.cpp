/*
 * Steps a linear congruential state of 64 or 128 bits and scrambles it into 64-bit outputs. The
 * integer and floating-point draws go through Draw, which picks the variant fixed at construction,
 * and advance the one state held in m_low and m_high. Bounded may use up several outputs for one
 * number. Test64 bypasses Draw and compares both output functions with fixed values.
 */
#include "src/data/Random/Random.h"

namespace orvale {

namespace {

// Both multipliers leave 1 when divided by 4 and both increments are odd, which gives the state
// its full period of 2^64 or 2^128 steps.
constexpr std::uint64_t M64 = 0x5851f42d4c957f2dull;
constexpr std::uint64_t I64 = 0x14057b7ef767814full;
constexpr std::uint64_t M128High = 0x2360ed051fc65da4ull;
constexpr std::uint64_t M128Low = 0x4385df649fccf645ull;
constexpr std::uint64_t I128High = 0x5851f42d4c957f2dull;
constexpr std::uint64_t I128Low = 0x14057b7ef767814full;
constexpr std::uint64_t OutputMultiplier = 0xaef17502108ef2d9ull;

using uint128 = unsigned __int128;

constexpr uint128 make128(std::uint64_t high, std::uint64_t low)
{
    return (static_cast<uint128>(high) << 64) | low;
}

// First six outputs of each generator after seeding with 42.
constexpr std::uint64_t Expected64[6] = {2856751291373192105ull, 16080178947257844508ull, 2834695273303990327ull,
                                         11602158113090739945ull, 4656999965885591711ull, 6638384809149589962ull};
constexpr std::uint64_t Expected128[6] = {2915081201720324186ull,  13533757442135995717ull, 13172715927431628928ull,
                                          13789878565430171748ull, 8308839764963933125ull,  11940931540510907511ull};

} // namespace

Random::Random(bool use128, unsigned long long seedLow, unsigned long long seedHigh) : m_use128(use128)
{
    SetSeed(seedLow, seedHigh);
}

void Random::Advance()
{
    if (m_use128)
    {
        const uint128 state = make128(m_high, m_low) * make128(M128High, M128Low) + make128(I128High, I128Low);
        m_low = static_cast<std::uint64_t>(state);
        m_high = static_cast<std::uint64_t>(state >> 64);
    }
    else
    {
        m_low = m_low * M64 + I64;
    }
}

// One step from state zero, the seed added, then a second step to mix it in. The 64-bit variant
// leaves seedHigh, plus any carry from the low word, in m_high, which Next64To64 does not read.
void Random::SetSeed(unsigned long long seedLow, unsigned long long seedHigh)
{
    m_low = 0;
    m_high = 0;
    Advance();
    const uint128 state = make128(m_high, m_low) + make128(seedHigh, seedLow);
    m_low = static_cast<std::uint64_t>(state);
    m_high = static_cast<std::uint64_t>(state >> 64);
    Advance();
}

void Random::GetSeed(unsigned long long& low, unsigned long long& high) const
{
    low = m_low;
    high = m_high;
}

// The output comes from the state before the step, whereas Next128To64 steps first. The top five
// bits choose the first shift, which thus lies between 5 and 36.
std::uint64_t Random::Next64To64()
{
    std::uint64_t x = m_low;
    m_low = m_low * M64 + I64;
    x ^= x >> ((x >> 59) + 5);
    x *= OutputMultiplier;
    x ^= x >> 43;
    return x;
}

std::uint64_t Random::Next128To64()
{
    const uint128 state = make128(m_high, m_low) * make128(M128High, M128Low) + make128(I128High, I128Low);
    m_low = static_cast<std::uint64_t>(state);
    m_high = static_cast<std::uint64_t>(state >> 64);
    const std::uint64_t x = m_high ^ m_low;
    const unsigned rotation = static_cast<unsigned>(m_high >> 58);
    // The mask covers rotation 0: the left shift would be 64, which is undefined for a 64-bit
    // value, and becomes 0.
    return (x >> rotation) | (x << ((64u - rotation) & 63u));
}

std::uint64_t Random::Draw()
{
    return m_use128 ? Next128To64() : Next64To64();
}

std::uint32_t Random::Bounded(std::uint32_t n)
{
    // This is 2^32 mod n. For n = 6 it is 4, so the values 0 to 3 are drawn again and the
    // 4294967292 left divide evenly among six remainders. An n of 0 would divide by zero; both
    // Next overloads exclude it.
    const std::uint32_t threshold = static_cast<std::uint32_t>(0u - n) % n;
    for (;;)
    {
        const std::uint32_t v = static_cast<std::uint32_t>(Draw() >> 20);
        if (v >= threshold)
            return v % n;
    }
}

int Random::Next(int n)
{
    if (n < 1)
        return 0;
    return static_cast<int>(Bounded(static_cast<std::uint32_t>(n)));
}

int Random::Next(int lo, int hi)
{
    if (hi <= lo)
        return lo;
    // Unsigned arithmetic holds spans that overflow int: from -2000000000 to 2000000000 the span
    // is 4000000000.
    const std::uint32_t n = static_cast<std::uint32_t>(hi) - static_cast<std::uint32_t>(lo);
    return static_cast<int>(static_cast<std::uint32_t>(lo) + Bounded(n));
}

double Random::NextDouble()
{
    // Draws from 2^64 - 1024 upwards round to 2^64 in the conversion, so the result can be exactly
    // 1.
    return static_cast<double>(Draw()) * 0x1.0p-64;
}

double Random::NextDouble(double a, double b)
{
    return (b - a) * NextDouble() + a;
}

bool Random::Test64(std::ostream& out)
{
    bool passed = true;
    const auto check = [&](Random& generator, const std::uint64_t (&expected)[6], bool use128) {
        for (std::uint64_t value : expected)
        {
            const std::uint64_t drawn = use128 ? generator.Next128To64() : generator.Next64To64();
            const bool equal = drawn == value;
            passed = passed && equal;
            out << drawn << " = " << value << " : " << (equal ? 1 : 0) << "\n";
        }
    };

    out << "Testing rand 64\n";
    Random fast(false, 42, 0);
    check(fast, Expected64, false);
    out << "Testing rand 128\n";
    Random strong(true, 42, 0);
    check(strong, Expected128, true);
    out << (passed ? "Rand test succeeded." : "Rand test failed.") << "\n";
    return passed;
}

} // namespace orvale
