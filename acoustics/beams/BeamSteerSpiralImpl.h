#pragma once

#include "acoustics/beams/BeamSteerImpl.h"
#include "acoustics/math/Vector3T.h"

namespace orvale::acoustics {

// Asymmetrical spiral: successive pairs of drivers aim at points spread along the
// line from a widened top aiming point to a widened bottom aiming point, so that the
// delays form a curved profile. Gains stay 1; the array EQ comes from the
// loudspeaker's spiral EQ table.
class BeamSteerSpiralImpl : public BeamSteerImpl
{
public:
    BeamSteerSpiralImpl();
    ~BeamSteerSpiralImpl() override;

    void calculateBeam() override;

    // Computes the widened targets, the coverage angle and the incident angle.
    void targetCoverageExpansion();
    // Spiral delays into the spread delays of the driver records.
    void computeDelay();
    // Fetches the array EQ values from the first loudspeaker's table and applies them.
    void getArrayEqValues();

    // Widened aiming points (x, 0, z), z measured from the middle of the array.
    math::Vec3 getTopTarget() const;
    math::Vec3 getBottomTarget() const;
    // Widened top angle minus widened bottom angle, radians.
    double getCoverageAngle() const;
    // Direction of the line from the bottom to the top target minus the widened top angle.
    double getIncidentAngle() const;

private:
    math::Vec3 m_topTarget;
    math::Vec3 m_bottomTarget;
    double m_coverageAngle = 0.0;
    double m_incidentAngle = 0.0;
};

} // namespace orvale::acoustics
