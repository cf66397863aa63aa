#pragma once

#include "acoustics/beams/BeamSteer.h"
#include "acoustics/core/Bandwidth.h"
#include "acoustics/core/PropChange.h"

#include <memory>
#include <mutex>
#include <vector>

namespace orvale::acoustics {

class BeamConstraintsImpl;
class LoudspeakerImpl;
class Transducer;

// State and steps shared by the three beam algorithms. The algorithms differ only
// in calculateBeam: the order in which they run the steps below and how they fetch
// their array EQ values.
//
// One recursive timed mutex guards all fields; every operation that reads or writes
// the beam's state holds it, and calculateBeam holds it across all its steps, so
// readers never see half-computed records.
class BeamSteerImpl : public BeamSteer, public PropChange, public PropChangeListener
{
public:
    explicit BeamSteerImpl(BeamAlgorithm algorithm);
    ~BeamSteerImpl() override;

    BeamSteerImpl(const BeamSteerImpl&) = delete;
    BeamSteerImpl& operator=(const BeamSteerImpl&) = delete;

    // BeamSteer
    unsigned getMinModuleCount() const override { return 1; }
    unsigned getMaxModuleCount() const override { return 3; }
    std::shared_ptr<BeamConstraints> getBeamConstraints() const override;
    std::vector<DriverInformation> getDriverInformation() const override;
    unsigned getNumDrivers() const override;
    unsigned getNumLoudspeakers() const override;
    BeamAlgorithm getAlgorithm() const override;
    void calculateBeam() override = 0;
    double getBeamGain() const override;
    // Clamps to -10 ... +10 dB and keeps the value bit for bit; a gain changed by the
    // tolerant comparison recalculates the beam. NaN is ignored.
    void setBeamGain(double gainDb) override;
    double getMinBeamGain() const override { return -10.0; }
    double getMaxBeamGain() const override { return 10.0; }
    double getArrayEqGain() const override;
    double getArrayEqFreq() const override;
    double getArrayEqTilt() const override;
    void setModuleCount(unsigned count) override;
    // Any change of the constraints or of the air model recalculates the beam.
    void onPropChange(PropChange::ChangeType type) override;

    // Steering, spreading (radians) and smoothing of the constraints; 0, 0, false
    // without constraints.
    double getSteer() const;
    double getSpread() const;
    bool getSmoothing() const;

    // The array modules the beam steers (not owned; the cluster keeps them alive
    // while they are attached). Each change passes the module count on to the
    // constraints.
    void addLoudspeaker(LoudspeakerImpl* loudspeaker);
    void removeLoudspeaker(LoudspeakerImpl* loudspeaker);
    void clearLoudspeakers();
    void updateModuleCount();

    // The drivers of the attached loudspeakers, in attachment order and, within a
    // loudspeaker, in depth-first order of its component tree.
    std::vector<std::shared_ptr<Transducer>> getDrivers() const;

    // Common steps of the algorithms.
    void setupDrivers();
    void offsetDrivers(OffsetType type);
    void getDriverSpan(double& lowest, double& highest) const;
    void computeSteer();
    void clearDriverDelays();
    void computeFinalDelay();
    void computeShade();
    void compensateTotalPower();

    // Inverse speed of sound of the air model, s/m.
    double getSpeedOfSoundInv() const;

    // Array EQ curve: one linear factor per band of the EQ bandwidth.
    void setArrayEqBandwidth(Bandwidth bandwidth);
    // Recomputes the curve from gain, frequency and tilt; flat without gain or
    // frequency. Returns the response function's result, false when it did not run.
    bool computeArrayEq();
    Bandwidth getArrayEqBandwidth() const;
    std::vector<double> getArrayEqCurve() const;

protected:
    using Lock = std::lock_guard<std::recursive_timed_mutex>;

    // Unregisters from the constraints and the air model. The most derived destructor
    // calls it first: a change notified on another thread (the air model's, say) waits
    // for it to return and never reaches the beam once any part of it is destroyed.
    void stopListening();

    // Stores the three array EQ values and recomputes the curve.
    void setArrayEqValues(double freq, double tilt, double gainDb);
    // A beam without an EQ table: no array EQ (gain 0, frequency 0, tilt 0.1).
    void setFlatArrayEq();
    // Sends BeamChanged to the beam's listeners.
    void notifyBeamChanged();

    std::shared_ptr<BeamConstraintsImpl> m_constraints;
    std::vector<DriverInformation> m_drivers;
    BeamAlgorithm m_algorithm;
    std::vector<LoudspeakerImpl*> m_loudspeakers;
    double m_beamGain = 0.0;
    double m_arrayEqGain = 0.0;
    double m_arrayEqFreq = 0.0;
    double m_arrayEqTilt = 0.1;
    Bandwidth m_arrayEqBandwidth;
    std::vector<double> m_arrayEqCurve;
    mutable std::recursive_timed_mutex m_lock;
};

} // namespace orvale::acoustics
