#pragma once

#include "src/export/EaseInputConfig.h"
#include "src/export/floatN.h"
#include "src/export/stringVal.h"

#include <string>

namespace orvale {

// One box (module) of the configured cluster.
class EaseElement
{
public:
    static constexpr unsigned kLevel = 2;

    stringVal boxType;
    floatN gain;
    stringVal inputConfigName;
    EaseInputConfig inputConfig;

    // "Element"; box type, gain and input-configuration name one level deeper; then
    // the input configuration.
    std::string text() const;
};

} // namespace orvale
