/*
 * Maps each named bandwidth to a fixed text with a switch.
 */
#include "acoustics/core/Bandwidth.h"

namespace orvale::acoustics {

std::string bandwidthName(Bandwidth bandwidth)
{
    switch (bandwidth) {
    case Bandwidth::Broadband: return "Broadband";
    case Bandwidth::Octave: return "Octave";
    case Bandwidth::ThirdOctave: return "1/3 Octave";
    case Bandwidth::SixthOctave: return "1/6 Octave";
    case Bandwidth::TwelfthOctave: return "1/12 Octave";
    case Bandwidth::TwentyFourthOctave: return "1/24 Octave";
    case Bandwidth::FortyEighthOctave: return "1/48 Octave";
    case Bandwidth::VocalBands: return "Vocal Bands";
    case Bandwidth::AllBands: return "All Bands";
    }
    // Reached only by a value cast in from outside the enumerators, such as 5, since each named
    // case returns above.
    return {};
}

} // namespace orvale::acoustics
