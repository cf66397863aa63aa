#pragma once

#include "acoustics/beams/EQCoefficients.h"

#include <juce_core/juce_core.h>

#include <cmath>

// Value rules shared by the readers of the beam EQ entries.
namespace orvale::acoustics::eqxml {

// The run of decimal digits after leading white space and an optional minus
// sign; 0 when there are none (JUCE's integer parse follows exactly this rule).
inline int leadingInteger(const juce::String& text)
{
    return text.getIntValue();
}

// The text of the first child element of that name, trimmed and read as a
// number; 0 when the child is missing. A value that is not finite ("nan",
// "inf", an overflowing exponent) also counts as 0, so that a table never
// hands NaN or infinity to the EQ curve of a beam.
inline double coefficient(const juce::XmlElement& parent, const char* childName)
{
    const double value = parent.getChildElementAllSubText(childName, "0").trim().getDoubleValue();
    return std::isfinite(value) ? value : 0.0;
}

inline EQCoefficients coefficients(const juce::XmlElement& parent)
{
    EQCoefficients c;
    c.lowCutFreq = coefficient(parent, "LowCutFreq");
    c.tilt = coefficient(parent, "Tilt");
    c.boostOrCut = coefficient(parent, "BoostOrCut");
    return c;
}

} // namespace orvale::acoustics::eqxml
