#pragma once

#include "src/export/EaseElement.h"
#include "src/export/EaseUsedSystem.h"
#include "src/export/floatN.h"
#include "src/export/stringVal.h"

#include <string>
#include <vector>

namespace orvale {

// The configuration of one loudspeaker cluster as the EASE simulator imports it: the
// system it is built from, its aiming angle, its boxes and its name. A plain value,
// built and written on one thread.
class EaseConfiguration
{
public:
    static constexpr unsigned kLevel = 1;

    EaseUsedSystem usedSystem;
    floatN angle;
    std::vector<EaseElement> elements;
    stringVal clusterName;

    // The body below the "Configuration" line: the used system, the cluster name
    // (only for the system kind "CL"), the angle, the element count and the elements.
    std::string text() const;
};

// The whole ".xglc" file text of the configuration: lines indented by three blanks
// per level, each ended by CR LF.
std::string configurationText(const EaseConfiguration& configuration);

} // namespace orvale
