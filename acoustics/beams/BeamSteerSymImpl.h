#pragma once

#include "acoustics/beams/BeamSteerImpl.h"

namespace orvale::acoustics {

// Symmetrical spread and steer: the drivers are delayed so that the array radiates
// as if it were tilted by the steering angle and curved into a circular arc whose
// opening follows the spreading; shading tapers the gains symmetrically about the
// middle of the array; the array EQ comes from the loudspeaker's spread EQ table.
class BeamSteerSymImpl : public BeamSteerImpl
{
public:
    BeamSteerSymImpl();
    ~BeamSteerSymImpl() override;

    void calculateBeam() override;

    // Spreading delays; driver positions measured from the middle of the array.
    void computeSpread();
    // Opening of the target arc, radians.
    double getTargetArcAngle() const;
    // Coefficients of the target arc (degrees); 0 for a module count outside 1 to 3.
    double getP1value(bool smoothing, unsigned moduleCount) const;
    double getP2value(bool smoothing, unsigned moduleCount) const;
    double getP3value(bool smoothing, unsigned moduleCount) const;
    // Fetches the array EQ values from the first loudspeaker's table and applies them.
    void getArrayEqValues();
};

} // namespace orvale::acoustics
