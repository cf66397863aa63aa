/*
 * Renders the set's settings at level 7 and lets each filter render itself one level deeper.
 */
#include "src/export/EaseFilterSet.h"

#include "src/export/EaseLine.h"

namespace orvale {

std::string EaseFilterSet::text() const
{
    std::string out = EaseLine("Bypass", {EaseLine::flagValue(bypass)}).text(kLevel);
    out += EaseLine("Gain", {EaseLine::value(gain)}).text(kLevel);
    out += EaseLine("Delay", {EaseLine::value(delay)}).text(kLevel);
    out += EaseLine("Invert Polarity", {EaseLine::flagValue(invertPolarity)}).text(kLevel);
    out += EaseLine::emptyLine();
    // Written even for an empty set, as 0; otherwise it equals the number of filter blocks that
    // follow.
    out += EaseLine("Filters", {EaseLine::countValue(filters.size())}).text(kLevel);
    for (const EaseFilter& filter : filters)
        out += filter.text();
    return out;
}

} // namespace orvale
