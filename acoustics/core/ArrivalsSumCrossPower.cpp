#include "acoustics/core/ArrivalsSumCrossPower.h"

#include "acoustics/core/CepstralBasisTables.h"
#include "acoustics/math/MathUtil.h"

#include <cmath>

namespace orvale::acoustics {

namespace {

using math::kTwoPi;

bool hasBands(const CepstralBasis& basis, std::size_t n)
{
    return basis.getGains().size() == n && basis.getTimes().size() == n;
}

/// The correlation envelope at an offset of x cycles, as
/// CepstralBasisTables::correlationEnvelopeValue looks it up (nearest 0.01 cycle, halves
/// away from zero, 0 beyond the table or for NaN), on a table fetched once per sum.
/// Rounds by truncation and a comparison: the same index as std::round, without its call.
inline double envelopeAt(const double* table, double tableSize, double cycles)
{
    const double y = std::fabs(cycles) * 100.0;
    if (!(y < tableSize - 0.5)) // round(y) < tableSize exactly when y < tableSize - 0.5
        return 0.0;
    std::size_t index = static_cast<std::size_t>(y);
    if (y - static_cast<double>(index) >= 0.5)
        ++index;
    return table[index];
}

} // namespace

// The pair loop is the hot path of a calculation (quadratic in the arrivals per point):
// it works on the arrivals' own blocks and allocates nothing. A band whose offset lies
// beyond the envelope adds nothing and skips its cosine.
CepstralBasis ArrivalsSumCrossPower::sumArrivals(const std::vector<Arrival>& arrivals) const
{
    using Gain = CepstralBasis::Gain;
    CepstralBasis result(Gain::Power, CepstralBasis::Time::Delay);
    if (arrivals.empty())
        return result;
    const CepstralBasis& first = arrivals.front().getResponse();
    const std::size_t n = first.getGains().size();
    if (n == 0 || first.getTimes().empty() || first.getTimes().size() != n)
        return result;
    if (result.getGains().size() != n)
        return result;
    double* total = result.getGains().data();

    const MemoryBlock<double>& envelope = CepstralBasisTables::autoCorrelationEnvelope(Bandwidth::ThirdOctave);
    const double* envelopeTable = envelope.data();
    const double envelopeSize = static_cast<double>(envelope.size());

    for (std::size_t i = 0; i < arrivals.size(); ++i) {
        const Arrival& a = arrivals[i];
        const CepstralBasis& ra = a.getResponse();

        // Its own power in every band.
        if (ra.getGainUnit() == Gain::Magnitude) {
            if (ra.getGains().size() == n)
                for (std::size_t k = 0; k < n; ++k)
                    total[k] += ra.getGains()[k] * ra.getGains()[k];
        } else {
            CepstralBasis power(ra);
            CepstralBasis::convert(power, Gain::Power, power.getTimeUnit());
            if (power.getGainUnit() == Gain::Power && power.getGains().size() == n)
                for (std::size_t k = 0; k < n; ++k)
                    total[k] += power.getGains()[k];
        }

        if (!hasBands(ra, n) || a.getInitialPhase().size() != n || a.getTotalDelay().size() != n)
            continue;
        const double* gainA = ra.getGains().data();
        const double* delayA = a.getTotalDelay().data();
        const double* phaseA = a.getInitialPhase().data();
        const double* freqs = ra.getFreqs().data();
        if (freqs == nullptr || ra.getFreqs().size() != n)
            continue;

        // Its cross term with every later arrival.
        for (std::size_t j = i + 1; j < arrivals.size(); ++j) {
            const Arrival& b = arrivals[j];
            const CepstralBasis& rb = b.getResponse();
            if (!hasBands(rb, n) || !ra.getMask().intersects(rb.getMask()))
                continue;
            if (b.getInitialPhase().size() != n || b.getTotalDelay().size() != n)
                continue;
            const double* gainB = rb.getGains().data();
            const double* delayB = b.getTotalDelay().data();
            const double* phaseB = b.getInitialPhase().data();
            for (std::size_t k = 0; k < n; ++k) {
                const double cycles = (delayA[k] - delayB[k]) * freqs[k];
                const double env = envelopeAt(envelopeTable, envelopeSize, cycles);
                if (env == 0.0)
                    continue;
                const double c = std::cos(kTwoPi * cycles - (phaseA[k] - phaseB[k])) * env;
                total[k] += c * gainA[k] * gainB[k] * 2.0;
            }
        }
    }
    return result;
}

} // namespace orvale::acoustics
