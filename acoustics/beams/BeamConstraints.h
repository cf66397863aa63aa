#pragma once

#include "acoustics/math/Angle.h"
#include "acoustics/math/Vector3T.h"

namespace orvale::acoustics {

// The editable geometry of one beam (steering, spreading and two aiming points)
// together with the limits that the beam's algorithm puts on it.
//
// Angles are radians in the array's vertical plane, measured from the
// horizontal, positive upward; distances are metres along the aiming direction.
// The top aiming point is seen from the top end of the array, the bottom one
// from the bottom end. Points are (x, 0, z): x in front of the array, z the
// height above its bottom end.
//
// Setters that take an angle by reference write the clamped value back into
// the caller's variable and return true only when the value was accepted
// unchanged. A NaN angle or a non-finite distance is refused: nothing changes,
// the stored angle is written back and the result is false.
//
// Every operation locks the object; changes notify the listeners with
// PropChange::ChangeType::BeamChanged.
class BeamConstraints
{
public:
    virtual ~BeamConstraints() = default;

    // Static limits of every algorithm (radians).
    static double steerMinimum()
    {
        static const double value = -0.3490658503988659; // -20 degrees
        return value;
    }
    static double steerMaximum()
    {
        static const double value = 0.3490658503988659; // +20 degrees
        return value;
    }
    static double spreadMinimum()
    {
        static const double value = 0.0;
        return value;
    }
    static double SpreadLimitOneMode()
    {
        static const double value = 0.5235987755982988; // 30 degrees
        return value;
    }
    static double SpreadLimitTwoMod()
    {
        static const double value = 0.6981317007977318; // 40 degrees
        return value;
    }
    static double SpreadLimitThreeMod()
    {
        static const double value = 0.6981317007977318; // 40 degrees
        return value;
    }

    // Largest spreading for the module count (30 degrees for one module, 40 for two or three).
    virtual double spreadMaximum() const = 0;
    // Smallest aiming distances for the current aiming angles: 1.4 m / cos(angle).
    virtual double bottomDistanceMinimum() const = 0;
    virtual double topDistanceMinimum() const = 0;

    // Limits of the aiming angles for the algorithm and the current state.
    virtual double getMaxTopAngle() const = 0;
    virtual double getMinTopAngle() const = 0;
    virtual double getMaxBottomAngle() const = 0;
    virtual double getMinBottomAngle() const = 0;

    // The steering and spreading that the given aiming values would give,
    // without changing the object.
    virtual void getSteerSpreadFromAngles(math::Angle topAngle, double topDistance, math::Angle bottomAngle,
                                          double bottomDistance, double& steering, double& spreading) const = 0;

    virtual bool isSteeringValid(math::Angle angle) const = 0;
    virtual bool isSpreadingValid(math::Angle angle) const = 0;
    virtual unsigned getModuleCount() const = 0;
    virtual bool supportsSteering() const = 0;
    virtual bool supportsSpreading() const = 0;
    virtual bool supportsSmoothing() const = 0;

    virtual double getSteering() const = 0;
    virtual double getSpreading() const = 0;
    virtual bool getSmoothing() const = 0;
    virtual double getTopAngle() const = 0;
    virtual double getBottomAngle() const = 0;
    virtual double getBottomDistance() const = 0;
    virtual double getTopDistance() const = 0;
    virtual math::Vec3 getTopPoint() const = 0;
    virtual math::Vec3 getBottomPoint() const = 0;

    // Stores 1 to 3 (0 becomes 1, above 3 becomes 3); true when n lay within 1 to 3.
    virtual bool setModuleCount(unsigned n) = 0;
    virtual void setSmoothing(bool on) = 0;
    virtual bool setSteering(double& angle) = 0;
    virtual bool setSteering(double& angle, double& topAngle, double& bottomAngle) = 0;
    virtual bool setSpreading(double& angle) = 0;
    virtual bool setSpreading(double& angle, double& topAngle, double& bottomAngle) = 0;
    virtual bool setTopValues(double& angle, double& distance) = 0;
    virtual bool setTopValues(double& angle, double& distance, double& steering, double& spreading) = 0;
    virtual bool setBottomValues(double& angle, double& distance) = 0;
    virtual bool setBottomValues(double& angle, double& distance, double& steering, double& spreading) = 0;
    virtual bool setTopAngle(double& angle) = 0;
    virtual bool setTopAngle(double& angle, double& steering, double& spreading) = 0;
    virtual bool setBottomAngle(double& angle) = 0;
    virtual bool setBottomAngle(double& angle, double& steering, double& spreading) = 0;
    // Raise the distance to its minimum; true when it was at least the minimum.
    virtual bool setTopDistance(double distance) = 0;
    virtual bool setBottomDistance(double distance) = 0;

    // Module count times the module length.
    virtual double getArrayLength() const = 0;
    // Derives steering and spreading from the aiming points; called once after creation.
    virtual void initialize() = 0;
    // Restores a saved beam shape and notifies, even when nothing changed.
    virtual void loadValues(math::Angle topAngle, double topDistance, math::Angle bottomAngle,
                            double bottomDistance) = 0;
    // The same; the steering and spreading derived from the aiming values take the
    // saved ones instead where the two agree to within the rounding of the derivation
    // (1e-12 rad), so that a shape read back is the one saved rather than its
    // rounding. NaN keeps the derived value.
    virtual void loadValues(math::Angle topAngle, double topDistance, math::Angle bottomAngle,
                            double bottomDistance, double steering, double spreading) = 0;
};

} // namespace orvale::acoustics
