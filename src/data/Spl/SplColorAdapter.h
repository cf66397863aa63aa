#pragma once

#include <QColor>

#include <cstdint>

namespace orvale {

// The SPL colour scale: maps a level in dB to the colour with which the SPL map layer
// and the SPL colour bar paint it, over a displayed range [low, high] and one of four
// colour types. The SPL adapter owns one as a plain member and hands a function that
// calls GetColor to the map layer and the colour bar. UI thread only.
class SplColorAdapter
{
public:
    // The colour types; any other value paints magenta.
    static constexpr int32_t kGreyRamp = 1;
    static constexpr int32_t kCoolToWarm = 2;
    static constexpr int32_t kHueRamp = 3; // the one in use
    static constexpr int32_t kCyclicHue = 4;

    // The range goes through SetSplRange, so limits in the wrong order are swapped.
    SplColorAdapter(int32_t colorType, double low, double high);

    // Stores the range; limits in the wrong order are logged ("SPL order incorrect")
    // and used swapped. Nothing is repainted here: the owner repaints.
    void SetSplRange(double low, double high);

    // The colour of a level for the current type and range.
    QColor GetColor(double spl) const;

    int32_t colorType() const { return m_colorType; }
    void setColorType(int32_t colorType) { m_colorType = colorType; }
    double low() const { return m_low; }
    double high() const { return m_high; }

private:
    // The level limited to the range and scaled to [0, 1]; 0.5 for a degenerate range.
    double NormalisedLevel(double spl) const;
    QColor GreyRamp(double spl) const;
    QColor CoolToWarm(double spl) const;
    QColor HueRamp(double spl) const;
    QColor CyclicHue(double spl) const;

    int32_t m_colorType;
    double m_low = 0.0;
    double m_high = 0.0;
};

} // namespace orvale
