/*
 * Writes three lines at one level, then one block per override in vector order; the count is the
 * vector's size, so it is 0 when no block follows.
 */
#include "src/export/EaseInternalFilter.h"

#include "src/export/EaseLine.h"

namespace orvale {

std::string EaseInternalFilter::text() const
{
    std::string out = EaseLine("Internal Filter", {EaseLine::textValue(key)}).text(kLevel);
    out += EaseLine("Override Setting", {EaseLine::textValue(overrideSetting)}).text(kLevel);
    out += EaseLine("Internal Filters To Override", {EaseLine::countValue(overrides.size())}).text(kLevel);
    for (const EaseFilterOverride& filterOverride : overrides)
        out += filterOverride.text();
    return out;
}

} // namespace orvale
