#include "acoustics/core/ArrivalsSumCrossPower.h"
#include "acoustics/core/CepstralBasisTables.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace orvale::acoustics;
using orvale::math::Vec3;
using Gain = CepstralBasis::Gain;
using TimeU = CepstralBasis::Time;

namespace {

Arrival flat(double magnitude, double delay, FrequencyMask mask = FrequencyMask())
{
    return Arrival(Vec3(), Vec3(),
                   CepstralBasis(MemoryBlock<double>(28, magnitude), MemoryBlock<double>(28, delay), Gain::Magnitude,
                                 TimeU::Delay, mask));
}

double db(double power) { return 10.0 * std::log10(power); }

} // namespace

TEST(ArrivalsSumCrossPowerTest, TextbookSums)
{
    const ArrivalsSumCrossPower summer;
    const double a = 0.3;

    const CepstralBasis one = summer.sumArrivals({flat(a, 0.002)});
    EXPECT_EQ(one.getGainUnit(), Gain::Power);
    EXPECT_EQ(one.getTimeUnit(), TimeU::Delay);
    for (int k = 0; k < 28; ++k) {
        EXPECT_NEAR(one.getGains()[k], a * a, 1e-12);
        EXPECT_EQ(one.getTimes()[k], 0.0);
    }

    // two equal coherent arrivals: +6.02 dB
    const CepstralBasis coherent = summer.sumArrivals({flat(a, 0.002), flat(a, 0.002)});
    for (int k = 0; k < 28; ++k)
        EXPECT_NEAR(db(coherent.getGains()[k]) - db(a * a), 20.0 * std::log10(2.0), 1e-9) << k;

    // masks that share no band: incoherent, +3.01 dB in every band
    const CepstralBasis disjoint =
        summer.sumArrivals({flat(a, 0.002, FrequencyMask(0x0000FFFFu)), flat(a, 0.002, FrequencyMask(0xFFFF0000u))});
    for (int k = 0; k < 28; ++k)
        EXPECT_NEAR(db(disjoint.getGains()[k]) - db(a * a), 10.0 * std::log10(2.0), 1e-9) << k;

    // empty list: 28 zero powers
    const CepstralBasis none = summer.sumArrivals({});
    ASSERT_EQ(none.getGains().size(), 28u);
    for (double v : none.getGains())
        EXPECT_EQ(v, 0.0);
}

TEST(ArrivalsSumCrossPowerTest, OffsetInPeriodsControlsInterference)
{
    // 0.5 ms apart: half a period at 1 kHz (destructive, weighted by the envelope at
    // 0.5 cycles), five periods at 10 kHz (envelope 0.001577), 6.25 and 8 periods at
    // 12.5 and 16 kHz (beyond 5.5 cycles: plain power sum).
    const ArrivalsSumCrossPower summer;
    const double a = 1.0;
    const CepstralBasis s = summer.sumArrivals({flat(a, 0.010), flat(a, 0.0105)});
    const auto& p = s.getGains();
    EXPECT_NEAR(p[15], 2.0 * (1.0 - 0.955060), 1e-6);  // 1 kHz
    EXPECT_NEAR(p[25], 2.0 * (1.0 + 0.001577), 1e-6);  // 10 kHz
    EXPECT_NEAR(p[26], 2.0, 1e-12);                    // 12.5 kHz
    EXPECT_NEAR(p[27], 2.0, 1e-12);                    // 16 kHz
    // 250 Hz: 1/8 period, cos(pi/4) weighted by the envelope at 0.125 cycles (index 13)
    const double env = CepstralBasisTables::correlationEnvelopeValue(0.125, Bandwidth::ThirdOctave);
    EXPECT_NEAR(p[9], 2.0 + 2.0 * std::cos(3.141592653589793 / 4.0) * env, 1e-6);
}

TEST(ArrivalsSumCrossPowerTest, InconsistentArrivalsContributeNothing)
{
    const ArrivalsSumCrossPower summer;
    const Arrival bad(Vec3(), Vec3(),
                      CepstralBasis(MemoryBlock<double>(4, 1.0), MemoryBlock<double>(4), Gain::Magnitude, TimeU::Delay));
    // an inconsistent first arrival: zero result
    const CepstralBasis first = summer.sumArrivals({bad, flat(1.0, 0.0)});
    for (double v : first.getGains())
        EXPECT_EQ(v, 0.0);
    // later: only the good arrivals count
    const CepstralBasis later = summer.sumArrivals({flat(0.5, 0.0), bad, flat(0.5, 0.0)});
    for (double v : later.getGains())
        EXPECT_NEAR(v, 1.0, 1e-9); // (0.5 + 0.5)^2
}
