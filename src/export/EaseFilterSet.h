#pragma once

#include "src/export/EaseFilter.h"
#include "src/export/floatN.h"

#include <string>
#include <vector>

namespace orvale {

// A set of filters with its own bypass, gain, delay and polarity.
class EaseFilterSet
{
public:
    static constexpr unsigned kLevel = 7;

    bool bypass = false;
    floatN gain;
    floatN delay;
    bool invertPolarity = false;
    std::vector<EaseFilter> filters;

    // The set's settings, an empty line, the filter count, then the filters.
    std::string text() const;
};

} // namespace orvale
