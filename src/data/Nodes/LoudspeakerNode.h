#pragma once

#include "acoustics/core/BOM.h"
#include "acoustics/core/Orientation.h"
#include "acoustics/loudspeakers/Connection.h"
#include "acoustics/loudspeakers/DXFFace.h"
#include "acoustics/loudspeakers/Loudspeaker.h"
#include "acoustics/math/Geometry.h"
#include "src/data/Nodes/PhysicalNode.h"

#include <memory>
#include <string>
#include <vector>

namespace orvale {

// One module of a loudspeaker array: a physical node around a loudspeaker model
// taken from the catalogue (its definition). Everything but the link to the
// definition is read from the definition itself. The node is the child of a
// cluster node, which mounts the definition in the engine's cluster.
class LoudspeakerNode : public PhysicalNode
{
public:
    // Identity transform; shares the definition. Throws std::bad_alloc for an empty one.
    explicit LoudspeakerNode(const std::shared_ptr<acoustics::Loudspeaker>& definition);
    ~LoudspeakerNode() override;

    // "LoudspeakerNode".
    std::string TypeName() const override;

    // PhysicalNode's keys, then "LoudspeakerName" and "LoudspeakerFamily".
    void ToPropertyMap(PropertyMap& map) const override;

    // A new module of the catalogue model named by "LoudspeakerName", filled from the
    // map; null when the key is missing, the model is not in the catalogue (both
    // logged) or the map does not read.
    static std::shared_ptr<Node> FromPropertyMap(const PropertyMap& map);

    // The definition, shared with the engine's cluster once the module is mounted.
    const std::shared_ptr<acoustics::Loudspeaker>& definition() const { return m_definition; }

    // The catalogue model's data.
    const std::string& getName() const;
    const std::string& getFamily() const;
    const std::string& getDescription() const;
    double getWeight() const;
    // The drawing's bounding box under the definition's placement.
    math::BBox getBounds() const;
    // Extents along z, x and y.
    double getHeight() const;
    double getWidth() const;
    double getDepth() const;
    const math::Vec3& getCenterOfGravity() const;
    const std::vector<acoustics::DXFFace>& getDXFFaces() const;
    const acoustics::ConnectionList& getConnections() const;
    acoustics::BOM getBOM() const;

    // The definition's placement (within its cluster).
    math::Vec3 getLocation() const;
    acoustics::Orientation getOrientation() const;
    math::Mat4 getTransform() const;
    math::Mat4 getTransformInv() const;

private:
    std::shared_ptr<acoustics::Loudspeaker> m_definition;
};

} // namespace orvale
