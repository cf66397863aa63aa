/*
 * Assembles the configuration file top down: configurationText writes the unindented header lines,
 * then text() adds the body one level in and lets each element append its own lines.
 */
#include "src/export/EaseConfiguration.h"

#include "src/export/EaseLine.h"

namespace orvale {

std::string EaseConfiguration::text() const
{
    std::string out = usedSystem.text(kLevel);
    // The cluster name has its place between the used system and the angle.
    if (usedSystem.kind.text() == "CL")
        out += EaseLine("Cluster", {EaseLine::value(clusterName)}).text(kLevel);
    out += EaseLine("Angle", {EaseLine::value(angle)}).text(kLevel);
    // Taken from the list itself, so the count matches the elements that follow.
    out += EaseLine("Elements", {EaseLine::countValue(elements.size())}).text(kLevel);
    for (const EaseElement& element : elements)
        out += element.text();
    return out;
}

std::string configurationText(const EaseConfiguration& configuration)
{
    std::string out = EaseLine("GLC").text(0);
    out += EaseLine("Format", {EaseLine::textValue("GLL Configuration")}).text(0);
    out += EaseLine("FormatVersion", {EaseLine::textValue("1.01")}).text(0);
    out += EaseLine::emptyLine();
    out += EaseLine("Configuration").text(0);
    out += configuration.text();
    return out;
}

} // namespace orvale
