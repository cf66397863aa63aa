#pragma once

#include "acoustics/math/Geometry.h"

#include <QObject>

#include <array>

namespace orvale::view {

// The eye of an orthographic view: a position and an orientation quaternion that turns
// camera-space axes into world axes (the camera looks along its own -z, +y up, +x
// right). Embedded in its Viewport, which lives as long as the view. UI thread only.
class Camera : public QObject
{
    Q_OBJECT

public:
    // The orientation as (w, x, y, z); it need not be of unit length.
    using Quaternion = std::array<double, 4>;

    static const math::Vec3 localForward;
    static const math::Vec3 localUp;
    static const math::Vec3 localRight;

    Camera();

    math::Vec3 worldForward() const;
    math::Vec3 worldRight() const;
    math::Vec3 worldUp() const;

    // Places the eye and turns the camera to look at target with up as near to up as
    // the view direction allows. An eye on the target gives the identity orientation.
    void lookAt(const math::Vec3& eye, const math::Vec3& target, const math::Vec3& up);
    // lookAt from target + distance * unit direction; a zero direction puts the eye on
    // the target.
    void lookFrom(const math::Vec3& direction, const math::Vec3& target, const math::Vec3& up, double distance);

    // Rebuilds the cached world-to-camera matrix; does not clear the changed flag.
    void BuildMatrix() const;
    // The world-to-camera matrix, rebuilt first while the changed flag is set.
    const math::Mat4& matrix() const;

    const math::Vec3& position() const { return m_position; }
    // Moves the eye and sets the changed flag.
    void setPosition(const math::Vec3& position);
    const Quaternion& orientation() const { return m_orientation; }

    // Set by every move or turn; cleared by the view when it repaints.
    bool changed() const { return m_changed; }
    void setChanged(bool changed) { m_changed = changed; }

private:
    math::Vec3 Rotate(const math::Vec3& v) const;

    bool m_changed = false;
    math::Vec3 m_position{0.0, 0.0, 1.0};
    Quaternion m_orientation{1.0, 0.0, 0.0, 0.0};
    mutable math::Mat4 m_viewMatrix;
};

} // namespace orvale::view
