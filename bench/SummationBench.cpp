/*
 * Times the engine's pair summation against plain loops over the same values, counts its heap
 * allocations and measures how its throughput grows with threads. measureSummation copies the
 * arrival lists into flat arrays, compares the results of both ways, then times four variants with
 * timePerPass and divides by pairs times bands. Those timings use the thread's processor clock,
 * while measureParallelScaling uses wall time because many threads work at once.
 */
#include "bench/SummationBench.h"

#include "acoustics/core/ArrivalsSumCrossPower.h"
#include "acoustics/core/CepstralBasisTables.h"
#include "bench/AllocationCounter.h"

#include <algorithm>
#include <atomic>
#include <thread>
#include <chrono>
#include <cmath>
#include <ctime>

namespace orvale::bench {

using namespace acoustics;

namespace {

constexpr double kTwoPi = 6.283185307179586;
constexpr std::size_t kBands = 28;

using Clock = std::chrono::steady_clock;

/// One list as plain arrays, arrival-major: gains (magnitudes), total delays (s) and
/// initial phases (rad), kBands values per arrival.
struct PlainList
{
    std::size_t count = 0;
    std::vector<double> gains, delays, phases;
};

// Appends the arrivals end to end, so band k of arrival i lies at i * kBands + k: band 5 of
// arrival 2 at 61. This holds as long as each block has kBands values.
PlainList toPlain(const std::vector<Arrival>& arrivals)
{
    PlainList plain;
    plain.count = arrivals.size();
    for (const Arrival& a : arrivals) {
        const auto& g = a.getResponse().getGains();
        plain.gains.insert(plain.gains.end(), g.begin(), g.end());
        plain.delays.insert(plain.delays.end(), a.getTotalDelay().begin(), a.getTotalDelay().end());
        plain.phases.insert(plain.phases.end(), a.getInitialPhase().begin(), a.getInitialPhase().end());
    }
    return plain;
}

// Looks the envelope up in a table with steps of 0.01 cycles: -0.25 cycles rounds to index 25, and
// anything past the end counts as 0. The size is a double so that the comparison comes before the
// cast, which would be undefined for a huge index.
struct Envelope
{
    const double* table;
    double size;

    double at(double cycles) const
    {
        const double index = std::round(std::fabs(cycles) * 100.0);
        return index < size ? table[static_cast<std::size_t>(index)] : 0.0;
    }
};

/// The baseline: band powers plus 2 |a_i| |a_j| cos(2 pi f dtau - dphi) env(|f dtau|)
/// for every pair, over plain arrays.
template <bool SkipBeyondEnvelope>
void plainSum(const PlainList& list, const double* freqs, const Envelope& envelope, double* total)
{
    std::fill(total, total + kBands, 0.0);
    const double* g = list.gains.data();
    const double* d = list.delays.data();
    const double* p = list.phases.data();
    for (std::size_t i = 0; i < list.count; ++i) {
        const double* gi = g + i * kBands;
        const double* di = d + i * kBands;
        const double* pi = p + i * kBands;
        // The own powers. The pairs below run over j > i, and their factor 2 stands for the
        // mirrored pair: two arrivals of gain 1 in step, where the envelope is 1, give 1 + 1 + 2 =
        // 4.
        for (std::size_t k = 0; k < kBands; ++k)
            total[k] += gi[k] * gi[k];
        for (std::size_t j = i + 1; j < list.count; ++j) {
            const double* gj = g + j * kBands;
            const double* dj = d + j * kBands;
            const double* pj = p + j * kBands;
            for (std::size_t k = 0; k < kBands; ++k) {
                const double cycles = (di[k] - dj[k]) * freqs[k];
                const double env = envelope.at(cycles);
                // A zero envelope makes the term zero, so skipping it saves the cosine without
                // changing the sum.
                if (SkipBeyondEnvelope && env == 0.0)
                    continue;
                total[k] += std::cos(kTwoPi * cycles - (pi[k] - pj[k])) * env * gi[k] * gj[k] * 2.0;
            }
        }
    }
}

/// Runs pass() until minSeconds of the thread's processor time have gone; returns
/// processor seconds per pass.
template <typename Pass>
double timePerPass(Pass&& pass, double minSeconds)
{
    pass(); // warm-up
    int passes = 0;
    const double start = threadSeconds();
    double elapsed = 0.0;
    // Tested after the pass, so at least one is counted and the division holds even for minSeconds
    // of 0. A last pass that overruns is in both elapsed and passes.
    do {
        pass();
        ++passes;
        elapsed = threadSeconds() - start;
    } while (elapsed < minSeconds);
    return elapsed / passes;
}

volatile double g_sink = 0.0;

} // namespace

// Each thread has its own clock, so two readings may be subtracted when they come from the same
// thread.
double threadSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + 1e-9 * static_cast<double>(now.tv_nsec);
}

SummationFigures measureSummation(const std::vector<std::vector<Arrival>>& lists, double minSeconds)
{
    SummationFigures figures;
    figures.lists = lists.size();
    if (lists.empty())
        return figures;

    const ArrivalsSumCrossPower summer;
    const double* freqs = CepstralBasisTables::freqs(Bandwidth::ThirdOctave).data();
    const MemoryBlock<double>& table = CepstralBasisTables::autoCorrelationEnvelope(Bandwidth::ThirdOctave);
    const Envelope envelope{table.data(), static_cast<double>(table.size())};

    std::vector<PlainList> plain;
    double arrivals = 0.0, pairBands = 0.0;
    for (const auto& list : lists) {
        // Converted ahead of the timing, so the copying is not charged to the plain loops.
        plain.push_back(toPlain(list));
        const double n = static_cast<double>(list.size());
        arrivals += n;
        pairBands += n * (n - 1.0) / 2.0 * kBands;
        figures.largestList = std::max(figures.largestList, list.size());
    }
    figures.arrivalsPerList = arrivals / static_cast<double>(lists.size());
    figures.pairBandsPerPass = pairBands;

    // Same values, same results.
    double total[kBands];
    for (std::size_t l = 0; l < lists.size(); ++l) {
        const CepstralBasis sum = summer.sumArrivals(lists[l]);
        plainSum<false>(plain[l], freqs, envelope, total);
        for (std::size_t k = 0; k < kBands; ++k) {
            // The floor keeps a band total of 0 from dividing by zero. A sum of 2.000002 against
            // 2.0 gives 1e-6.
            const double scale = std::max(std::fabs(total[k]), 1e-300);
            figures.maxRelativeDifference =
                std::max(figures.maxRelativeDifference, std::fabs(sum.getGains()[k] - total[k]) / scale);
        }
    }

    // The four timings share one shape: sum the lists, add up band index 14, store the total. The
    // work around the sums is thus alike, and the volatile store keeps the results in use.
    const double summerSeconds = timePerPass(
        [&] {
            double s = 0.0;
            for (const auto& list : lists)
                s += summer.sumArrivals(list).getGains()[14];
            g_sink = s;
        },
        minSeconds);
    const double scalarSeconds = timePerPass(
        [&] {
            double s = 0.0;
            for (const auto& list : lists)
                s += ArrivalsSumCrossPower::sumWith(list, ArrivalsSumCrossPower::Kernel::Scalar).getGains()[14];
            g_sink = s;
        },
        minSeconds);
    const double baselineSeconds = timePerPass(
        [&] {
            double s = 0.0;
            for (const auto& list : plain) {
                plainSum<true>(list, freqs, envelope, total);
                s += total[14];
            }
            g_sink = s;
        },
        minSeconds);
    const double plainSeconds = timePerPass(
        [&] {
            double s = 0.0;
            for (const auto& list : plain) {
                plainSum<false>(list, freqs, envelope, total);
                s += total[14];
            }
            g_sink = s;
        },
        minSeconds);
    // Seconds per pass become nanoseconds per pair and band: 0.002 s over 1e6 of them gives 2 ns.
    // Own powers and call costs are in the time but not in the divisor.
    figures.summerNs = summerSeconds * 1e9 / pairBands;
    figures.scalarNs = scalarSeconds * 1e9 / pairBands;
    figures.baselineNs = baselineSeconds * 1e9 / pairBands;
    figures.plainBaselineNs = plainSeconds * 1e9 / pairBands;

    // Heap allocations of one sum: the same for one arrival as for the longest list.
    const auto longest = std::max_element(lists.begin(), lists.end(),
                                          [](const auto& a, const auto& b) { return a.size() < b.size(); });
    // Copied before the counter is read, so the copy does not count; if the longest list is empty,
    // so is this one.
    const std::vector<Arrival> single(longest->begin(), longest->begin() + (longest->empty() ? 0 : 1));
    std::uint64_t before = allocationsOnThisThread();
    {
        const CepstralBasis sum = summer.sumArrivals(single);
        g_sink = sum.getGains()[0];
    }
    figures.allocationsSmallest = allocationsOnThisThread() - before;
    before = allocationsOnThisThread();
    {
        const CepstralBasis sum = summer.sumArrivals(*longest);
        g_sink = sum.getGains()[0];
    }
    figures.allocationsLargest = allocationsOnThisThread() - before;
    return figures;
}

double measureParallelScaling(const std::vector<std::vector<Arrival>>& lists, int threads, double minSeconds)
{
    if (lists.empty() || threads < 1)
        return 0.0;
    const ArrivalsSumCrossPower summer;
    // Lists summed by all threads together per second.
    auto run = [&](int count) {
        std::atomic<bool> stop{false};
        std::atomic<long> passes{0};
        std::vector<std::thread> pool;
        for (int t = 0; t < count; ++t)
            pool.emplace_back([&] {
                // Each thread walks the lists from the first and wraps around; stop is looked at
                // before each sum, so a sum once begun is finished and counted.
                for (std::size_t l = 0; !stop.load(); l = (l + 1) % lists.size()) {
                    g_sink = summer.sumArrivals(lists[l]).getGains()[14];
                    passes.fetch_add(1);
                }
            });
        const auto start = Clock::now();
        std::this_thread::sleep_for(std::chrono::duration<double>(minSeconds));
        stop.store(true);
        // The threads refer to local variables of run, so they must end before it returns.
        for (auto& thread : pool)
            thread.join();
        // Count and time are both taken after the joins, so sums finished after stop count along
        // with the time they took.
        return static_cast<double>(passes.load()) / std::chrono::duration<double>(Clock::now() - start).count();
    };
    const double one = run(1);
    const double many = run(threads);
    return one > 0.0 ? many / one : 0.0;
}

} // namespace orvale::bench
