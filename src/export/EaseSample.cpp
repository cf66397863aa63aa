/*
 * Writes one line at level 10; by default the frequency has 3 decimals, both parts 9.
 */
#include "src/export/EaseSample.h"

#include "src/export/EaseLine.h"

namespace orvale {

std::string EaseSample::text() const
{
    return EaseLine("Sample", {EaseLine::value(frequency), EaseLine::value(real), EaseLine::value(imaginary)})
        .text(kLevel);
}

} // namespace orvale
