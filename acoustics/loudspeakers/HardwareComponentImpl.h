#pragma once

#include "acoustics/loudspeakers/HardwareComponent.h"

#include <string>
#include <vector>

namespace orvale::acoustics {

class LoudspeakerFile;

/// Data and behaviour common to hardware components. Its fields are written by the data
/// file reader before the component is published and by copying; afterwards they are
/// only read, so it has no lock of its own.
class HardwareComponentImpl : public virtual HardwareComponent
{
public:
    HardwareComponentImpl() = default;
    ~HardwareComponentImpl() override = default;

    const std::string& getName() const override { return m_name; }
    const std::string& getFamily() const override { return m_family; }
    const std::string& getDescription() const override { return m_description; }
    double getWeight() const override { return m_weight; }
    math::BBox getBounds() const override;
    double getHeight() const override;
    double getWidth() const override;
    double getDepth() const override;
    const math::Vec3& getCenterOfGravity() const override { return m_centerOfGravity; }
    const std::vector<DXFFace>& getDXFFaces() const override { return m_faces; }
    const ConnectionList& getConnections() const override { return m_connections; }
    const BOM& getBOM() const override { return m_bom; }

    /// Replaces the drawing: the faces are shifted down by half their height (so the
    /// drawing is centred in height about the origin), the shift becomes the component
    /// transform, the bounds are recomputed and placed descendants move by the shift.
    virtual void setDXFFaces(const std::vector<DXFFace>& faces);

    /// The box of every point of every face, grown from an empty box.
    static math::BBox calcBoundsFromDXFFaces(const std::vector<DXFFace>& faces);

    /// The shift applied to the drawing and to the drivers of a copy.
    const math::Mat4& getComponentTransform() const { return m_componentTransform; }
    /// The name of the component the connection list belongs to.
    const std::string& getConnectionOwner() const { return m_connectionOwner; }

protected:
    HardwareComponentImpl(const HardwareComponentImpl&) = default;
    HardwareComponentImpl& operator=(const HardwareComponentImpl&) = delete;

private:
    friend class LoudspeakerFile;

    std::string m_name;
    std::string m_family;
    std::string m_description;
    double m_weight = 0.0;
    math::Mat4 m_componentTransform;
    math::BBox m_bounds;
    math::Vec3 m_centerOfGravity;
    std::vector<DXFFace> m_faces;
    ConnectionList m_connections;
    std::string m_connectionOwner;
    BOM m_bom;
};

} // namespace orvale::acoustics
