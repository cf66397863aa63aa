#pragma once

#include "acoustics/beams/BeamSteerImpl.h"

namespace orvale::acoustics {

// Asymmetrical steer: a linear delay ramp steers the beam and, with smoothing on,
// the gains taper from the bottom of the array upward. No spreading and no array EQ.
class BeamSteerAsymImpl : public BeamSteerImpl
{
public:
    BeamSteerAsymImpl();
    ~BeamSteerAsymImpl() override;

    void calculateBeam() override;
};

} // namespace orvale::acoustics
