#pragma once

namespace orvale::acoustics {

// The three coefficients of an array EQ: low-cut (corner) frequency in Hz,
// tilt (0 to 10) and boost or cut in dB.
struct EQCoefficients
{
    double lowCutFreq = 0.0;
    double tilt = 0.0;
    double boostOrCut = 0.0;
};

} // namespace orvale::acoustics
