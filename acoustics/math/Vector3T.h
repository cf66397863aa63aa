#pragma once

#include "acoustics/math/MathUtil.h"

#include <cmath>
#include <cstddef>
#include <ostream>
#include <stdexcept>

namespace orvale::math {

/// A 3-vector (x, y, z); a default vector is (0, 0, 0). Equality is tolerant per component.
template <typename T>
class Vector3T
{
public:
    T x = T(0);
    T y = T(0);
    T z = T(0);

    constexpr Vector3T() = default;
    constexpr Vector3T(T x_, T y_, T z_) : x(x_), y(y_), z(z_) {}

    /// Component access by index 0, 1, 2; any other index throws std::out_of_range.
    T& operator[](std::size_t i)
    {
        switch (i) {
        case 0: return x;
        case 1: return y;
        case 2: return z;
        default: throw std::out_of_range("Vector3T index");
        }
    }
    const T& operator[](std::size_t i) const
    {
        return const_cast<Vector3T&>(*this)[i];
    }

    constexpr Vector3T operator-() const { return Vector3T(-x, -y, -z); }
    constexpr Vector3T operator+(const Vector3T& b) const { return Vector3T(x + b.x, y + b.y, z + b.z); }
    constexpr Vector3T operator-(const Vector3T& b) const { return Vector3T(x - b.x, y - b.y, z - b.z); }
    constexpr Vector3T operator*(T s) const { return Vector3T(x * s, y * s, z * s); }
    constexpr Vector3T operator/(T s) const { return Vector3T(x / s, y / s, z / s); }

    Vector3T& operator+=(const Vector3T& b) { x += b.x; y += b.y; z += b.z; return *this; }
    Vector3T& operator-=(const Vector3T& b) { x -= b.x; y -= b.y; z -= b.z; return *this; }
    Vector3T& operator*=(T s) { x *= s; y *= s; z *= s; return *this; }
    Vector3T& operator/=(T s) { x /= s; y /= s; z /= s; return *this; }

    /// All three components equal by IsEqual.
    bool operator==(const Vector3T& b) const { return IsEqual(x, b.x) && IsEqual(y, b.y) && IsEqual(z, b.z); }
    bool operator!=(const Vector3T& b) const { return !(*this == b); }

    constexpr T Dot(const Vector3T& b) const { return x * b.x + y * b.y + z * b.z; }

    /// Right-handed cross product this x b.
    constexpr Vector3T Cross(const Vector3T& b) const
    {
        return Vector3T(y * b.z - z * b.y, z * b.x - x * b.z, x * b.y - y * b.x);
    }

    /// (x^2 + y^2) + z^2, no floor applied.
    constexpr T LengthSquared() const { return (x * x + y * y) + z * z; }

    /// Length; exactly 0 when the squared length is zero by IsZero (shorter than about 7.45e-8).
    T Length() const
    {
        const T sq = LengthSquared();
        if (IsZero(sq))
            return T(0);
        return std::sqrt(sq);
    }

    /// Distance between this point and another.
    T Distance(const Vector3T& b) const { return (*this - b).Length(); }

    /// This vector divided by its Length, or the zero vector when the length is 0.
    Vector3T Normalized() const
    {
        const T len = Length();
        if (len == T(0))
            return Vector3T();
        return *this / len;
    }

    /// Normalises in place (see Normalized); returns this vector.
    Vector3T& Normalize()
    {
        *this = Normalized();
        return *this;
    }

    /// True when every component is zero by IsZero.
    bool IsZeroVector() const { return IsZero(x) && IsZero(y) && IsZero(z); }

    /// True when no component is an infinity or NaN.
    bool IsFinite() const { return std::isfinite(x) && std::isfinite(y) && std::isfinite(z); }
};

template <typename T>
constexpr Vector3T<T> operator*(T s, const Vector3T<T>& v)
{
    return v * s;
}

template <typename T>
std::ostream& operator<<(std::ostream& os, const Vector3T<T>& v)
{
    return os << '(' << v.x << ", " << v.y << ", " << v.z << ')';
}

using Vec3 = Vector3T<double>;

} // namespace orvale::math
