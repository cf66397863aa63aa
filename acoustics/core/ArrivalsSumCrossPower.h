#pragma once

#include "acoustics/core/ArrivalsSum.h"

namespace orvale::acoustics {

/// Sums arrivals as band powers plus a correlation-weighted cross term for every pair:
/// P(k) = sum |A_i|^2 + sum over i < j of 2 |A_i| |A_j| cos(2 pi f dtau - dphi) env(|f dtau|).
/// Arrivals far apart in time (beyond 5.5 periods) add as powers; close ones interfere.
///
/// The pair sum is quadratic in the arrivals, so it is computed in a form that gives the
/// same powers up to rounding at a fraction of the cost: each arrival's angle
/// theta = 2 pi f tau - phi is taken once per band, so that cos(theta_a - theta_b) =
/// cos theta_a cos theta_b + sin theta_a sin theta_b; per band the arrivals are ordered
/// by delay, so only pairs within the envelope's reach are visited; and those pairs are
/// summed on the processor's widest vector unit, chosen at run time.
class ArrivalsSumCrossPower : public ArrivalsSum
{
public:
    /// The code that sums the pairs.
    enum class Kernel : int
    {
        Vector = 0, ///< the widest vector unit of the processor
        Scalar = 1  ///< plain C++, one pair at a time
    };

    /// The summed response in power and delay units (delays 0); 28 zero powers for an
    /// empty list or an inconsistent first arrival.
    CepstralBasis sumArrivals(const std::vector<Arrival>& arrivals) const override;

    /// sumArrivals with the given pair kernel.
    static CepstralBasis sumWith(const std::vector<Arrival>& arrivals, Kernel kernel);

    /// Name of the vector unit the Vector kernel uses on this processor ("AVX2", ...).
    static const char* vectorTarget();
};

} // namespace orvale::acoustics
