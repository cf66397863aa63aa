#pragma once

#include "acoustics/beams/IEQData.h"

#include <map>
#include <unordered_map>

namespace juce { class XmlElement; }

namespace orvale::acoustics {

// Beam EQ table of the spiral algorithm: coefficients per module count,
// incident angle, opening angle (degrees) and distance (metres). A lookup
// answers the nearest tabulated point, without interpolation.
class EQSpiral : public IEQData
{
public:
    using DistanceMap = std::map<double, EQCoefficients>;
    using OpenAngleMap = std::map<double, DistanceMap>;
    using IncidentAngleMap = std::map<double, OpenAngleMap>;
    using Table = std::unordered_map<int, IncidentAngleMap>;

    // Empties the table and reads it from the entry's root element. A null root
    // changes nothing.
    void populateDataFromXML(const juce::XmlElement* root);

    EQCoefficients getCoeffcients(IEQRequestData* request) const override;

private:
    Table table;
};

} // namespace orvale::acoustics
