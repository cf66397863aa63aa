/*
 * Picks the constraints class for a beam algorithm and hands out a new object whose steering
 * already matches its default aiming points.
 */
#include "acoustics/beams/BeamConstraintsFactory.h"

#include "acoustics/beams/BeamConstraintsAsymImpl.h"
#include "acoustics/beams/BeamConstraintsSpiralImpl.h"
#include "acoustics/beams/BeamConstraintsSymImpl.h"

namespace orvale::acoustics {

BeamConstraintsFactory& BeamConstraintsFactory::instance()
{
    static BeamConstraintsFactory factory;
    return factory;
}

std::shared_ptr<BeamConstraintsImpl> BeamConstraintsFactory::getBeamConstraints(BeamSteer::BeamAlgorithm algorithm) const
{
    std::shared_ptr<BeamConstraintsImpl> constraints;
    switch (algorithm)
    {
    case BeamSteer::SymmetricalSpreadSteer:
        constraints = std::make_shared<BeamConstraintsSymImpl>();
        break;
    case BeamSteer::AsymmetricalSteer:
        constraints = std::make_shared<BeamConstraintsAsymImpl>();
        // Written to the field because setSmoothing would also derive the shape and notify.
        constraints->m_smoothing = true;
        break;
    case BeamSteer::AsymmetricalSpiral:
        constraints = std::make_shared<BeamConstraintsSpiralImpl>();
        break;
    default:
        return nullptr;
    }
    // Needs the finished object: it calls a virtual update, which a base constructor could not
    // dispatch to the algorithm's class.
    constraints->initialize();
    return constraints;
}

} // namespace orvale::acoustics
