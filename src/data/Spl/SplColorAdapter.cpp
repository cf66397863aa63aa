/*
 * Turns a sound level into a colour by one of four scales. GetColor picks the scale from the
 * stored type; the grey and cool-to-warm scales first reduce the level to a fraction of the range,
 * while the two hue scales take the level in dB. SetSplRange puts the limits in order, which the
 * clamping in the scales relies on.
 */
#include "src/data/Spl/SplColorAdapter.h"

#include "acoustics/math/MathUtil.h"
#include "src/data/Logging/DuskwingLogger.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

namespace orvale {

namespace {

struct Rgb
{
    int red;
    int green;
    int blue;
};

// The cool-to-warm table: sample k sits at position k / 32 of the range.
constexpr int kLastSample = 32;
constexpr std::array<Rgb, kLastSample + 1> kCoolToWarmTable = {{
    {59, 76, 192},   {68, 90, 204},   {77, 104, 215},  {87, 117, 225},  {98, 130, 234},  {108, 142, 241},
    {119, 154, 247}, {130, 165, 251}, {141, 176, 254}, {152, 185, 255}, {163, 194, 255}, {174, 201, 253},
    {184, 208, 249}, {194, 213, 244}, {204, 217, 238}, {213, 219, 230}, {221, 221, 221}, {229, 216, 209},
    {236, 211, 197}, {241, 204, 185}, {245, 196, 173}, {247, 187, 160}, {247, 177, 148}, {247, 166, 135},
    {244, 154, 123}, {241, 141, 111}, {236, 127, 99},  {229, 112, 88},  {222, 96, 77},   {213, 80, 66},
    {203, 62, 56},   {192, 40, 47},   {180, 4, 38},
}};

// Levels fade over this many dB outside the range of the hue ramp.
constexpr double kFadeDb = 6.0;

// Floor, unlike truncation, keeps the result non-negative: -0.25 gives 0.75.
double FractionalPart(double value)
{
    return value - std::floor(value);
}

// Evens out the perceived width of the hue bands: maps 0 to 0 and 1 to 1.
double HueCorrection(double x)
{
    // Between the fixed ends the curve lies above the diagonal: 0.5 maps to about 0.64.
    return (std::sqrt(0.5656854249492381 * x + 0.257157287525381) - 0.2 * x - 0.5071067811865475) / 0.2;
}

// Mixes each RGB channel linearly and returns an opaque colour: u = 0 gives from, u = 1 gives to.
// The callers limit u to [0, 1].
QColor Blend(const QColor& from, const QColor& to, double u)
{
    return QColor::fromRgbF(from.redF() + u * (to.redF() - from.redF()),
                            from.greenF() + u * (to.greenF() - from.greenF()),
                            from.blueF() + u * (to.blueF() - from.blueF()), 1.0);
}

} // namespace

SplColorAdapter::SplColorAdapter(int32_t colorType, double low, double high) : m_colorType(colorType)
{
    SetSplRange(low, high);
}

void SplColorAdapter::SetSplRange(double low, double high)
{
    if (low > high) {
        DuskwingLogger::instance()->log(LogLevel::Error, "SPL order incorrect");
        std::swap(low, high);
    }
    m_low = low;
    m_high = high;
}

QColor SplColorAdapter::GetColor(double spl) const
{
    switch (m_colorType) {
    case kGreyRamp:
        return GreyRamp(spl);
    case kCoolToWarm:
        return CoolToWarm(spl);
    case kHueRamp:
        return HueRamp(spl);
    case kCyclicHue:
        return CyclicHue(spl);
    default:
        return QColor(255, 0, 255);
    }
}

double SplColorAdapter::NormalisedLevel(double spl) const
{
    // Equal limits would make the division below divide by zero.
    if (math::IsEqual(m_high, m_low))
        return 0.5;
    // With a range of 60 to 100, a level of 90 gives 0.75, and 120 is cut to 100 and gives 1.
    const double clamped = std::max(m_low, std::min(m_high, spl));
    return (clamped - m_low) / (m_high - m_low);
}

QColor SplColorAdapter::GreyRamp(double spl) const
{
    const double t = NormalisedLevel(spl);
    return QColor::fromRgbF(t, t, t, 1.0);
}

QColor SplColorAdapter::CoolToWarm(double spl) const
{
    const double t = std::max(0.0, std::min(1.0, NormalisedLevel(spl)));
    // At t = 1 the floor gives 32; the limit of 31 keeps k + 1 inside the table and makes f equal
    // 1, so the last sample is still reached.
    const int k = std::min(static_cast<int>(std::floor(kLastSample * t)), kLastSample - 1);
    const double lowerPosition = static_cast<double>(k) / kLastSample;
    const double upperPosition = static_cast<double>(k + 1) / kLastSample;
    const double f = (t - lowerPosition) / (upperPosition - lowerPosition);
    const Rgb& lower = kCoolToWarmTable[k];
    const Rgb& upper = kCoolToWarmTable[k + 1];
    // The cast drops the fraction: for t = 1/64, k is 0 and f is 0.5, so red is 59 + 4.5, stored
    // as 63.
    const auto mix = [f](int a, int b) { return static_cast<int>(a + f * (b - a)); };
    return QColor(mix(lower.red, upper.red), mix(lower.green, upper.green), mix(lower.blue, upper.blue));
}

QColor SplColorAdapter::HueRamp(double spl) const
{
    if (spl < m_low) {
        // Fades from dark violet up to the blue that starts the ramp, so the colours meet at the
        // lower limit. With low = 60, a level of 57 gives u = (57 - 54) / 6 = 0.5.
        const double u = spl < m_low - kFadeDb ? 0.0 : (spl - (m_low - kFadeDb)) / kFadeDb;
        return Blend(QColor(30, 0, 80), QColor::fromHslF(0.6666666666666665, 1.0, 0.5, 1.0), u);
    }
    if (spl > m_high) {
        // Mirrors the lower fade: red at the upper limit, near-white from 6 dB above it.
        const double u = spl > m_high + kFadeDb ? 1.0 : (spl - m_high) / kFadeDb;
        return Blend(QColor::fromHslF(0.0, 1.0, 0.5, 1.0), QColor(255, 250, 250), u);
    }

    // Blue at the bottom of the range through cyan, green and yellow to red at the top.
    double h = 1.0 / 3.0;
    // Equal limits keep the initial 1/3, the green that the middle of a normal range also gets.
    if (!math::IsEqual(m_high, m_low))
        h = 2.0 / 3.0 - (2.0 / 3.0) * (spl - m_low) / (m_high - m_low);
    h = FractionalPart(h);
    const double s = 6.0 * h;
    const double k = std::floor(s);
    const double f = s - k;
    const bool even = static_cast<int>(k) % 2 == 0;
    // Each sixth of the hue circle is corrected on its own, odd sixths with the curve mirrored, so
    // the pure hues at the borders stay in place. For 75 in a range of 60 to 100, h is about
    // 0.417, s = 2.5, k = 2 and f = 0.5, which gives (2 + 0.64) / 6, about 0.44.
    const double corrected = even ? (k + HueCorrection(f)) / 6.0 : (k + 1.0 - HueCorrection(1.0 - f)) / 6.0;
    return QColor::fromHslF(FractionalPart(corrected), 1.0, 0.5, 1.0);
}

QColor SplColorAdapter::CyclicHue(double spl) const
{
    const double clamped = std::max(m_low, std::min(m_high, spl));
    // The small constant keeps the quotient finite at 0 dB. The hue makes a full turn each time
    // the quotient changes by 1: 80 gives about 25 and 90 about 22.2, so those 10 dB pass through
    // nearly three turns.
    const double hue = FractionalPart(2000.0 / (std::fabs(clamped) + 0.0001));
    return QColor::fromHslF(hue, 1.0, 0.5, 1.0);
}

} // namespace orvale
