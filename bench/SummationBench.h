#pragma once

#include "acoustics/core/Arrival.h"

#include <cstdint>
#include <vector>

namespace orvale::bench {

/// Figures of the summation against its baseline.
struct SummationFigures
{
    std::size_t lists = 0;
    double arrivalsPerList = 0.0;
    double pairBandsPerPass = 0.0;     // arrival pairs x bands of one pass over the lists
    double summerNs = 0.0;             // ArrivalsSumCrossPower, ns per pair and band
    double scalarNs = 0.0;             // the same with its scalar pair kernel
    double baselineNs = 0.0;           // plain loop, bands beyond the envelope skipped as the summer does
    double plainBaselineNs = 0.0;      // plain loop evaluating the term for every band
    double maxRelativeDifference = 0.0; // summer against the baseline, over all bands of all lists
    std::uint64_t allocationsSmallest = 0; // per sumArrivals call, list of one arrival
    std::uint64_t allocationsLargest = 0;  // per sumArrivals call, the longest list
    std::size_t largestList = 0;
};

/// Processor time of the calling thread in seconds: on a busy machine it leaves out the
/// time the thread waits for a processor, so single-thread figures stay comparable.
double threadSeconds();

/// Times ArrivalsSumCrossPower::sumArrivals over the lists against a plain loop over
/// arrays holding the same values that evaluates the same power and cosine-and-envelope
/// terms, each for at least minSeconds.
SummationFigures measureSummation(const std::vector<std::vector<acoustics::Arrival>>& lists, double minSeconds);

/// The machine's own scaling: the throughput of the summation run on that many threads at
/// once (each over all the lists, no engine) over that of one thread.
double measureParallelScaling(const std::vector<std::vector<acoustics::Arrival>>& lists, int threads,
                              double minSeconds);

} // namespace orvale::bench
