#pragma once

#include "acoustics/beams/BeamSteer.h"

#include <memory>

namespace orvale::acoustics {

class BeamConstraintsImpl;

// Makes the constraints object of a beam algorithm.
class BeamConstraintsFactory
{
public:
    static BeamConstraintsFactory& instance();

    // A new, initialised constraints object of the algorithm's class; empty for
    // an algorithm other than 1, 2 or 3. Algorithm 2 starts with smoothing on.
    std::shared_ptr<BeamConstraintsImpl> getBeamConstraints(BeamSteer::BeamAlgorithm algorithm) const;

private:
    BeamConstraintsFactory() = default;
};

} // namespace orvale::acoustics
