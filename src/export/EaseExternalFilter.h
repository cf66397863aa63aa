#pragma once

#include "src/export/EaseFilterHeader.h"
#include "src/export/EaseFilterSet.h"
#include "src/export/EaseLine.h"

#include <string>

namespace orvale {

// The filter set applied in front of an input, outside the box.
class EaseExternalFilter
{
public:
    static constexpr unsigned kLevel = 6;

    EaseLine title{"External Filter"};
    EaseFilterHeader header;
    EaseFilterSet filterSet;

    // The title line; the header; the filter set; an empty line.
    std::string text() const;
};

} // namespace orvale
