/*
 * Converts values in place between linear magnitude, power and decibels. The unit-pair overloads
 * check their input and dispatch to the named conversions; the scalar form is an array of one, and
 * the copying form fills the destination first. The decibel directions share two loops, one
 * logarithmic and one exponential, steered by the factor passed in.
 */
#include "acoustics/core/Decibel.h"

#include <cmath>
#include <cstring>

namespace orvale::acoustics {

namespace {

// exp(x * ln(10) / 20) equals 10^(x / 20): 20 dB gives an exponent of 2.302585 and so a factor of
// 10.
constexpr double kLn10Over20 = 0.11512925464970229;
constexpr double kLn10Over10 = 0.23025850929940458;

bool isKnown(Decibel::Unit u)
{
    const int v = static_cast<int>(u);
    return v >= 0 && v <= 2;
}

bool logConvert(double* values, std::size_t count, double r, double factor)
{
    if (values == nullptr || count == 0)
        return false;
    const double divisor = (r == 0.0) ? 1.0 : r;
    for (std::size_t i = 0; i < count; ++i) {
        // Zero, negative and NaN inputs take the reference, so with r = 1 a value of 0 becomes 0
        // dB rather than minus infinity. With r = 0 it still becomes minus infinity.
        const double v = values[i] > 0.0 ? values[i] : r;
        values[i] = factor * std::log10(v / divisor);
    }
    return true;
}

bool expConvert(double* values, std::size_t count, double r, double factor)
{
    if (values == nullptr || count == 0)
        return false;
    for (std::size_t i = 0; i < count; ++i)
        values[i] = r * std::exp(values[i] * factor);
    return true;
}

} // namespace

double Decibel::convert(Unit from, double value, Unit to, double r)
{
    double v = value;
    convert(from, &v, to, 1, r);
    return v;
}

bool Decibel::convert(Unit from, double* values, Unit to, std::size_t count, double r)
{
    if (values == nullptr || count == 0)
        return false;
    // Equal units succeed before the range check, so even an unknown unit paired with itself
    // returns true.
    if (from == to)
        return true;
    if (!isKnown(from) || !isKnown(to))
        return false;
    switch (from) {
    case Unit::Decibel:
        // r is taken in the linear unit at hand: 20 dB with r = 2 gives power 200 but magnitude
        // 20.
        return to == Unit::Power ? DecibelToPower(values, count, r) : DecibelToMagnitude(values, count, r);
    case Unit::Power:
        return to == Unit::Decibel ? PowerToDecibel(values, count, r) : PowerToMagnitude(values, count);
    case Unit::Magnitude:
        return to == Unit::Decibel ? MagnitudeToDecibel(values, count, r) : MagnitudeToPower(values, count);
    }
    return false;
}

bool Decibel::convert(Unit from, const double* source, Unit to, double* destination, std::size_t count,
                      double r)
{
    if (source == nullptr || destination == nullptr || count == 0)
        return false;
    // memmove also allows arrays that partly overlap. The copy stays in the destination even if
    // the conversion then rejects a unit.
    if (source != destination)
        std::memmove(destination, source, count * sizeof(double));
    return convert(from, destination, to, count, r);
}

bool Decibel::MagnitudeToPower(double* values, std::size_t count)
{
    if (values == nullptr || count == 0)
        return false;
    for (std::size_t i = 0; i < count; ++i)
        values[i] = values[i] * values[i];
    return true;
}

bool Decibel::PowerToMagnitude(double* values, std::size_t count)
{
    if (values == nullptr || count == 0)
        return false;
    for (std::size_t i = 0; i < count; ++i)
        values[i] = values[i] > 0.0 ? std::sqrt(values[i]) : 0.0;
    return true;
}

bool Decibel::MagnitudeToDecibel(double* values, std::size_t count, double r)
{
    return logConvert(values, count, r, 20.0);
}

bool Decibel::PowerToDecibel(double* values, std::size_t count, double r)
{
    return logConvert(values, count, r, 10.0);
}

bool Decibel::DecibelToMagnitude(double* values, std::size_t count, double r)
{
    return expConvert(values, count, r, kLn10Over20);
}

bool Decibel::DecibelToPower(double* values, std::size_t count, double r)
{
    return expConvert(values, count, r, kLn10Over10);
}

} // namespace orvale::acoustics
