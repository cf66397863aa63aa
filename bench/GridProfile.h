#pragma once

#include "acoustics/core/Arrival.h"
#include "acoustics/engine/FieldPoints.h"
#include "bench/BenchScene.h"

#include <cstdint>
#include <vector>

namespace orvale::bench {

/// What one grid asks of the engine, measured in processor time of the calling thread
/// as the calculation works: blocks of kBlockPoints consecutive points, in each block
/// point by point the arrivals from every cluster whose path the wall leaves free (each
/// cluster's set-up taken once for the whole grid), then the sum of that point.
struct GridProfile
{
    static constexpr std::size_t kBlockPoints = 16;

    std::size_t points = 0;
    std::uint64_t arrivals = 0;
    double pairBands = 0.0;         // sum over the points of n (n - 1) / 2 x 28
    double collectSeconds = 0.0;    // set-ups and appendArrivals, one thread
    double sumSeconds = 0.0;        // ArrivalsSumCrossPower::sumArrivals, one thread
    double collectAllocationsPerArrival = 0.0;
    double collectAllocationsPerBlock = 0.0;
    double sumAllocationsPerArrival = 0.0;
    double sumAllocationsPerPoint = 0.0;
    std::size_t arrivalBytes = 0;   // heap and object bytes of one arrival held in a list
    std::vector<double> blockSeconds; // collection and sums of each block, one thread

    double arrivalsPerPoint() const { return points == 0 ? 0.0 : static_cast<double>(arrivals) / points; }
    double collectMicrosecondsPerArrival() const
    {
        return arrivals == 0 ? 0.0 : collectSeconds * 1e6 / static_cast<double>(arrivals);
    }
    /// The whole work over that of the busiest worker when the workers take the blocks in
    /// order as they free up, as the calculation does: about the best speed-up it allows.
    double blockBound(int workers) const;
};

/// Profiles the grid; every sampleStride-th point's arrival list (those with arrivals) is
/// kept in samples when it is not null.
GridProfile profileGrid(const BenchScene& scene, const acoustics::FieldPoints& grid,
                        std::vector<std::vector<acoustics::Arrival>>* samples, std::size_t sampleStride);

} // namespace orvale::bench
