/*
 * Converts time values through a factor table indexed by the numeric values of the units, so the
 * enumerators and the table's order must agree. The copying overload moves the data first and then
 * runs the in-place one.
 */
#include "acoustics/core/Time.h"

#include <cstring>

namespace orvale::acoustics {

namespace {

// Row: source unit, column: target unit.
constexpr double kFactors[3][3] = {
    {1.0, 1000.0, 1.0e6},
    {0.001, 1.0, 1000.0},
    {1.0e-6, 0.001, 1.0},
};

// Guards the table index: a Unit cast from some other int would read outside kFactors.
bool isKnown(Time::Unit u)
{
    const int v = static_cast<int>(u);
    return v >= 0 && v <= 2;
}

} // namespace

double Time::convert(Unit from, double value, Unit to)
{
    if (from == to || !isKnown(from) || !isKnown(to))
        return value;
    // Seconds to milliseconds reads row 0, column 1: 2.5 becomes 2500.
    return value * kFactors[static_cast<int>(from)][static_cast<int>(to)];
}

bool Time::convert(Unit from, double* values, Unit to, std::size_t count)
{
    if (values == nullptr || count == 0 || !isKnown(from) || !isKnown(to))
        return false;
    if (from == to)
        return true;
    const double factor = kFactors[static_cast<int>(from)][static_cast<int>(to)];
    for (std::size_t i = 0; i < count; ++i)
        values[i] *= factor;
    return true;
}

bool Time::convert(Unit from, const double* source, Unit to, double* destination, std::size_t count)
{
    if (source == nullptr || destination == nullptr || count == 0)
        return false;
    // memmove, unlike memcpy, also allows the two arrays to overlap partly.
    if (source != destination)
        std::memmove(destination, source, count * sizeof(double));
    return convert(from, destination, to, count);
}

} // namespace orvale::acoustics
