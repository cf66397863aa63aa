#pragma once

#include "src/export/EaseLine.h"

#include <string>
#include <vector>

namespace orvale {

// The fixed header that opens every filter block: "GFB", the format and its version.
class EaseFilterHeader
{
public:
    static constexpr unsigned kLevel = 7;

    EaseFilterHeader();

    // The header lines, then an empty line.
    std::string text() const;

private:
    std::vector<EaseLine> m_lines;
};

} // namespace orvale
