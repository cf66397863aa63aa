/*
 * Loads a table of EQ coefficients from XML and answers requests from it. Shading and module count
 * must match an entry exactly; only the spreading angle is interpolated, between the two
 * neighbouring entries. A request that is null, of another type or without a matching entry gets
 * all-zero coefficients.
 */
#include "acoustics/beams/EQDataSpread.h"

#include "acoustics/beams/EQRequestDataSpread.h"
#include "acoustics/beams/EQXmlValues.h"
#include "acoustics/math/MathUtil.h"

#include <iterator>

namespace orvale::acoustics {

void EQDataSpread::populateDataFromXML(const juce::XmlElement* root)
{
    if (root == nullptr)
        return;
    // Cleared first, so a part absent from the new XML leaves no entries from an earlier load.
    table.clear();
    fillData(root, true);
    fillData(root, false);
}

void EQDataSpread::fillData(const juce::XmlElement* root, bool shading)
{
    if (root == nullptr)
        return;
    const auto* part = root->getChildByName(shading ? "ShadingOn" : "ShadingOff");
    if (part == nullptr)
        return;

    for (const auto* modules : part->getChildWithTagNameIterator("Modules"))
    {
        const int count = eqxml::leadingInteger(modules->getStringAttribute("count", "1"));
        for (const auto* angle : modules->getChildWithTagNameIterator("Angle"))
        {
            const double degrees = eqxml::leadingInteger(angle->getStringAttribute("deg"));
            table[shading][count][degrees] = eqxml::coefficients(*angle);
        }
    }
}

EQCoefficients EQDataSpread::getCoeffcients(IEQRequestData* request) const
{
    const auto* spread = dynamic_cast<const EQRequestDataSpread*>(request ? request->getRequest() : nullptr);
    if (spread == nullptr)
        return {};

    const auto shadingIt = table.find(spread->shading);
    if (shadingIt == table.end())
        return {};
    const auto countIt = shadingIt->second.find(static_cast<int>(spread->moduleCount));
    // An empty angle map has to stop here, because std::prev on its end would be undefined.
    if (countIt == shadingIt->second.end() || countIt->second.empty())
        return {};

    const AngleMap& angles = countIt->second;
    const double a = spread->spreadingAngle;
    const auto upper = angles.lower_bound(a);
    // Angles outside the table take the nearest end entry; nothing is extrapolated.
    if (upper == angles.end())
        return std::prev(angles.end())->second;
    // The begin test also guarantees that a lower neighbour exists for std::prev below.
    if (upper == angles.begin() || math::IsEqual(upper->first, a))
        return upper->second;

    const auto lower = std::prev(upper);
    const double l = lower->first;
    const double d = upper->first;
    const EQCoefficients& cl = lower->second;
    const EQCoefficients& cd = upper->second;
    auto blend = [&](double vl, double vd) {
        if (math::IsEqual(d, l))
            return (vl + vd) / 2.0;
        // With -2 dB at 10 degrees and -4 dB at 20, a request for 13 gives -2 + 3 * -2 / 10 = -2.6
        // dB.
        return vl + (a - l) * (vd - vl) / (d - l);
    };
    EQCoefficients result;
    result.lowCutFreq = blend(cl.lowCutFreq, cd.lowCutFreq);
    result.tilt = blend(cl.tilt, cd.tilt);
    result.boostOrCut = blend(cl.boostOrCut, cd.boostOrCut);
    return result;
}

} // namespace orvale::acoustics
