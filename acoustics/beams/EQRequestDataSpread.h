#pragma once

#include "acoustics/beams/IEQRequestData.h"

#include <cstdint>

namespace orvale::acoustics {

// Lookup request of the symmetric spread-and-steer EQ table.
class EQRequestDataSpread : public IEQRequestData
{
public:
    EQRequestDataSpread() = default;
    EQRequestDataSpread(bool shadingOn, double spreadingDegrees, std::int32_t modules)
        : shading(shadingOn), spreadingAngle(spreadingDegrees), moduleCount(modules)
    {
    }

    bool shading = false;
    double spreadingAngle = 0.0; // degrees
    std::int32_t moduleCount = 0;
};

} // namespace orvale::acoustics
