#pragma once

namespace orvale::acoustics {

/// One frequency band: lower edge, exact centre, upper edge and nominal centre, all in Hz.
class OctaveBand
{
public:
    OctaveBand() = default;
    OctaveBand(double lower_, double center_, double upper_, double nominalCenter_)
        : lower(lower_), center(center_), upper(upper_), nominalCenter(nominalCenter_)
    {
    }
    virtual ~OctaveBand() = default;
    OctaveBand(const OctaveBand&) = default;
    OctaveBand& operator=(const OctaveBand&) = default;
    OctaveBand(OctaveBand&&) = default;
    OctaveBand& operator=(OctaveBand&&) = default;

    double lower = 0.0;
    double center = 0.0;
    double upper = 0.0;
    double nominalCenter = 0.0;
};

} // namespace orvale::acoustics
