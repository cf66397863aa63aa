/*
 * Converts between delay and phase one value at a time, with array forms that apply the same
 * formula to each element. The in-place forms pass one array as both input and output, which works
 * because each element is read before its own slot is written.
 */
#include "acoustics/core/Phase.h"

#include "acoustics/math/MathUtil.h"

namespace orvale::acoustics {

namespace {

using math::kTwoPi;

double radiansPerCycleAndUnit(Phase::Time u)
{
    // The millisecond factor is 2 pi / 1000: 2 ms at 250 Hz gives 2 * 0.0062832 * 250 = pi.
    return u == Phase::Time::Milliseconds ? 0.006283185307179587 : kTwoPi;
}

double unitsPerSecond(Phase::Time u)
{
    return u == Phase::Time::Milliseconds ? 1000.0 : 1.0;
}

} // namespace

double Phase::delayToPhase(double delay, double f, Time u)
{
    return delay * radiansPerCycleAndUnit(u) * f;
}

bool Phase::delayToPhase(double* delays, const double* freqs, std::size_t count, Time u)
{
    return delayToPhase(delays, freqs, delays, count, u);
}

bool Phase::delayToPhase(const double* delays, const double* freqs, double* phases, std::size_t count, Time u)
{
    if (delays == nullptr || freqs == nullptr || phases == nullptr || count == 0)
        return false;
    for (std::size_t i = 0; i < count; ++i)
        phases[i] = delayToPhase(delays[i], freqs[i], u);
    return true;
}

double Phase::phaseToDelay(double phase, double f, Time u)
{
    if (phase == 0.0 || f == 0.0)
        return 0.0;
    // The phase is not reduced to one cycle: 3 pi at 250 Hz gives 1000 * 3 pi / (2 pi * 250) = 6
    // ms.
    return unitsPerSecond(u) * phase / (kTwoPi * f);
}

bool Phase::phaseToDelay(double* phases, const double* freqs, std::size_t count, Time u)
{
    return phaseToDelay(phases, freqs, phases, count, u);
}

bool Phase::phaseToDelay(const double* phases, const double* freqs, double* delays, std::size_t count, Time u)
{
    if (phases == nullptr || freqs == nullptr || delays == nullptr || count == 0)
        return false;
    for (std::size_t i = 0; i < count; ++i)
        delays[i] = phaseToDelay(phases[i], freqs[i], u);
    return true;
}

} // namespace orvale::acoustics
