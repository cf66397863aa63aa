/*
 * Writes five values in a fixed order on one line; the caller picks the level, as the class has no
 * kLevel.
 */
#include "src/export/EaseUsedSystem.h"

#include "src/export/EaseLine.h"

namespace orvale {

std::string EaseUsedSystem::text(unsigned level) const
{
    return EaseLine("Used System", {EaseLine::value(description), EaseLine::value(version), EaseLine::value(kind),
                                    EaseLine::value(number), EaseLine::value(maker)})
        .text(level);
}

} // namespace orvale
