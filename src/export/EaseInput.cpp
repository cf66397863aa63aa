/*
 * Writes a bare title at level 5, then both filters' texts from level 6.
 */
#include "src/export/EaseInput.h"

#include "src/export/EaseLine.h"

namespace orvale {

std::string EaseInput::text() const
{
    std::string out = EaseLine("Input").text(kLevel);
    out += internalFilter.text();
    out += externalFilter.text();
    return out;
}

} // namespace orvale
