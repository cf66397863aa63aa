/*
 * Stores EQ coefficients in a four-level table and answers a request with one stored entry.
 * populateDataFromXML walks the nested elements and files each distance under its module count,
 * incident angle and opening angle. getCoeffcients descends the same levels: the module count must
 * match exactly, while the two angles and the distance are first moved to a stored key by
 * snapToKey.
 */
#include "acoustics/beams/EQSpiral.h"

#include "acoustics/beams/EQRequestDataSpiral.h"
#include "acoustics/beams/EQXmlValues.h"

#include <cmath>
#include <iterator>

namespace orvale::acoustics {

namespace {

// Moves value onto the nearest key of the map; a value halfway between two
// keys goes to the larger one. An empty map leaves the value as it is.
template <typename Map>
void snapToKey(const Map& map, double& value)
{
    if (map.empty())
        return;
    // lower_bound gives the first key not below value, so the nearest key is this one or the one
    // before it. With keys 10 and 20, 14 goes to 10 and 15 goes to 20.
    const auto next = map.lower_bound(value);
    if (next == map.end())
    {
        value = std::prev(map.end())->first;
        return;
    }
    if (next == map.begin())
    {
        value = next->first;
        return;
    }
    const double previous = std::prev(next)->first;
    value = std::fabs(value - previous) < std::fabs(next->first - value) ? previous : next->first;
}

} // namespace

void EQSpiral::populateDataFromXML(const juce::XmlElement* root)
{
    if (root == nullptr)
        return;
    table.clear();

    for (const auto* modules : root->getChildWithTagNameIterator("Modules"))
    {
        const int count = eqxml::leadingInteger(modules->getStringAttribute("count", "1"));
        for (const auto* incident : modules->getChildWithTagNameIterator("IncidentAngle"))
        {
            // The number stands in front of the child elements, so it is the
            // start of the element's complete text content.
            const double incidentDeg = eqxml::leadingInteger(incident->getAllSubText());
            for (const auto* open : incident->getChildWithTagNameIterator("OpenAngle"))
            {
                const double openDeg = eqxml::leadingInteger(open->getAllSubText());
                for (const auto* distance : open->getChildWithTagNameIterator("Distance"))
                {
                    const double metres = eqxml::leadingInteger(distance->getStringAttribute("meter"));
                    // Keys are whole numbers, so a distance of 2.5 is filed under 2. A later
                    // element with the same four keys overwrites the earlier one.
                    table[count][incidentDeg][openDeg][metres] = eqxml::coefficients(*distance);
                }
            }
        }
    }
}

EQCoefficients EQSpiral::getCoeffcients(IEQRequestData* request) const
{
    const auto* spiral = dynamic_cast<const EQRequestDataSpiral*>(request ? request->getRequest() : nullptr);
    if (spiral == nullptr)
        return {};

    const auto countIt = table.find(static_cast<int>(spiral->moduleCount));
    if (countIt == table.end())
        return {};

    const IncidentAngleMap& incidents = countIt->second;
    double incident = spiral->incidentAngle;
    // Each snap sees only the keys under the branch already chosen, so the incident angle outranks
    // the opening angle, and that outranks the distance. The snapped value is a copy of a stored
    // key, which lets the exact find on a double succeed.
    snapToKey(incidents, incident);
    const auto incidentIt = incidents.find(incident);
    if (incidentIt == incidents.end())
        return {};

    const OpenAngleMap& opens = incidentIt->second;
    double open = spiral->openAngle;
    snapToKey(opens, open);
    const auto openIt = opens.find(open);
    if (openIt == opens.end())
        return {};

    const DistanceMap& distances = openIt->second;
    double distance = spiral->distance;
    snapToKey(distances, distance);
    const auto distanceIt = distances.find(distance);
    if (distanceIt == distances.end())
        return {};

    return distanceIt->second;
}

} // namespace orvale::acoustics
