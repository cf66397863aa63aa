/*
 * Checks what an arrival derives from a band response when it is built, and how arrivals are told
 * apart by uid. The response is brought to magnitude and delay, and the total delay is its own
 * delay plus the minimum-phase delay of its magnitudes. Uids come from one counter that the whole
 * process shares, so the uid checks depend on the order of the statements.
 */
#include "acoustics/core/Arrival.h"

#include "acoustics/core/CepstralBasisTables.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>
#include <thread>
#include <vector>

using namespace orvale::acoustics;
using orvale::math::Vec3;
using Gain = CepstralBasis::Gain;
using TimeU = CepstralBasis::Time;

TEST(ArrivalTest, InitConvertsAndDerivesDelayAndPhase)
{
    // a flat response in decibels with phases: becomes magnitude and delay; a flat level
    // has no minimum-phase delay, so the total delay is the response delay.
    CepstralBasis r(Gain::Decibel, TimeU::Delay, 6.0, 0.004);
    // With the 4 ms delay turned into phases, the constructor has to convert both units, not just
    // the gains.
    CepstralBasis::convert(r, Gain::Decibel, TimeU::Phase);
    const Arrival a(Vec3(1, 0, 0), Vec3(5, 6, 7), r);
    EXPECT_EQ(a.getResponse().getGainUnit(), Gain::Magnitude);
    EXPECT_EQ(a.getResponse().getTimeUnit(), TimeU::Delay);
    EXPECT_NEAR(a.getResponse().getGains()[3], std::pow(10.0, 6.0 / 20.0), 1e-12);
    EXPECT_EQ(a.getLocalPoint(), Vec3(1, 0, 0));
    EXPECT_EQ(a.getFieldPoint(), Vec3(5, 6, 7));
    ASSERT_EQ(a.getTotalDelay().size(), 28u);
    ASSERT_EQ(a.getInitialPhase().size(), 28u);
    for (int k = 0; k < 28; ++k) {
        EXPECT_NEAR(a.getTotalDelay()[k], 0.004, 1e-12);
        EXPECT_NEAR(a.getInitialPhase()[k], 0.0, 1e-8); // the same delay in every band
    }

    // a shaped magnitude adds its minimum-phase delay
    MemoryBlock<double> g(28, 1.0);
    // Raising bands 12 to 17 gives the magnitude a shape; with a flat one the minimum-phase term
    // would vanish and the sum below would prove nothing.
    for (int k = 12; k < 18; ++k)
        g[k] = 2.0;
    const CepstralBasis shaped(g, MemoryBlock<double>(28, 0.001), Gain::Magnitude, TimeU::Delay);
    const Arrival b(Vec3(), Vec3(), shaped);
    const auto minPhase = CepstralBasis::calcMinPhaseDelay(shaped);
    for (int k = 0; k < 28; ++k)
        EXPECT_DOUBLE_EQ(b.getTotalDelay()[k], 0.001 + minPhase[k]);

    // an invalid response gives empty blocks and does not fail
    const Arrival c(Vec3(), Vec3(), CepstralBasis(MemoryBlock<double>(5), MemoryBlock<double>(5), Gain::Magnitude,
                                                  TimeU::Delay));
    EXPECT_TRUE(c.getTotalDelay().empty());
    EXPECT_TRUE(c.getInitialPhase().empty());
}

TEST(ArrivalTest, UidsOnCopyAssignAndMove)
{
    const CepstralBasis r(Gain::Magnitude, TimeU::Delay, 1.0, 0.0);
    Arrival a(Vec3(), Vec3(1, 2, 3), r);
    const auto uidA = a.getUid();
    Arrival copy(a);
    EXPECT_NE(copy.getUid(), uidA);
    EXPECT_EQ(copy.getFieldPoint(), Vec3(1, 2, 3));

    Arrival target(Vec3(), Vec3(), r);
    const auto uidTarget = target.getUid();
    // Reading the counter also uses up a uid: if this returns n, the assignment takes n + 1 and
    // the next read gives n + 2.
    const auto before = Arrival::getNextUid();
    target = a;
    EXPECT_EQ(target.getUid(), uidTarget);
    EXPECT_EQ(target.getFieldPoint(), Vec3(1, 2, 3));
    EXPECT_EQ(Arrival::getNextUid(), before + 2); // the assignment took one uid

    // A move keeps the identity, unlike a copy; `a` is not read after this.
    Arrival moved(std::move(a));
    EXPECT_EQ(moved.getUid(), uidA);
    EXPECT_EQ(moved.getTotalDelay().size(), 28u);
}

TEST(ArrivalTest, UidCounterWrapsAndIsSafeAcrossThreads)
{
    // A local counter reaches the wrap without disturbing the shared one.
    std::atomic<std::uint64_t> counter{std::numeric_limits<std::uint64_t>::max() - 1};
    EXPECT_EQ(detail::takeUid(counter), std::numeric_limits<std::uint64_t>::max() - 1);
    EXPECT_EQ(detail::takeUid(counter), 0u); // all bits set: 0 is handed out instead
    EXPECT_EQ(counter.load(), 1u);
    EXPECT_EQ(detail::takeUid(counter), 1u);

    constexpr int kThreads = 8, kEach = 2000;
    std::vector<std::vector<std::uint64_t>> seen(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&seen, t] {
            // Each thread appends only to its own, already existing vector, so the uid counter is
            // all they contend for.
            for (int i = 0; i < kEach; ++i)
                seen[t].push_back(Arrival::getNextUid());
        });
    for (auto& th : threads)
        th.join();
    std::set<std::uint64_t> all;
    for (const auto& v : seen)
        all.insert(v.begin(), v.end());
    // A uid handed out twice would collapse in the set and leave fewer than 16000.
    EXPECT_EQ(all.size(), static_cast<std::size_t>(kThreads * kEach));
}
