#pragma once

#include "acoustics/beams/EQCoefficients.h"
#include "acoustics/beams/IEQRequestData.h"

namespace orvale::acoustics {

// A beam EQ table read from a loudspeaker data file. Tables are filled once by
// the data-file reader and then only read, so lookups need no lock.
class IEQData
{
public:
    virtual ~IEQData() = default;

    // The coefficients for a request; (0, 0, 0) when the request is null, of
    // the wrong kind or not covered by the table.
    virtual EQCoefficients getCoeffcients(IEQRequestData* request) const = 0;
};

} // namespace orvale::acoustics
