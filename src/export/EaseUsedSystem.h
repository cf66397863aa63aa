#pragma once

#include "src/export/floatN.h"
#include "src/export/stringVal.h"

#include <string>

namespace orvale {

// The loudspeaker system a configuration is built from.
class EaseUsedSystem
{
public:
    stringVal description;
    stringVal version;
    stringVal kind;
    floatN number;
    stringVal maker;

    // "Used System", description, version, kind, number, maker at the level.
    std::string text(unsigned level) const;
};

} // namespace orvale
