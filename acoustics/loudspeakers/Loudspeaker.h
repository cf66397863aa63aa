#pragma once

#include "acoustics/beams/BeamSteer.h"
#include "acoustics/loudspeakers/HardwareComponent.h"

#include <cstdint>
#include <vector>

namespace orvale::acoustics {

/// A loudspeaker: a hardware component with mute, beam support and the beam-steering
/// algorithms its data file offers.
class Loudspeaker : public virtual HardwareComponent
{
public:
    ~Loudspeaker() override = default;

    /// 0, 1, 2 ... in chain order as numbered by the cluster that holds it; 0 otherwise.
    virtual std::uint32_t getClusterIndex() const = 0;
    virtual void setMute(bool mute) = 0;
    virtual bool getMute() const = 0;
    virtual void toggleMute() = 0;
    /// getMaxBeams() is not 0.
    virtual bool hasBeamSupport() const = 0;
    virtual std::int32_t getMaxBeams() const = 0;
    /// The algorithms of the data file, sorted ascending (duplicates kept).
    virtual const std::vector<BeamSteer::BeamAlgorithm>& getAlgorithmTypes() const = 0;
};

} // namespace orvale::acoustics
