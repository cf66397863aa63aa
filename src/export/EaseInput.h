#pragma once

#include "src/export/EaseExternalFilter.h"
#include "src/export/EaseInternalFilter.h"

#include <string>

namespace orvale {

// One input of a box with its internal and external filter.
class EaseInput
{
public:
    static constexpr unsigned kLevel = 5;

    EaseInternalFilter internalFilter;
    EaseExternalFilter externalFilter;

    // "Input", then the internal and the external filter.
    std::string text() const;
};

} // namespace orvale
