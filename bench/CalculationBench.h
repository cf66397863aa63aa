#pragma once

#include "acoustics/loudspeakers/LoudspeakerFactory.h"

#include <string>

namespace orvale::bench {

/// One full calculation of the reference scene through the engine facade.
struct CalculationFigures
{
    bool ok = false;
    std::string error;
    std::size_t points = 0;
    double secondsToLastResult = 0.0;  // from Calculate to the last OnData
    double secondsToReturn = 0.0;      // from Calculate(true) to its return
    double peakMiB = 0.0;              // peak resident memory of the process during the calculation
    double startMiB = 0.0;             // resident memory when Calculate was called
    double minimumDb = 0.0, maximumDb = 0.0; // all-bands level range of the result
};

/// Runs the calculation of the floor grid at the spacing in a child process of its own
/// (so that its peak memory is its own), on one processor or on all.
CalculationFigures runCalculation(const acoustics::LoudspeakerFactory& catalogue, double spacing, bool oneProcessor);

/// Number of workers of the engine's pool on this machine.
int engineWorkers();

} // namespace orvale::bench
