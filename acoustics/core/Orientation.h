#pragma once

namespace orvale::acoustics {

/// Roll about x, pitch about y and yaw about the vertical z axis, in radians.
class Orientation
{
public:
    /// (0, 0, 0).
    Orientation() = default;
    /// Clamps roll to [-pi, pi], pitch to [-pi/2, pi/2] and yaw to [-pi, pi]; a NaN angle becomes 0.
    Orientation(double roll, double pitch, double yaw);
    virtual ~Orientation() = default;
    Orientation(const Orientation&) = default;
    Orientation& operator=(const Orientation&) = default;

    double getRoll() const { return m_roll; }
    double getPitch() const { return m_pitch; }
    double getYaw() const { return m_yaw; }

    /// All three angles equal by math::IsEqual.
    bool operator==(const Orientation& other) const;
    bool operator!=(const Orientation& other) const { return !(*this == other); }

private:
    double m_roll = 0.0;
    double m_pitch = 0.0;
    double m_yaw = 0.0;
};

} // namespace orvale::acoustics
