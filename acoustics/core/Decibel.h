#pragma once

#include <cstddef>

namespace orvale::acoustics {

/// Stateless conversions between magnitudes, powers and levels in decibels against a
/// reference value r. Every array operation returns false and leaves the data alone when
/// a pointer is null or the count is 0, and true otherwise.
class Decibel
{
public:
    enum class Unit : int
    {
        Magnitude = 0, ///< linear amplitude (pressure, gain factor)
        Power = 1,     ///< square of a magnitude
        Decibel = 2    ///< level in dB against the reference
    };

    /// The value converted from one unit to another; unchanged when a unit lies outside
    /// the enumeration or the units are equal.
    static double convert(Unit from, double value, Unit to, double r);

    /// Converts count values in place; false for a null array, a count of 0 or a unit
    /// outside the enumeration.
    static bool convert(Unit from, double* values, Unit to, std::size_t count, double r);

    /// Copies the source into the destination (which may be the same array), then converts
    /// the destination in place.
    static bool convert(Unit from, const double* source, Unit to, double* destination,
                        std::size_t count, double r);

    /// v := v^2
    static bool MagnitudeToPower(double* values, std::size_t count);
    /// v := sqrt(v) for v > 0, else 0
    static bool PowerToMagnitude(double* values, std::size_t count);
    /// v := 20 log10(v' / r); v' is v when v > 0 and r otherwise; divisor 1 when r is exactly 0
    static bool MagnitudeToDecibel(double* values, std::size_t count, double r);
    /// v := 10 log10(v' / r), with v' and the divisor as for MagnitudeToDecibel
    static bool PowerToDecibel(double* values, std::size_t count, double r);
    /// v := r 10^(v/20)
    static bool DecibelToMagnitude(double* values, std::size_t count, double r);
    /// v := r 10^(v/10)
    static bool DecibelToPower(double* values, std::size_t count, double r);
};

} // namespace orvale::acoustics
