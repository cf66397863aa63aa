#pragma once

#include <cstddef>

namespace orvale::acoustics {

/// Stateless conversions between seconds, milliseconds and microseconds.
class Time
{
public:
    enum class Unit : int
    {
        Seconds = 0,
        Milliseconds = 1,
        Microseconds = 2
    };

    /// The value times the factor from one unit to the other; unchanged when the units are
    /// equal or either lies outside the enumeration.
    static double convert(Unit from, double value, Unit to);
    /// Multiplies every element by the factor; false for a null array, a count of 0 or a
    /// unit outside the enumeration.
    static bool convert(Unit from, double* values, Unit to, std::size_t count);
    /// Copies the source into the destination (which may be the same array), then converts it.
    static bool convert(Unit from, const double* source, Unit to, double* destination, std::size_t count);
};

} // namespace orvale::acoustics
