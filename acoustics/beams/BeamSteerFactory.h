#pragma once

#include "acoustics/beams/BeamSteer.h"

#include <memory>

namespace orvale::acoustics {

// Creates the beam of an algorithm. Stateless singleton.
class BeamSteerFactory
{
public:
    static BeamSteerFactory& instance();

    // 1 symmetric spread and steer, 2 asymmetric steer, 3 asymmetric spiral; any
    // other value gives an empty pointer. Nothing is calculated at creation.
    std::shared_ptr<BeamSteer> createBeam(BeamSteer::BeamAlgorithm algorithm) const;

private:
    BeamSteerFactory() = default;
};

} // namespace orvale::acoustics
