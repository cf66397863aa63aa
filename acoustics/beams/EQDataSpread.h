#pragma once

#include "acoustics/beams/IEQData.h"

#include <map>
#include <unordered_map>

namespace juce { class XmlElement; }

namespace orvale::acoustics {

// Beam EQ table of the symmetric spread-and-steer algorithm: coefficients per
// shading (on/off), module count and spreading angle (degrees), interpolated
// linearly over the spreading angle.
class EQDataSpread : public IEQData
{
public:
    using AngleMap = std::map<double, EQCoefficients>;
    using ModuleMap = std::unordered_map<int, AngleMap>;
    using Table = std::unordered_map<bool, ModuleMap>;

    // Empties the table, then reads the "ShadingOn" and "ShadingOff" parts of
    // the entry's root element. A null root changes nothing.
    void populateDataFromXML(const juce::XmlElement* root);

    // Reads one part ("ShadingOn" when shading is true, else "ShadingOff") into
    // the table; later entries with the same keys overwrite earlier ones.
    void fillData(const juce::XmlElement* root, bool shading);

    EQCoefficients getCoeffcients(IEQRequestData* request) const override;

private:
    Table table;
};

} // namespace orvale::acoustics
