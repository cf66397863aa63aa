#pragma once

#include "src/export/EaseFilterOverride.h"

#include <string>
#include <vector>

namespace orvale {

// The built-in filter of an input, named by its key, with the overrides that
// replace it per driver.
class EaseInternalFilter
{
public:
    static constexpr unsigned kLevel = 6;

    std::string key;
    std::string overrideSetting;
    std::vector<EaseFilterOverride> overrides;

    // Key, override setting and override count, then the overrides.
    std::string text() const;
};

} // namespace orvale
