#pragma once

#include "acoustics/core/ArrivalsSum.h"

namespace orvale::acoustics {

/// Sums arrivals as band powers plus a correlation-weighted cross term for every pair:
/// P(k) = sum |A_i|^2 + sum over i < j of 2 |A_i| |A_j| cos(2 pi f dtau - dphi) env(|f dtau|).
/// Arrivals far apart in time (beyond 5.5 periods) add as powers; close ones interfere.
class ArrivalsSumCrossPower : public ArrivalsSum
{
public:
    /// The summed response in power and delay units (delays 0); 28 zero powers for an
    /// empty list or an inconsistent first arrival.
    CepstralBasis sumArrivals(const std::vector<Arrival>& arrivals) const override;
};

} // namespace orvale::acoustics
