/*
 * Writes one box as a heading with its three settings a level deeper, then appends the input
 * configuration, which is called without a level here.
 */
#include "src/export/EaseElement.h"

#include "src/export/EaseLine.h"

namespace orvale {

std::string EaseElement::text() const
{
    std::string out = EaseLine("Element").text(kLevel);
    const unsigned inner = kLevel + 1;
    out += EaseLine("Box Type", {EaseLine::value(boxType)}).text(inner);
    out += EaseLine("Gain", {EaseLine::value(gain)}).text(inner);
    out += EaseLine("Input Config", {EaseLine::value(inputConfigName)}).text(inner);
    out += inputConfig.text();
    return out;
}

} // namespace orvale
