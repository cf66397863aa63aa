#pragma once

#include "acoustics/core/BOM.h"
#include "acoustics/core/Node.h"
#include "acoustics/core/Placement.h"
#include "acoustics/loudspeakers/Connection.h"
#include "acoustics/loudspeakers/DXFFace.h"
#include "acoustics/math/Geometry.h"

#include <string>
#include <vector>

namespace orvale::acoustics {

/// A piece of catalogue hardware as a loudspeaker cluster chains it: a named, placed
/// object with weight, bounds, centre of gravity, a drawing of 3D faces, mounting points
/// and a bill of materials. Node and Placement are virtual bases, so every component holds
/// exactly one of each.
class HardwareComponent : public virtual Node, public virtual Placement
{
public:
    ~HardwareComponent() override = default;

    virtual const std::string& getName() const = 0;
    virtual const std::string& getFamily() const = 0;
    virtual const std::string& getDescription() const = 0;
    /// Kilograms.
    virtual double getWeight() const = 0;
    /// The stored bounds mapped by the component's placement transform.
    virtual math::BBox getBounds() const = 0;
    /// Extents of the stored bounds (component frame) along z, x and y.
    virtual double getHeight() const = 0;
    virtual double getWidth() const = 0;
    virtual double getDepth() const = 0;
    virtual const math::Vec3& getCenterOfGravity() const = 0;
    virtual const std::vector<DXFFace>& getDXFFaces() const = 0;
    virtual const ConnectionList& getConnections() const = 0;
    virtual const BOM& getBOM() const = 0;
};

} // namespace orvale::acoustics
