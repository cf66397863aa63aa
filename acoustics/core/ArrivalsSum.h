#pragma once

#include "acoustics/core/Arrival.h"
#include "acoustics/core/CepstralBasis.h"

#include <vector>

namespace orvale::acoustics {

/// Adds the arrivals at one field point into one response.
class ArrivalsSum
{
public:
    virtual ~ArrivalsSum() = default;
    virtual CepstralBasis sumArrivals(const std::vector<Arrival>& arrivals) const = 0;
};

} // namespace orvale::acoustics
