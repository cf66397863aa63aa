#pragma once

#include "acoustics/core/Arrival.h"
#include "acoustics/engine/FieldPoints.h"
#include "bench/BenchScene.h"

#include <cstdint>
#include <vector>

namespace orvale::bench {

/// What one grid asks of the engine, measured on the calling thread point by point:
/// the arrivals of every cluster whose path the wall leaves free (as the calculation
/// collects them), then their sum.
struct GridProfile
{
    std::size_t points = 0;
    std::uint64_t arrivals = 0;
    double pairBands = 0.0;         // sum over the points of n (n - 1) / 2 x 28
    double collectSeconds = 0.0;    // getArrivals, one thread
    double sumSeconds = 0.0;        // ArrivalsSumCrossPower::sumArrivals, one thread
    double collectAllocationsPerArrival = 0.0;
    double sumAllocationsPerArrival = 0.0;
    double sumAllocationsPerPoint = 0.0;
    std::size_t arrivalBytes = 0;   // heap and object bytes of one arrival held in a list
    std::vector<double> pointSeconds; // collection and sum of each point, one thread

    double arrivalsPerPoint() const { return points == 0 ? 0.0 : static_cast<double>(arrivals) / points; }
    /// The whole work over that of the largest of the calculation's chunks (n / workers
    /// points each, as the calculation cuts them): about the best speed-up they allow.
    double chunkBound(int workers) const;
};

/// Profiles the grid; every sampleStride-th point's arrival list (those with arrivals) is
/// kept in samples when it is not null.
GridProfile profileGrid(const BenchScene& scene, const acoustics::FieldPoints& grid,
                        std::vector<std::vector<acoustics::Arrival>>* samples, std::size_t sampleStride);

} // namespace orvale::bench
