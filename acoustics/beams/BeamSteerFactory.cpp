/*
 * Turns an algorithm value into a newly made beam object, held by the caller through a shared base
 * pointer.
 */
#include "acoustics/beams/BeamSteerFactory.h"

#include "acoustics/beams/BeamSteerAsymImpl.h"
#include "acoustics/beams/BeamSteerSpiralImpl.h"
#include "acoustics/beams/BeamSteerSymImpl.h"

namespace orvale::acoustics {

BeamSteerFactory& BeamSteerFactory::instance()
{
    // A function-local static is built on the first call, and the language makes that
    // initialisation thread-safe.
    static BeamSteerFactory factory;
    return factory;
}

std::shared_ptr<BeamSteer> BeamSteerFactory::createBeam(BeamSteer::BeamAlgorithm algorithm) const
{
    switch (algorithm)
    {
    case BeamSteer::SymmetricalSpreadSteer: return std::make_shared<BeamSteerSymImpl>();
    case BeamSteer::AsymmetricalSteer: return std::make_shared<BeamSteerAsymImpl>();
    case BeamSteer::AsymmetricalSpiral: return std::make_shared<BeamSteerSpiralImpl>();
    // None ends here too, so callers must check for an empty pointer.
    default: return {};
    }
}

} // namespace orvale::acoustics
