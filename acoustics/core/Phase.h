#pragma once

#include <cstddef>

namespace orvale::acoustics {

/// Stateless conversions between a delay and the phase it gives at a frequency.
/// Array operations return false and do nothing when a pointer is null or the count is 0.
class Phase
{
public:
    /// Time unit of a delay: Milliseconds (1) means milliseconds, every other value seconds.
    enum class Time : int
    {
        Seconds = 0,
        Milliseconds = 1
    };

    /// delay * 2 pi * f in radians (the delay in the given unit, f in Hz).
    static double delayToPhase(double delay, double f, Time u);
    /// In place: the delays become phases.
    static bool delayToPhase(double* delays, const double* freqs, std::size_t count, Time u);
    static bool delayToPhase(const double* delays, const double* freqs, double* phases, std::size_t count,
                             Time u);

    /// phase / (2 pi f) in the given unit; 0 when the phase or f is exactly 0.
    static double phaseToDelay(double phase, double f, Time u);
    /// In place: the phases become delays.
    static bool phaseToDelay(double* phases, const double* freqs, std::size_t count, Time u);
    static bool phaseToDelay(const double* phases, const double* freqs, double* delays, std::size_t count,
                             Time u);
};

} // namespace orvale::acoustics
