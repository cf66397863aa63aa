#include "acoustics/core/ArrivalsSumCrossPower.h"
#include "acoustics/core/CepstralBasisTables.h"
#include "tests/acoustics/cluster/ClusterTestSupport.h"
#include "tests/acoustics/fixtures/SampleCatalogue.h"

#include <gtest/gtest.h>
#include <hwy/targets.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

using namespace orvale::acoustics;
using namespace clustertest;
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

/// The sum as its definition states it, pair by pair in list order through the basis's
/// own correlation: own powers, then 2 |A_i| |A_j| corr(f dtau, dphi) for every pair of
/// consistent arrivals whose masks share a band.
std::vector<double> definitionSum(const std::vector<Arrival>& arrivals)
{
    std::vector<double> total(28, 0.0);
    auto consistent = [](const Arrival& a) {
        return a.getResponse().getGains().size() == 28 && a.getResponse().getTimes().size() == 28 &&
               a.getTotalDelay().size() == 28 && a.getInitialPhase().size() == 28;
    };
    if (arrivals.empty() || !consistent(arrivals.front()))
        return total;
    const auto& freqs = arrivals.front().getResponse().getFreqs();
    for (std::size_t i = 0; i < arrivals.size(); ++i) {
        const Arrival& a = arrivals[i];
        if (!consistent(a))
            continue;
        for (std::size_t k = 0; k < 28; ++k)
            total[k] += a.getResponse().getGains()[k] * a.getResponse().getGains()[k];
        for (std::size_t j = i + 1; j < arrivals.size(); ++j) {
            const Arrival& b = arrivals[j];
            if (!consistent(b) || !a.getResponse().getMask().intersects(b.getResponse().getMask()))
                continue;
            MemoryBlock<double> cycles(28), phases(28);
            for (std::size_t k = 0; k < 28; ++k) {
                cycles[k] = (a.getTotalDelay()[k] - b.getTotalDelay()[k]) * freqs[k];
                phases[k] = a.getInitialPhase()[k] - b.getInitialPhase()[k];
            }
            const MemoryBlock<double> c = CepstralBasis::calcCorrelation(cycles, phases, Bandwidth::ThirdOctave);
            for (std::size_t k = 0; k < 28; ++k)
                total[k] += 2.0 * c[k] * a.getResponse().getGains()[k] * b.getResponse().getGains()[k];
        }
    }
    return total;
}

/// Both pair kernels against the definition, within 1e-12 of the power in every band; the
/// vector kernel on every vector unit that this processor has and the build compiled.
void expectBothKernelsMatchTheDefinition(const std::vector<Arrival>& arrivals, const std::string& what)
{
    const std::vector<double> expected = definitionSum(arrivals);
    auto check = [&](ArrivalsSumCrossPower::Kernel kernel, const std::string& on) {
        const CepstralBasis got = ArrivalsSumCrossPower::sumWith(arrivals, kernel);
        ASSERT_EQ(got.getGains().size(), 28u) << what;
        for (std::size_t k = 0; k < 28; ++k)
            EXPECT_LE(std::fabs(got.getGains()[k] - expected[k]), 1e-12 * std::fabs(expected[k]))
                << what << ", " << on << ", band " << k << ": " << got.getGains()[k] << " against " << expected[k];
    };
    check(ArrivalsSumCrossPower::Kernel::Scalar, "scalar kernel");
    for (const std::int64_t target : hwy::SupportedAndGeneratedTargets()) {
        hwy::SetSupportedTargetsForTest(target);
        check(ArrivalsSumCrossPower::Kernel::Vector, std::string("vector kernel on ") + hwy::TargetName(target));
    }
    hwy::SetSupportedTargetsForTest(0); // back to what the processor has
}

/// A fixed pseudo-random sequence in [0, 1).
struct Sequence
{
    std::uint64_t state = 88172645463325252ull;
    double next()
    {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return static_cast<double>(state >> 11) * (1.0 / 9007199254740992.0);
    }
};

/// An arrival with a different magnitude and delay in every band.
Arrival varied(Sequence& random, double baseDelay, FrequencyMask mask = FrequencyMask())
{
    MemoryBlock<double> gains(28), delays(28);
    for (std::size_t k = 0; k < 28; ++k) {
        gains[k] = 0.05 + random.next();
        delays[k] = baseDelay + 0.002 * random.next();
    }
    return Arrival(Vec3(), Vec3(), CepstralBasis(gains, delays, Gain::Magnitude, TimeU::Delay, mask));
}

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

TEST(ArrivalsSumCrossPowerTest, VectorAndScalarKernelsFollowTheDefinition)
{
    const Arrival empty(Vec3(), Vec3(),
                        CepstralBasis(MemoryBlock<double>(), MemoryBlock<double>(), Gain::Magnitude, TimeU::Delay));
    Sequence random;
    std::vector<Arrival> crowd;
    for (int i = 0; i < 41; ++i) // delays spread over 30 ms: near and far pairs in every band
        crowd.push_back(varied(random, 0.030 * random.next()));
    std::vector<Arrival> crowdMixedMasks;
    for (int i = 0; i < 23; ++i)
        crowdMixedMasks.push_back(
            varied(random, 0.010 * random.next(),
                   FrequencyMask(i % 3 == 0 ? 0x000000FFu : i % 3 == 1 ? 0x0FFF0000u : 0xFFFFFFFFu)));
    std::vector<Arrival> coincident;
    for (int i = 0; i < 9; ++i) // the same delay in every band: every pair at zero offset
        coincident.push_back(flat(0.1 * (i + 1), 0.004));

    // A magnitude whose sum with the minimum-phase epsilon is exactly 1: no minimum-phase
    // delay, so the total delays are exactly the ones given.
    const double unit = 1.0 - 1.0 / 9007199254740992.0;
    // 0.1 ms apart: 12.5 hundredths of a cycle at 1.25 kHz, a half step that rounds away
    // from zero (to 13, not to the even 12).
    ASSERT_EQ(std::fabs((0.0 - 1e-4) * flat(unit, 0.0).getResponse().getFreqs()[16]) * 100.0, 12.5);
    ASSERT_EQ(flat(unit, 1e-4).getTotalDelay()[16], 1e-4);
    // Offsets a hair inside and outside the envelope's last non-zero step at 1 kHz.
    const MemoryBlock<double>& table = CepstralBasisTables::autoCorrelationEnvelope(Bandwidth::ThirdOctave);
    std::size_t last = table.size() - 1;
    while (last > 0 && table[last] == 0.0)
        --last;
    const double edge = (static_cast<double>(last) + 0.5) / 100.0 / 1000.0;

    struct Case
    {
        std::string what;
        std::vector<Arrival> arrivals;
    };
    const std::vector<Case> cases = {
        {"empty list", {}},
        {"one arrival", {flat(0.3, 0.002)}},
        {"pair at 0 cycles", {flat(0.3, 0.002), flat(0.7, 0.002)}},
        {"pair at 1/2 cycle of 1 kHz", {flat(1.0, 0.010), flat(0.5, 0.0105)}},
        {"pair at 6 cycles of 1 kHz", {flat(1.0, 0.010), flat(1.0, 0.016)}},
        {"empty bands among arrivals", {flat(0.5, 0.001), empty, flat(0.5, 0.0012), empty}},
        {"silent arrival", {flat(0.0, 0.001), flat(0.5, 0.0011)}},
        {"masks that do not intersect",
         {flat(0.4, 0.002, FrequencyMask(0x0000FFFFu)), flat(0.4, 0.002, FrequencyMask(0xFFFF0000u))}},
        {"an empty mask pairs with nothing", {flat(0.4, 0.002, FrequencyMask(0u)), flat(0.4, 0.002), flat(0.4, 0.002, FrequencyMask(0u))}},
        {"masks that partly intersect", crowdMixedMasks},
        {"coincident arrivals", coincident},
        {"41 arrivals over 30 ms", crowd},
        {"offset of a half step", {flat(unit, 0.0), flat(0.5, 1e-4), flat(unit, 1e-4)}},
        {"offsets just inside the envelope's reach", {flat(unit, 0.0), flat(unit, edge * (1.0 - 1e-9))}},
        {"offsets just beyond the envelope's reach", {flat(unit, 0.0), flat(unit, edge * (1.0 + 1e-9))}},
    };
    for (const auto& c : cases)
        expectBothKernelsMatchTheDefinition(c.arrivals, c.what);
}

TEST(ArrivalsSumCrossPowerTest, KernelsFollowTheDefinitionOnTheArrivalsOfTwoBeamSteeringArrays)
{
    // Two three-module "QLA40" arrays with two beams each, 10 m apart at 6 m height; the
    // arrivals of both at points of the floor, air absorption on.
    const gen::TempFolder folder;
    ASSERT_TRUE(gen::qla40Model().write(folder.file("QLA40.orv")));
    const auto prototype = LoudspeakerFile::load(folder.path("QLA40.orv"));
    ASSERT_TRUE(prototype);
    const AirGuard air(true, 20.0, 50.0);

    std::vector<std::shared_ptr<LoudspeakerClusterImpl>> arrays;
    for (double y : {7.5, 17.5}) {
        auto cluster = clusterOf(prototype, 3);
        for (double angle : {-12.0, -4.0}) {
            auto beam = BeamSteerFactory::instance().createBeam(BeamSteer::SymmetricalSpreadSteer);
            ASSERT_TRUE(cluster->addBeam(beam));
            steer(beam, angle);
        }
        cluster->setLocation(math::Vec3(0.0, y, 6.0));
        arrays.push_back(cluster);
    }
    for (const math::Vec3& point : {math::Vec3(0.5, 12.5, 1.2), math::Vec3(3.0, 7.5, 1.2), math::Vec3(12.0, 2.0, 1.2),
                                    math::Vec3(25.0, 12.5, 1.2), math::Vec3(39.0, 24.0, 1.2)}) {
        std::vector<Arrival> arrivals;
        for (const auto& cluster : arrays)
            for (Arrival& a : cluster->getArrivals(point))
                arrivals.push_back(std::move(a));
        ASSERT_EQ(arrivals.size(), 2u * 3u * 12u * 2u);
        expectBothKernelsMatchTheDefinition(arrivals, "point at x " + std::to_string(point.x) + ", y " +
                                                          std::to_string(point.y));
    }
}
