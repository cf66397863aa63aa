#include "acoustics/beams/ArrayEqResponse.h"

#include "acoustics/core/Decibel.h"

#include <algorithm>
#include <cmath>

namespace orvale::acoustics {

namespace {

/// 1/37.5: the share of the gain in the shelf slope.
constexpr double kGainSlope = 0.02666666666666667;
/// Share of the tilt in the shelf slope.
constexpr double kTiltSlope = 0.06;
/// 2.16 pi: scales the corner frequency into the pole/zero spread.
constexpr double kCornerScale = 6.785840131753954;
constexpr double kTwoPi = 6.283185307179586;

/// |1 - (r1 + r2) e^(-jw) + r1 r2 e^(-2jw)|
double quadraticMagnitude(double r1, double r2, double cosW, double sinW, double cos2W, double sin2W)
{
    const double sum = r1 + r2;
    const double product = r1 * r2;
    const double re = 1.0 - sum * cosW + product * cos2W;
    const double im = sum * sinW - product * sin2W;
    return std::sqrt(re * re + im * im);
}

} // namespace

bool arrayEqResponse(const double* freqs, double* out, std::uint64_t count, bool normalise,
                     double gainDb, double eqFreq, double tilt, double sampleRate)
{
    if (freqs == nullptr || out == nullptr || count == 0)
        return false;
    if (!(tilt >= 0.0 && tilt <= 10.0))
        return false;
    if (!std::isfinite(gainDb) || !std::isfinite(eqFreq) || !std::isfinite(sampleRate) || !(sampleRate > 0.0))
        return false;

    // No EQ: without a gain the shelf formula below would divide 0 by 0.
    if (gainDb == 0.0 || eqFreq <= 0.0)
    {
        std::fill(out, out + count, 1.0);
        return true;
    }

    const double sign = std::signbit(gainDb) ? -1.0 : 1.0;
    const double slope = sign * std::fabs(tilt) * kTiltSlope + gainDb * kGainSlope;
    const double base = std::pow(10.0, gainDb / (-40.0 * slope));
    const double k = kCornerScale / sampleRate * eqFreq / (base - 0.068);

    const double slopeUp = slope > 0.0 ? slope : 0.0;
    const double slopeDown = slope < 0.0 ? slope : 0.0;
    const double z1 = std::exp(-k * std::pow(base, 1.0 - slopeUp));
    const double z2 = std::exp(-k * std::pow(base, 2.0 - slopeUp));
    const double p1 = std::exp(-k * std::pow(base, 1.0 + slopeDown));
    const double p2 = std::exp(-k * std::pow(base, 2.0 + slopeDown));

    const double level = normalise ? Decibel::convert(Decibel::Unit::Decibel, -gainDb, Decibel::Unit::Magnitude, 1.0) : 1.0;
    // Scales the response to 'level' at half the sample rate.
    const double scale = level * (1.0 + p1) * (1.0 + p2) / ((1.0 + z1) * (1.0 + z2));

    for (std::uint64_t i = 0; i < count; ++i)
    {
        const double w = freqs[i] * kTwoPi / sampleRate;
        const double cosW = std::cos(w);
        const double sinW = std::sin(w);
        const double cos2W = std::cos(2.0 * w);
        const double sin2W = std::sin(2.0 * w);
        const double num = quadraticMagnitude(z1, z2, cosW, sinW, cos2W, sin2W);
        const double den = quadraticMagnitude(p1, p2, cosW, sinW, cos2W, sin2W);
        out[i] = (num == 0.0 || den == 0.0) ? 0.0 : scale * num / den;
    }
    return true;
}

} // namespace orvale::acoustics
