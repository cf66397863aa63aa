#pragma once

#include <cstdint>
#include <ostream>

namespace orvale {

// A seeded pseudo-random generator of the PCG family: RXS M XS 64/64 on 64 bits
// of state, or XSL RR 128/64 on 128 bits of state, chosen per object. A plain
// value: a copy continues the same sequence independently.
class Random
{
public:
    Random(bool use128, unsigned long long seedLow, unsigned long long seedHigh);

    // Standard PCG seeding; keeps the variant.
    void SetSeed(unsigned long long seedLow, unsigned long long seedHigh);
    // The two words of the current state.
    void GetSeed(unsigned long long& low, unsigned long long& high) const;

    std::uint64_t Next64To64();
    std::uint64_t Next128To64();

    // Uniform in [0, n); 0 without drawing when n < 1.
    int Next(int n);
    // Uniform in [lo, hi); lo without drawing when hi <= lo.
    int Next(int lo, int hi);
    // In [0, 1].
    double NextDouble();
    // Between a and b.
    double NextDouble(double a, double b);

    // Checks both variants against the reference outputs for seed 42, writing a report.
    static bool Test64(std::ostream& out);

private:
    std::uint64_t Draw();
    // Uniform in [0, n) for n >= 1, by rejection of the biased low range.
    std::uint32_t Bounded(std::uint32_t n);
    void Advance();

    std::uint64_t m_low = 0;
    std::uint64_t m_high = 0;
    bool m_use128;
};

} // namespace orvale
