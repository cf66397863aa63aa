#pragma once

#include "acoustics/beams/BeamConstraintsImpl.h"
#include "acoustics/beams/BeamConstraintsSpiral.h"

#include <array>

namespace orvale::acoustics {

// Constraints of the asymmetrical spiral algorithm: the beam is defined by its
// two aiming points alone (steering and spreading stay 0). The bottom aiming
// point must lie in the aiming region that the top aiming point and the module
// count determine; a point outside is moved to the closest boundary point.
class BeamConstraintsSpiralImpl : public virtual BeamConstraintsSpiral, public virtual BeamConstraintsImpl
{
public:
    double getMaxTopAngle() const override;
    double getMinTopAngle() const override;
    double getMaxBottomAngle() const override;
    double getMinBottomAngle() const override;
    bool supportsSteering() const override { return false; }
    bool supportsSpreading() const override { return false; }
    bool supportsSmoothing() const override { return false; }

    // The common setter, then the region is rebuilt for the new count and the
    // bottom aiming point re-validated before listeners hear of the change.
    bool setModuleCount(unsigned n) override;

    // The bottom setters first move an invalid bottom aiming point to the
    // region's boundary; they return whether the requested point was valid.
    bool setBottomValues(double& angle, double& distance) override;
    bool setBottomValues(double& angle, double& distance, double& steering, double& spreading) override;
    bool setBottomAngle(double& angle) override;
    using BeamConstraintsImpl::setBottomAngle; // the three-value form reports through this one
    bool setBottomDistance(double distance) override;

    math::Vec3 getVertex0() const override;
    math::Vec3 getVertex1() const override;
    math::Vec3 getVertex2() const override;
    math::Vec3 getVertex3() const override;
    math::Vec3 getVertex4() const override;
    math::Vec3 getVertex5() const override;

    bool isValid(const math::Vec3& point) const override;
    bool isValid(math::Angle bottomAngle, double bottomDistance) const override;
    // Leaves both values unchanged when the point is not finite.
    void closestValidPoint(double& bottomAngle, double& bottomDistance) const override;
    void getPointsFromTopValues(math::Angle topAngle, double topDistance, math::Vec3& out1, math::Vec3& out2,
                                math::Vec3& out3, math::Vec3& out4, math::Vec3& out5) const override;

    // Rebuilds the region and moves an invalid bottom aiming point onto it.
    void updateSpreadSteerFromAngles() override;
    // The same for a loaded shape, but a bottom point that lies off the region by no
    // more than the rounding of an earlier move onto it stays where it was saved.
    void updateSpreadSteerFromLoadedAngles() override;

    // Rebuilds the region from the stored top aiming point.
    void calculateVertices();
    // Whether p lies on the segment from a to b (the boundary test of isValid).
    static bool pointIsOnLine(const math::Vec3& p, const math::Vec3& a, const math::Vec3& b);

private:
    std::array<math::Vec3, 6> m_vertices{};
};

} // namespace orvale::acoustics
