/*
 * Keeps an eye position and an orientation quaternion and derives the world-to-camera matrix from
 * them. lookAt builds a camera frame, turns it into a quaternion and refreshes the matrix at once;
 * setPosition only raises the changed flag, and matrix() rebuilds while that flag is set. After
 * setPosition, matrix() therefore has to run before the flag is cleared, or the cached matrix
 * keeps the old position.
 */
#include "src/views/Render/Camera.h"

#include <cmath>

namespace orvale::view {

const math::Vec3 Camera::localForward{0.0, 0.0, -1.0};
const math::Vec3 Camera::localUp{0.0, 1.0, 0.0};
const math::Vec3 Camera::localRight{1.0, 0.0, 0.0};

namespace {

using Quaternion = Camera::Quaternion;

// Hamilton product. The order matters: as a rotation, a * b applies b first and then a.
Quaternion Multiply(const Quaternion& a, const Quaternion& b)
{
    return {a[0] * b[0] - a[1] * b[1] - a[2] * b[2] - a[3] * b[3],
            a[0] * b[1] + a[1] * b[0] + a[2] * b[3] - a[3] * b[2],
            a[0] * b[2] - a[1] * b[3] + a[2] * b[0] + a[3] * b[1],
            a[0] * b[3] + a[1] * b[2] - a[2] * b[1] + a[3] * b[0]};
}

// The rotation matrix of a unit quaternion (w, x, y, z).
math::Mat4 RotationOf(const Quaternion& q)
{
    const double w = q[0], x = q[1], y = q[2], z = q[3];
    return math::Mat4(w * w + x * x - y * y - z * z, 2 * (x * y - w * z), 2 * (x * z + w * y), 0.0,
                      2 * (x * y + w * z), w * w - x * x + y * y - z * z, 2 * (y * z - w * x), 0.0,
                      2 * (x * z - w * y), 2 * (y * z + w * x), w * w - x * x - y * y + z * z, 0.0,
                      0.0, 0.0, 0.0, 1.0);
}

} // namespace

Camera::Camera()
{
    BuildMatrix();
}

// q v q^-1 with q^-1 = conj(q) / |q|^2.
math::Vec3 Camera::Rotate(const math::Vec3& v) const
{
    const Quaternion& q = m_orientation;
    const double norm2 = q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3];
    // A zero quaternion has no inverse, so the result is the zero vector instead of a division by
    // zero.
    if (norm2 == 0.0)
        return math::Vec3();
    const Quaternion inverse{q[0] / norm2, -q[1] / norm2, -q[2] / norm2, -q[3] / norm2};
    const Quaternion r = Multiply(Multiply(q, {0.0, v.x, v.y, v.z}), inverse);
    return math::Vec3(r[1], r[2], r[3]);
}

math::Vec3 Camera::worldForward() const
{
    return Rotate(localForward);
}

math::Vec3 Camera::worldRight() const
{
    return Rotate(localRight);
}

math::Vec3 Camera::worldUp() const
{
    return Rotate(localUp);
}

void Camera::setPosition(const math::Vec3& position)
{
    m_position = position;
    m_changed = true;
}

void Camera::lookAt(const math::Vec3& eye, const math::Vec3& target, const math::Vec3& up)
{
    m_changed = true;
    m_position = eye;

    // The camera looks along its own -z, so its +z axis points from the target back to the eye.
    // The three axes become the columns of the rotation, which takes camera axes to world axes.
    const math::Vec3 back = (eye - target).Normalized();
    const math::Vec3 right = up.Cross(back).Normalized();
    const math::Vec3 trueUp = back.Cross(right).Normalized();
    const double m00 = right.x, m01 = trueUp.x, m02 = back.x;
    const double m10 = right.y, m11 = trueUp.y, m12 = back.y;
    const double m20 = right.z, m21 = trueUp.z, m22 = back.z;

    // Quaternion of the rotation block, choosing the largest of the four candidates.
    Quaternion q;
    double s = 0.0;
    // The branches pick the candidate for which s is at least 1 for a true rotation, so the square
    // root and division below stay well conditioned. An eye on the target leaves all nine elements
    // zero: the last branch gives s = 1 and q = (1, 0, 0, 0), the identity.
    if (m22 < 0.0) {
        if (m00 > m11) {
            s = 1.0 + m00 - m11 - m22;
            q = {m21 - m12, s, m01 + m10, m02 + m20};
        } else {
            s = 1.0 - m00 + m11 - m22;
            q = {m02 - m20, m01 + m10, s, m12 + m21};
        }
    } else {
        if (m00 < -m11) {
            s = 1.0 - m00 - m11 + m22;
            q = {m10 - m01, m02 + m20, m12 + m21, s};
        } else {
            s = 1.0 + m00 + m11 + m22;
            q = {s, m21 - m12, m02 - m20, m10 - m01};
        }
    }
    const double f = 0.5 / std::sqrt(s);
    double length = 0.0;
    for (double& c : q) {
        c *= f;
        length += c * c;
    }
    length = std::sqrt(length);
    if (length != 0.0)
        for (double& c : q)
            c /= length;
    m_orientation = q;

    m_changed = true;
    BuildMatrix();
}

void Camera::lookFrom(const math::Vec3& direction, const math::Vec3& target, const math::Vec3& up,
                      double distance)
{
    lookAt(target + direction.Normalized() * distance, target, up);
}

void Camera::BuildMatrix() const
{
    const Quaternion& q = m_orientation;
    const double n = std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3]);
    const double inv = n == 0.0 ? 0.0 : 1.0 / n;
    // The orientation turns camera axes into world axes, so the view needs its inverse, which for
    // a unit quaternion is the conjugate. The eye is moved to the origin before the turn: with the
    // default eye (0, 0, 1) the world origin lands at (0, 0, -1), in front of the camera.
    const Quaternion conjugate{q[0] * inv, -q[1] * inv, -q[2] * inv, -q[3] * inv};
    const math::Mat4 rotation = RotationOf(conjugate);
    m_viewMatrix = rotation * math::Mat4::Translation(-m_position);
}

const math::Mat4& Camera::matrix() const
{
    // Each call rebuilds until setChanged(false); the flag is not cleared here.
    if (m_changed)
        BuildMatrix();
    return m_viewMatrix;
}

} // namespace orvale::view
