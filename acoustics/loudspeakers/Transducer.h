#pragma once

#include "acoustics/core/Node.h"
#include "acoustics/core/Placement.h"

#include <cstdint>
#include <memory>
#include <string>

namespace orvale::acoustics {

class Polar;

/// One driver of a loudspeaker. Its placement holds the driver's location and orientation
/// in the loudspeaker's frame; below a loudspeaker copy it is a child of the transformer
/// that feeds it and is linked to the directivity record (Polar) that describes it.
class Transducer : public Node, public Placement
{
public:
    /// A new node, a placement at the origin with zero orientation, gain 1.0, no polar link.
    Transducer(std::string name, std::int32_t index, std::int32_t transformerId, std::int32_t polarId);
    /// Copies the node part (new uid, parent link and child list copied), then, under the
    /// source placement's lock, its location, orientation, transform and inverse, then the
    /// name, index, gain, polar id, transformer id and polar link.
    Transducer(const Transducer& other);
    Transducer& operator=(const Transducer&) = delete;
    ~Transducer() override = default;

    const std::string& getName() const { return m_name; }
    /// Position in the data file's transducer list, from 0; the key of the beam EQ lookup.
    std::int32_t getIndex() const { return m_index; }
    /// Linear factor applied to the driver's level.
    double getGain() const { return m_gain; }
    void setGain(double gain) { m_gain = gain; }
    std::int32_t getPolarId() const { return m_polarId; }
    std::int32_t getTransformerId() const { return m_transformerId; }

    /// The directivity record; empty until the loudspeaker copy's tree is built.
    std::weak_ptr<Polar> getPolar() const { return m_polar; }
    void setPolar(const std::shared_ptr<Polar>& polar) { m_polar = polar; }

private:
    std::string m_name;
    std::int32_t m_index;
    double m_gain = 1.0;
    std::int32_t m_polarId;
    std::int32_t m_transformerId;
    std::weak_ptr<Polar> m_polar;
};

} // namespace orvale::acoustics
