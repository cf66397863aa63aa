/*
 * Replays on one thread, outside the engine, the work a calculation does for a grid, and splits
 * its processor time and heap allocations between collecting arrivals and summing them.
 * profileGrid prepares the clusters once, then walks the points in blocks and records a time for
 * each block. blockBound later deals those block times out to a number of workers to estimate the
 * possible speed-up.
 */
#include "bench/GridProfile.h"

#include "acoustics/core/ArrivalsSumCrossPower.h"
#include "bench/AllocationCounter.h"
#include "bench/SummationBench.h"

#include <algorithm>

namespace orvale::bench {

using namespace acoustics;

GridProfile profileGrid(const BenchScene& scene, const FieldPoints& grid, std::vector<std::vector<Arrival>>* samples,
                        std::size_t sampleStride)
{
    GridProfile profile;
    const ArrivalsSumCrossPower summer;
    const std::vector<FieldPoint> points = grid.getPoints();
    profile.points = points.size();
    std::uint64_t collectAllocations = 0, sumAllocations = 0, blocks = 0;
    // Volatile, so the optimiser cannot drop sums whose results nobody reads.
    volatile double sink = 0.0;

    // Reused from point to point: clear keeps the capacity, so storage grown for one point serves
    // the next instead of counting as new allocations.
    std::vector<Arrival> arrivals;
    // The drivers' set-up of each array, taken once per calculation as the engine does;
    // its time and allocations count with the first block.
    const double setupStart = threadSeconds();
    const std::uint64_t setupBefore = allocationsOnThisThread();
    // Runs parallel to scene.clusters(): index c must mean the same cluster in both.
    std::vector<std::shared_ptr<const LoudspeakerClusterImpl::ArrivalSetup>> setups;
    for (const auto& cluster : scene.clusters())
        setups.push_back(cluster->prepareArrivals());
    collectAllocations += allocationsOnThisThread() - setupBefore;
    profile.collectSeconds += threadSeconds() - setupStart;
    for (std::size_t first = 0; first < points.size(); first += GridProfile::kBlockPoints) {
        // The last block may be short: 40 points make blocks of 16, 16 and 8.
        const std::size_t count = std::min(GridProfile::kBlockPoints, points.size() - first);
        const double blockStart = threadSeconds();
        const std::uint64_t collectBefore = allocationsOnThisThread();
        std::uint64_t blockSumAllocations = 0;
        for (std::size_t i = first; i < first + count; ++i) {
            const double collectStart = threadSeconds();
            arrivals.clear();
            const math::Vec3 p(points[i].x, points[i].y, points[i].z);
            for (std::size_t c = 0; c < setups.size(); ++c) {
                if (!scene.blocked(p, *scene.clusters()[c]))
                    LoudspeakerClusterImpl::appendArrivals(*setups[c], p, arrivals);
            }
            // One reading ends the collection and starts the sum, so no time falls between them.
            const double sumStart = threadSeconds();
            const std::uint64_t sumBefore = allocationsOnThisThread();
            {
                const CepstralBasis sum = summer.sumArrivals(arrivals);
                sink = sum.getGains()[0];
            }
            blockSumAllocations += allocationsOnThisThread() - sumBefore;
            profile.collectSeconds += sumStart - collectStart;
            profile.sumSeconds += threadSeconds() - sumStart;

            const double n = static_cast<double>(arrivals.size());
            profile.arrivals += arrivals.size();
            // Each pair counts once, in 28 bands: 3 arrivals make 3 pairs and add 84, a single
            // arrival adds 0.
            profile.pairBands += n * (n - 1.0) / 2.0 * 28.0;
            // Taken once, from the first arrival found; values above the inline capacity add their
            // heap bytes.
            if (profile.arrivalBytes == 0 && !arrivals.empty()) {
                const Arrival& a = arrivals.front();
                // Blocks of up to one value per band live inside the arrival itself.
                const auto heapBytes = [](const MemoryBlock<double>& values) {
                    return values.size() > MemoryBlock<double>::kInlineCapacity ? sizeof(double) * values.size() : 0;
                };
                profile.arrivalBytes = sizeof(Arrival) + heapBytes(a.getResponse().getGains()) +
                                       heapBytes(a.getResponse().getTimes()) + heapBytes(a.getTotalDelay()) +
                                       heapBytes(a.getInitialPhase());
            }
            // The stride counts grid points, so a chosen point without arrivals leaves a gap
            // instead of passing its turn on; a stride of 0 is ruled out before the modulo.
            if (samples != nullptr && sampleStride > 0 && i % sampleStride == 0 && !arrivals.empty())
                samples->push_back(arrivals);
        }
        // Allocations of the block's sums are the sums'; the rest are the collection's.
        collectAllocations += allocationsOnThisThread() - collectBefore - blockSumAllocations;
        sumAllocations += blockSumAllocations;
        ++blocks;
        profile.blockSeconds.push_back(threadSeconds() - blockStart);
    }
    (void)sink;
    if (profile.arrivals > 0) {
        profile.collectAllocationsPerArrival = static_cast<double>(collectAllocations) / profile.arrivals;
        profile.sumAllocationsPerArrival = static_cast<double>(sumAllocations) / profile.arrivals;
    }
    if (blocks > 0)
        profile.collectAllocationsPerBlock = static_cast<double>(collectAllocations) / blocks;
    if (profile.points > 0)
        profile.sumAllocationsPerPoint = static_cast<double>(sumAllocations) / profile.points;
    return profile;
}

double GridProfile::blockBound(int workers) const
{
    const std::size_t t = workers > 0 ? static_cast<std::size_t>(workers) : 1;
    std::vector<double> load(t, 0.0);
    double total = 0.0;
    // Each block goes to the least loaded worker. Blocks of 3, 2 and 2 s on two workers give loads
    // of 3 and 4, so the bound is 7 / 4 = 1.75.
    for (double block : blockSeconds) {
        *std::min_element(load.begin(), load.end()) += block;
        total += block;
    }
    const double busiest = *std::max_element(load.begin(), load.end());
    return busiest > 0.0 ? total / busiest : 0.0;
}

} // namespace orvale::bench
