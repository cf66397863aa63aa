#pragma once

#include "acoustics/beams/BeamConstraintsImpl.h"

namespace orvale::acoustics {

// Constraints of the symmetrical spread-and-steer algorithm. The beam is
// symmetric about its steering axis; the spreading is its full opening. The
// bottom aiming point lies on the lower edge drawn from the bottom end of the
// array, the top aiming point on the upper edge drawn from C = half a module
// length below the top end.
class BeamConstraintsSymImpl : public virtual BeamConstraintsImpl
{
public:
    double getMaxTopAngle() const override;
    double getMinTopAngle() const override;
    double getMaxBottomAngle() const override;
    double getMinBottomAngle() const override;
    // Leaves both outputs untouched when topDistance or topDistance * cos(topAngle)
    // is exactly 0; bottomDistance is not used.
    void getSteerSpreadFromAngles(math::Angle topAngle, double topDistance, math::Angle bottomAngle,
                                  double bottomDistance, double& steering, double& spreading) const override;
    bool supportsSteering() const override { return true; }
    bool supportsSpreading() const override { return true; }
    bool supportsSmoothing() const override { return true; }

    void updateAnglesFromSpreadSteer() override;
    void updateSpreadSteerFromAngles() override;

    void calcSteerSpreadFromAngles(math::Angle topAngle, math::Angle bottomAngle, double topDistance,
                                   double& steering, double& spreading) const;
    void calcAnglesFromSteerSpread(math::Angle steering, math::Angle spreading, double topDistance,
                                   double& topAngle, double& bottomAngle) const;
    // Offset of the upper edge's origin below the top end of the array.
    double getCvalue() const;
};

} // namespace orvale::acoustics
