#pragma once

#include "acoustics/beams/DriverInformation.h"
#include "acoustics/core/PropChange.h"

#include <memory>
#include <vector>

namespace orvale::acoustics {

class BeamConstraints;

// One beam of a beam-steering array: from its constraints, the array modules it
// is attached to and the speed of sound it computes a delay and a gain for every
// driver of the array, and it carries the beam gain and the array EQ values.
class BeamSteer
{
public:
    // The beam-shaping algorithms. The names in the comments are the algorithm
    // names used by the loudspeaker data files.
    enum BeamAlgorithm : int
    {
        None = 0,
        SymmetricalSpreadSteer = 1, // "symmetricalspreadsteer"
        AsymmetricalSteer = 2,      // "asymmetricalsteer"
        AsymmetricalSpiral = 3      // "asymmetricalspiral"
    };

    // The reference height that offsetDrivers subtracts from the driver positions.
    enum OffsetType : int
    {
        OffsetLowest = 0,  // the lowest driver
        OffsetCentre = 1,  // the middle between the lowest and the highest driver
        OffsetHighest = 2  // the highest driver
    };

    virtual ~BeamSteer() = default;

    // Lowest and highest module count the constraints accept (1 and 3).
    virtual unsigned getMinModuleCount() const = 0;
    virtual unsigned getMaxModuleCount() const = 0;
    // The beam's constraints (shared), empty when there are none.
    virtual std::shared_ptr<BeamConstraints> getBeamConstraints() const = 0;
    // A copy of the driver records, one per driver in driver order.
    virtual std::vector<DriverInformation> getDriverInformation() const = 0;
    virtual unsigned getNumDrivers() const = 0;
    virtual unsigned getNumLoudspeakers() const = 0;
    virtual BeamAlgorithm getAlgorithm() const = 0;
    // Recomputes the driver records and notifies BeamChanged; nothing without loudspeakers.
    virtual void calculateBeam() = 0;
    // Beam gain in dB, -10 to +10; applied by the cluster, not in the driver gains.
    virtual double getBeamGain() const = 0;
    virtual void setBeamGain(double gainDb) = 0;
    virtual double getMinBeamGain() const = 0;
    virtual double getMaxBeamGain() const = 0;
    // Array EQ: gain (dB), corner frequency (Hz) and tilt.
    virtual double getArrayEqGain() const = 0;
    virtual double getArrayEqFreq() const = 0;
    virtual double getArrayEqTilt() const = 0;
    // Passes the module count to the constraints.
    virtual void setModuleCount(unsigned count) = 0;
    // A change of the constraints or of the air model: recalculates the beam.
    virtual void onPropChange(PropChange::ChangeType type) = 0;
};

} // namespace orvale::acoustics
