#pragma once

#include "acoustics/beams/BeamConstraintsImpl.h"

namespace orvale::acoustics {

// Constraints of the asymmetrical steer algorithm. The beam has no spreading;
// its steering is the direction of the top aiming point seen from a reference
// point C below the top end of the array (C depends on the smoothing and the
// module count). The bottom aiming point only bounds the coverage and stays at
// or below the top aiming angle.
class BeamConstraintsAsymImpl : public virtual BeamConstraintsImpl
{
public:
    double getMaxTopAngle() const override;
    double getMinTopAngle() const override;
    double getMaxBottomAngle() const override;
    double getMinBottomAngle() const override;
    // Steering from the top aiming point (untouched when topDistance or
    // topDistance * cos(topAngle) is exactly 0); spreading always 0.
    void getSteerSpreadFromAngles(math::Angle topAngle, double topDistance, math::Angle bottomAngle,
                                  double bottomDistance, double& steering, double& spreading) const override;
    bool supportsSteering() const override { return true; }
    bool supportsSpreading() const override { return false; }
    bool supportsSmoothing() const override { return true; }

    using BeamConstraintsImpl::setTopAngle;
    // The common setter; afterwards a bottom angle above the new top angle is
    // lowered to it (without a notification of its own).
    bool setTopAngle(double& angle) override;

    void updateAnglesFromSpreadSteer() override;
    void updateSpreadSteerFromAngles() override;

    // The top angle at distance d that a steering aims at.
    void calcAnglesFromSteer(math::Angle steering, double distance, double& topAngle) const;
    // The steering that aims at the point (angle, distance); untouched when the
    // distance or distance * cos(angle) is exactly 0.
    void calcSteerFromAngle(math::Angle topAngle, double distance, double& steering) const;
    // Offset of the steering reference below the top end of the array.
    double getCvalue() const;
};

} // namespace orvale::acoustics
