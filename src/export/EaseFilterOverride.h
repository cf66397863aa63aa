#pragma once

#include "src/export/EaseFilterHeader.h"
#include "src/export/EaseFilterSet.h"

#include <string>

namespace orvale {

// The filter set that replaces the built-in filter of one input (one driver) of a box.
class EaseFilterOverride
{
public:
    static constexpr unsigned kLevel = 6;

    std::string name;
    EaseFilterHeader header;
    EaseFilterSet filterSet;

    // "Override Internal Filter", name; the header; the filter set; an empty line.
    std::string text() const;
};

} // namespace orvale
