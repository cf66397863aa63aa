/*
 * Concatenates texts that its parts indent themselves; only the title gets its level here.
 */
#include "src/export/EaseExternalFilter.h"

namespace orvale {

std::string EaseExternalFilter::text() const
{
    std::string out = title.text(kLevel);
    out += header.text();
    out += filterSet.text();
    out += EaseLine::emptyLine();
    return out;
}

} // namespace orvale
