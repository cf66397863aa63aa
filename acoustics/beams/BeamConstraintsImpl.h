#pragma once

#include "acoustics/beams/BeamConstraints.h"
#include "acoustics/core/PropChange.h"

#include <mutex>

namespace orvale::acoustics {

class BeamConstraintsFactory;

// Common state, setters and getters of the beam constraints; each algorithm
// derives from it and supplies the aiming-angle limits and the two conversions
// between steering/spreading and the aiming points.
class BeamConstraintsImpl : public PropChange, public virtual BeamConstraints
{
public:
    BeamConstraintsImpl() = default;
    ~BeamConstraintsImpl() override = default;

    BeamConstraintsImpl(const BeamConstraintsImpl&) = delete;
    BeamConstraintsImpl& operator=(const BeamConstraintsImpl&) = delete;

    double spreadMaximum() const override;
    double bottomDistanceMinimum() const override;
    double topDistanceMinimum() const override;

    // Does nothing here; the algorithms that can answer replace it.
    void getSteerSpreadFromAngles(math::Angle topAngle, double topDistance, math::Angle bottomAngle,
                                  double bottomDistance, double& steering, double& spreading) const override;

    bool isSteeringValid(math::Angle angle) const override;
    bool isSpreadingValid(math::Angle angle) const override;
    unsigned getModuleCount() const override;

    double getSteering() const override;
    double getSpreading() const override;
    bool getSmoothing() const override;
    double getTopAngle() const override;
    double getBottomAngle() const override;
    double getBottomDistance() const override;
    double getTopDistance() const override;
    math::Vec3 getTopPoint() const override;
    math::Vec3 getBottomPoint() const override;

    bool setModuleCount(unsigned n) override;
    void setSmoothing(bool on) override;
    bool setSteering(double& angle) override;
    bool setSteering(double& angle, double& topAngle, double& bottomAngle) override;
    bool setSpreading(double& angle) override;
    bool setSpreading(double& angle, double& topAngle, double& bottomAngle) override;
    bool setTopValues(double& angle, double& distance) override;
    bool setTopValues(double& angle, double& distance, double& steering, double& spreading) override;
    bool setBottomValues(double& angle, double& distance) override;
    bool setBottomValues(double& angle, double& distance, double& steering, double& spreading) override;
    bool setTopAngle(double& angle) override;
    bool setTopAngle(double& angle, double& steering, double& spreading) override;
    bool setBottomAngle(double& angle) override;
    bool setBottomAngle(double& angle, double& steering, double& spreading) override;
    bool setTopDistance(double distance) override;
    bool setBottomDistance(double distance) override;

    double getArrayLength() const override;
    void initialize() override;

    // Stores the four values without the angle limits and notifies, even when
    // nothing changed. Two guards keep the beam free of NaN: a call with any
    // non-finite value is refused as a whole (nothing changes, no
    // notification), and a distance below 1.4 m is raised to the minimum aiming
    // distance for its angle (never below 1.4 m).
    void loadValues(math::Angle topAngle, double topDistance, math::Angle bottomAngle,
                    double bottomDistance) override;
    void loadValues(math::Angle topAngle, double topDistance, math::Angle bottomAngle, double bottomDistance,
                    double steering, double spreading) override;

    // Derive the aiming angles from steering and spreading, and steering and
    // spreading from the aiming points. They store their results directly,
    // without limits and without a notification. Nothing here.
    virtual void updateAnglesFromSpreadSteer();
    virtual void updateSpreadSteerFromAngles();
    // What loadValues runs in place of updateSpreadSteerFromAngles, for an algorithm
    // that would otherwise move a saved shape; updateSpreadSteerFromAngles here.
    virtual void updateSpreadSteerFromLoadedAngles();
    // Raises a distance below the minimum for its angle (and below 1.4 m) to it, so
    // that an aiming point set stays at least 1.4 m in front of the array; notifies
    // when it changed anything.
    void raiseDistancesToMinimum();

protected:
    using Lock = std::lock_guard<std::recursive_timed_mutex>;

    // Sends the change notification of this object.
    void notifyBeamChanged();

    // The work of setModuleCount without its notification: stores the count
    // (0 becomes 1, above 3 becomes 3), re-clamps the spreading and derives the
    // aiming angles again. True when the stored count changed.
    bool applyModuleCount(unsigned n);

    // Length of one array module: the single-precision 0.984 widened to double.
    static double moduleLengthValue() { return static_cast<double>(0.984f); }

    double m_moduleLength = moduleLengthValue();
    unsigned m_moduleCount = 0;
    double m_steering = 0.0;
    double m_spreading = 0.0;
    double m_topAngle = 0.0;
    double m_bottomAngle = 0.0;
    double m_topDistance = 15.0;
    double m_bottomDistance = 15.0;
    bool m_smoothing = false;
    mutable std::recursive_timed_mutex m_lock;

private:
    friend class BeamConstraintsFactory;
};

} // namespace orvale::acoustics
