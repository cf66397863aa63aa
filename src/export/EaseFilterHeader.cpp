/*
 * Prepares three constant lines once in the constructor and renders them at level 7, behind 21
 * blanks, on each call of text().
 */
#include "src/export/EaseFilterHeader.h"

namespace orvale {

EaseFilterHeader::EaseFilterHeader()
    : m_lines{EaseLine("GFB"), EaseLine("Format", {EaseLine::textValue("General Lspk")}),
              EaseLine("FormatVersion", {EaseLine::textValue("1.0")})}
{
}

std::string EaseFilterHeader::text() const
{
    std::string out;
    for (const EaseLine& line : m_lines)
        out += line.text(kLevel);
    out += EaseLine::emptyLine();
    return out;
}

} // namespace orvale
