/*
 * Joins a name line, at level 6, with a header and a filter set that indent themselves one level
 * deeper.
 */
#include "src/export/EaseFilterOverride.h"

#include "src/export/EaseLine.h"

namespace orvale {

std::string EaseFilterOverride::text() const
{
    std::string out = EaseLine("Override Internal Filter", {EaseLine::textValue(name)}).text(kLevel);
    out += header.text();
    out += filterSet.text();
    out += EaseLine::emptyLine();
    return out;
}

} // namespace orvale
