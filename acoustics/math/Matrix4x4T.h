#pragma once

#include "acoustics/math/Angle.h"
#include "acoustics/math/MathUtil.h"
#include "acoustics/math/Vector3T.h"

#include <array>
#include <cmath>
#include <cstddef>
#include <ostream>
#include <stdexcept>
#include <utility>

namespace orvale::math {

/// A 4x4 matrix stored row by row; element (r, c) is row r, column c.
/// Points and directions are column vectors multiplied from the right, so the
/// translation of a transform lies in the fourth column. A default matrix is the identity.
template <typename T>
class Matrix4x4T
{
public:
    Matrix4x4T() { SetIdentity(); }

    /// Sixteen elements given row by row.
    Matrix4x4T(T m00, T m01, T m02, T m03,
               T m10, T m11, T m12, T m13,
               T m20, T m21, T m22, T m23,
               T m30, T m31, T m32, T m33)
        : m_e{m00, m01, m02, m03, m10, m11, m12, m13, m20, m21, m22, m23, m30, m31, m32, m33}
    {
    }

    static Matrix4x4T Identity() { return Matrix4x4T(); }

    static Matrix4x4T Zero()
    {
        Matrix4x4T m;
        m.m_e.fill(T(0));
        return m;
    }

    /// Translation by (x, y, z): the identity with (x, y, z) in the fourth column.
    static Matrix4x4T Translation(T x, T y, T z)
    {
        Matrix4x4T m;
        m.m_e[3] = x;
        m.m_e[7] = y;
        m.m_e[11] = z;
        return m;
    }
    static Matrix4x4T Translation(const Vector3T<T>& v) { return Translation(v.x, v.y, v.z); }

    /// Rotation about the x axis, rows (1,0,0,0), (0,c,-s,0), (0,s,c,0), (0,0,0,1).
    static Matrix4x4T RotationX(T radians)
    {
        const T c = std::cos(radians);
        const T s = std::sin(radians);
        return Matrix4x4T(1, 0, 0, 0,
                          0, c, -s, 0,
                          0, s, c, 0,
                          0, 0, 0, 1);
    }
    /// Rotation about the y axis, rows (c,0,s,0), (0,1,0,0), (-s,0,c,0), (0,0,0,1).
    static Matrix4x4T RotationY(T radians)
    {
        const T c = std::cos(radians);
        const T s = std::sin(radians);
        return Matrix4x4T(c, 0, s, 0,
                          0, 1, 0, 0,
                          -s, 0, c, 0,
                          0, 0, 0, 1);
    }
    /// Rotation about the z axis, rows (c,-s,0,0), (s,c,0,0), (0,0,1,0), (0,0,0,1).
    static Matrix4x4T RotationZ(T radians)
    {
        const T c = std::cos(radians);
        const T s = std::sin(radians);
        return Matrix4x4T(c, -s, 0, 0,
                          s, c, 0, 0,
                          0, 0, 1, 0,
                          0, 0, 0, 1);
    }
    static Matrix4x4T RotationX(Angle a) { return RotationX(T(a.Radians())); }
    static Matrix4x4T RotationY(Angle a) { return RotationY(T(a.Radians())); }
    static Matrix4x4T RotationZ(Angle a) { return RotationZ(T(a.Radians())); }

    /// Scale by (sx, sy, sz) along the axes.
    static Matrix4x4T Scale(T sx, T sy, T sz)
    {
        Matrix4x4T m;
        m.m_e[0] = sx;
        m.m_e[5] = sy;
        m.m_e[10] = sz;
        return m;
    }
    static Matrix4x4T Scale(T s) { return Scale(s, s, s); }
    static Matrix4x4T Scale(const Vector3T<T>& v) { return Scale(v.x, v.y, v.z); }

    void SetIdentity()
    {
        m_e.fill(T(0));
        m_e[0] = m_e[5] = m_e[10] = m_e[15] = T(1);
    }

    /// Element (r, c); indices outside 0..3 throw std::out_of_range.
    T& operator()(std::size_t r, std::size_t c)
    {
        if (r > 3 || c > 3)
            throw std::out_of_range("Matrix4x4T index");
        return m_e[r * 4 + c];
    }
    const T& operator()(std::size_t r, std::size_t c) const
    {
        if (r > 3 || c > 3)
            throw std::out_of_range("Matrix4x4T index");
        return m_e[r * 4 + c];
    }

    /// The sixteen elements, row by row.
    const T* Data() const { return m_e.data(); }

    /// Product A x B with this matrix on the left: maps a point by B first, then by A.
    Matrix4x4T operator*(const Matrix4x4T& b) const
    {
        Matrix4x4T r;
        for (std::size_t i = 0; i < 4; ++i) {
            for (std::size_t j = 0; j < 4; ++j) {
                r.m_e[i * 4 + j] = at(i, 0) * b.at(0, j) + at(i, 1) * b.at(1, j)
                                   + at(i, 2) * b.at(2, j) + at(i, 3) * b.at(3, j);
            }
        }
        return r;
    }
    /// this = this x b.
    Matrix4x4T& operator*=(const Matrix4x4T& b)
    {
        *this = *this * b;
        return *this;
    }

    /// Maps p as a point: the homogeneous result divided by w (always, also when w is 1).
    Vector3T<T> TransformPoint(const Vector3T<T>& p) const
    {
        const T w = at(3, 0) * p.x + at(3, 1) * p.y + at(3, 2) * p.z + at(3, 3);
        return Vector3T<T>((at(0, 0) * p.x + at(0, 1) * p.y + at(0, 2) * p.z + at(0, 3)) / w,
                           (at(1, 0) * p.x + at(1, 1) * p.y + at(1, 2) * p.z + at(1, 3)) / w,
                           (at(2, 0) * p.x + at(2, 1) * p.y + at(2, 2) * p.z + at(2, 3)) / w);
    }

    /// Maps d as a direction: multiplied by the upper-left 3x3 block, no translation.
    Vector3T<T> TransformDirection(const Vector3T<T>& d) const
    {
        return Vector3T<T>(at(0, 0) * d.x + at(0, 1) * d.y + at(0, 2) * d.z,
                           at(1, 0) * d.x + at(1, 1) * d.y + at(1, 2) * d.z,
                           at(2, 0) * d.x + at(2, 1) * d.y + at(2, 2) * d.z);
    }

    /// Same as TransformPoint.
    Vector3T<T> operator*(const Vector3T<T>& p) const { return TransformPoint(p); }

    /// The fourth column's upper three elements.
    Vector3T<T> GetTranslation() const { return Vector3T<T>(at(0, 3), at(1, 3), at(2, 3)); }
    void SetTranslation(const Vector3T<T>& v)
    {
        m_e[3] = v.x;
        m_e[7] = v.y;
        m_e[11] = v.z;
    }

    Matrix4x4T Transposed() const
    {
        Matrix4x4T r;
        for (std::size_t i = 0; i < 4; ++i)
            for (std::size_t j = 0; j < 4; ++j)
                r.m_e[j * 4 + i] = at(i, j);
        return r;
    }
    Matrix4x4T& Transpose()
    {
        *this = Transposed();
        return *this;
    }

    /// Inverts in place by Gauss-Jordan elimination with partial pivoting.
    /// Throws std::domain_error("Inverting a singular matrix") when the running product of
    /// the pivots becomes exactly 0; the matrix is then left part-way reduced.
    Matrix4x4T& Invert()
    {
        Matrix4x4T r; // identity companion
        T product = T(1);
        for (std::size_t i = 0; i < 4; ++i) {
            std::size_t pivot = i;
            for (std::size_t row = i + 1; row < 4; ++row) {
                if (std::fabs(at(row, i)) > std::fabs(at(pivot, i)))
                    pivot = row;
            }
            if (pivot != i) {
                for (std::size_t c = 0; c < 4; ++c) {
                    std::swap(m_e[i * 4 + c], m_e[pivot * 4 + c]);
                    std::swap(r.m_e[i * 4 + c], r.m_e[pivot * 4 + c]);
                }
            }
            const T f = at(i, i);
            product *= f;
            if (product == T(0))
                throw std::domain_error("Inverting a singular matrix");
            for (std::size_t c = 0; c < 4; ++c) {
                m_e[i * 4 + c] /= f;
                r.m_e[i * 4 + c] /= f;
            }
            for (std::size_t j = 0; j < 4; ++j) {
                if (j == i)
                    continue;
                const T g = at(j, i);
                for (std::size_t c = 0; c < 4; ++c) {
                    m_e[j * 4 + c] -= g * m_e[i * 4 + c];
                    r.m_e[j * 4 + c] -= g * r.m_e[i * 4 + c];
                }
            }
        }
        m_e = r.m_e;
        return *this;
    }

    /// The inverse as a new matrix (this one unchanged); throws as Invert.
    Matrix4x4T Inverted() const
    {
        Matrix4x4T m(*this);
        m.Invert();
        return m;
    }

    /// All sixteen elements equal by IsEqual.
    bool operator==(const Matrix4x4T& b) const
    {
        for (std::size_t i = 0; i < 16; ++i)
            if (!IsEqual(m_e[i], b.m_e[i]))
                return false;
        return true;
    }
    bool operator!=(const Matrix4x4T& b) const { return !(*this == b); }

    /// True when no element is an infinity or NaN.
    bool IsFinite() const
    {
        for (const T& e : m_e)
            if (!std::isfinite(e))
                return false;
        return true;
    }

private:
    const T& at(std::size_t r, std::size_t c) const { return m_e[r * 4 + c]; }

    std::array<T, 16> m_e;
};

template <typename T>
std::ostream& operator<<(std::ostream& os, const Matrix4x4T<T>& m)
{
    for (std::size_t r = 0; r < 4; ++r) {
        os << '|';
        for (std::size_t c = 0; c < 4; ++c)
            os << ' ' << m(r, c);
        os << " |";
    }
    return os;
}

using Mat4 = Matrix4x4T<double>;

} // namespace orvale::math
