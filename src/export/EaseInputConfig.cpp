/*
 * Writes the inputs in vector order after their count; an empty vector gives the count line with
 * 0.
 */
#include "src/export/EaseInputConfig.h"

#include "src/export/EaseLine.h"

namespace orvale {

std::string EaseInputConfig::text() const
{
    std::string out = EaseLine("Inputs", {EaseLine::countValue(inputs.size())}).text(kLevel);
    for (const EaseInput& input : inputs)
        out += input.text();
    return out;
}

} // namespace orvale
