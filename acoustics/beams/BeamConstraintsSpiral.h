#pragma once

#include "acoustics/beams/BeamConstraints.h"

namespace orvale::acoustics {

// The extra operations of the spiral constraints: the aiming region of the
// bottom aiming point, a five-cornered polygon in the array's vertical plane.
// Region points hold (horizontal distance, height, 0).
class BeamConstraintsSpiral : public virtual BeamConstraints
{
public:
    ~BeamConstraintsSpiral() override = default;

    // Vertex 0 is the bottom end of the array; the region is the polygon of
    // vertices 5, 4, 1, 2, 3.
    virtual math::Vec3 getVertex0() const = 0;
    virtual math::Vec3 getVertex1() const = 0;
    virtual math::Vec3 getVertex2() const = 0;
    virtual math::Vec3 getVertex3() const = 0;
    virtual math::Vec3 getVertex4() const = 0;
    virtual math::Vec3 getVertex5() const = 0;

    // Whether a point (x, height, 0), or the bottom aiming point (angle,
    // distance), lies inside the region or on its boundary.
    virtual bool isValid(const math::Vec3& point) const = 0;
    virtual bool isValid(math::Angle bottomAngle, double bottomDistance) const = 0;

    // Moves the bottom aiming point to the closest point of the region's boundary.
    virtual void closestValidPoint(double& bottomAngle, double& bottomDistance) const = 0;

    // The region's points 1 to 5 for a (possibly hypothetical) top aiming point.
    virtual void getPointsFromTopValues(math::Angle topAngle, double topDistance, math::Vec3& out1,
                                        math::Vec3& out2, math::Vec3& out3, math::Vec3& out4,
                                        math::Vec3& out5) const = 0;
};

} // namespace orvale::acoustics
