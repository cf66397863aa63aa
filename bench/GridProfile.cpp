#include "bench/GridProfile.h"

#include "acoustics/core/ArrivalsSumCrossPower.h"
#include "bench/AllocationCounter.h"

#include <algorithm>
#include <chrono>

namespace orvale::bench {

using namespace acoustics;

namespace {
using Clock = std::chrono::steady_clock;

double seconds(Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration<double>(to - from).count();
}
} // namespace

GridProfile profileGrid(const BenchScene& scene, const FieldPoints& grid, std::vector<std::vector<Arrival>>* samples,
                        std::size_t sampleStride)
{
    GridProfile profile;
    const ArrivalsSumCrossPower summer;
    const std::vector<FieldPoint> points = grid.getPoints();
    profile.points = points.size();
    std::uint64_t collectAllocations = 0, sumAllocations = 0;
    volatile double sink = 0.0;

    for (std::size_t i = 0; i < points.size(); ++i) {
        const math::Vec3 p(points[i].x, points[i].y, points[i].z);
        std::vector<Arrival> arrivals;
        const auto collectStart = Clock::now();
        const std::uint64_t collectBefore = allocationsOnThisThread();
        for (const auto& cluster : scene.clusters()) {
            if (scene.blocked(p, *cluster))
                continue;
            std::vector<Arrival> more = cluster->getArrivals(p);
            arrivals.insert(arrivals.end(), std::make_move_iterator(more.begin()), std::make_move_iterator(more.end()));
        }
        collectAllocations += allocationsOnThisThread() - collectBefore;
        const auto sumStart = Clock::now();
        const std::uint64_t sumBefore = allocationsOnThisThread();
        {
            const CepstralBasis sum = summer.sumArrivals(arrivals);
            sink = sum.getGains()[0];
        }
        sumAllocations += allocationsOnThisThread() - sumBefore;
        const auto sumEnd = Clock::now();
        profile.collectSeconds += seconds(collectStart, sumStart);
        profile.sumSeconds += seconds(sumStart, sumEnd);
        profile.pointSeconds.push_back(seconds(collectStart, sumEnd));

        const double n = static_cast<double>(arrivals.size());
        profile.arrivals += arrivals.size();
        profile.pairBands += n * (n - 1.0) / 2.0 * 28.0;
        if (profile.arrivalBytes == 0 && !arrivals.empty()) {
            const Arrival& a = arrivals.front();
            // Blocks of up to one value per band live inside the arrival itself.
            const auto heapBytes = [](const MemoryBlock<double>& block) {
                return block.size() > MemoryBlock<double>::kInlineCapacity ? sizeof(double) * block.size() : 0;
            };
            profile.arrivalBytes = sizeof(Arrival) + heapBytes(a.getResponse().getGains()) +
                                   heapBytes(a.getResponse().getTimes()) + heapBytes(a.getTotalDelay()) +
                                   heapBytes(a.getInitialPhase());
        }
        if (samples != nullptr && sampleStride > 0 && i % sampleStride == 0 && !arrivals.empty())
            samples->push_back(std::move(arrivals));
    }
    (void)sink;
    if (profile.arrivals > 0) {
        profile.collectAllocationsPerArrival = static_cast<double>(collectAllocations) / profile.arrivals;
        profile.sumAllocationsPerArrival = static_cast<double>(sumAllocations) / profile.arrivals;
    }
    if (profile.points > 0)
        profile.sumAllocationsPerPoint = static_cast<double>(sumAllocations) / profile.points;
    return profile;
}

double GridProfile::chunkBound(int workers) const
{
    const std::size_t n = pointSeconds.size();
    const std::size_t t = workers > 0 ? static_cast<std::size_t>(workers) : 1;
    const std::size_t size = n / t >= 2 ? n / t : 1;
    double total = 0.0, largest = 0.0;
    for (std::size_t first = 0; first < n; first += size) {
        double chunk = 0.0;
        for (std::size_t i = first; i < std::min(n, first + size); ++i)
            chunk += pointSeconds[i];
        total += chunk;
        largest = std::max(largest, chunk);
    }
    return largest > 0.0 ? total / largest : 0.0;
}

} // namespace orvale::bench
