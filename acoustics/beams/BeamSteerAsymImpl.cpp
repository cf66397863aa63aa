#include "acoustics/beams/BeamSteerAsymImpl.h"

#include "acoustics/math/MathUtil.h"

namespace orvale::acoustics {

BeamSteerAsymImpl::BeamSteerAsymImpl()
    : BeamSteerImpl(AsymmetricalSteer)
{
}

BeamSteerAsymImpl::~BeamSteerAsymImpl()
{
    stopListening();
}

void BeamSteerAsymImpl::calculateBeam()
{
    Lock lock(m_lock);
    if (m_loudspeakers.empty())
        return;

    setupDrivers();
    offsetDrivers(OffsetLowest);
    if (m_constraints && math::IsZero(getSteer()))
    {
        clearDriverDelays();
    }
    else
    {
        computeSteer();
        computeFinalDelay();
    }
    // Positions are measured from the lowest driver, so the taper runs from full gain
    // at the bottom to the edge gain at the top.
    computeShade();
    compensateTotalPower();
    notifyBeamChanged();
}

} // namespace orvale::acoustics
