#pragma once

#include "acoustics/beams/IEQRequestData.h"

#include <cstdint>

namespace orvale::acoustics {

// Lookup request of the spiral EQ table.
class EQRequestDataSpiral : public IEQRequestData
{
public:
    EQRequestDataSpiral() = default;
    EQRequestDataSpiral(std::int32_t modules, double incidentDegrees, double openDegrees, double metres)
        : moduleCount(modules), incidentAngle(incidentDegrees), openAngle(openDegrees), distance(metres)
    {
    }

    std::int32_t moduleCount = 0;
    double incidentAngle = 0.0; // degrees
    double openAngle = 0.0;     // degrees
    double distance = 0.0;      // metres
};

} // namespace orvale::acoustics
