#pragma once

#include <string>

namespace orvale::acoustics {

/// Analysis bandwidths. A positive value is the number of bands per octave.
enum class Bandwidth : int
{
    AllBands = -1,   ///< one band from 31.5 Hz to 16 kHz
    VocalBands = -2, ///< one band from 1 kHz to 4 kHz
    Broadband = 0,   ///< no band split
    Octave = 1,
    ThirdOctave = 3,
    SixthOctave = 6,
    TwelfthOctave = 12,
    TwentyFourthOctave = 24,
    FortyEighthOctave = 48
};

/// The name text of a bandwidth ("1/3 Octave", "Vocal Bands", ...); empty for a value
/// outside the enumeration.
std::string bandwidthName(Bandwidth bandwidth);

} // namespace orvale::acoustics
