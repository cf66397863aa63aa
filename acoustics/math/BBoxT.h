#pragma once

#include "acoustics/math/MathUtil.h"
#include "acoustics/math/Matrix4x4T.h"
#include "acoustics/math/Vector3T.h"

#include <ostream>
#include <utility>

namespace orvale::math {

/// An axis-aligned box: minimum x, y, z then maximum x, y, z. A default box is all zeros.
/// A box is empty when all six values are zero by IsZero; there is no other empty state,
/// so a box holding only the origin counts as empty.
template <typename T>
class BBoxT
{
public:
    BBoxT() = default;
    BBoxT(const Vector3T<T>& minimum, const Vector3T<T>& maximum) : m_min(minimum), m_max(maximum) {}
    BBoxT(T minX, T minY, T minZ, T maxX, T maxY, T maxZ) : m_min(minX, minY, minZ), m_max(maxX, maxY, maxZ) {}
    virtual ~BBoxT() = default;
    BBoxT(const BBoxT&) = default;
    BBoxT(BBoxT&&) = default;
    BBoxT& operator=(const BBoxT&) = default;
    BBoxT& operator=(BBoxT&&) = default;

    const Vector3T<T>& Min() const { return m_min; }
    const Vector3T<T>& Max() const { return m_max; }
    void SetMin(const Vector3T<T>& v) { m_min = v; }
    void SetMax(const Vector3T<T>& v) { m_max = v; }

    Vector3T<T> Center() const { return (m_min + m_max) * T(0.5); }
    Vector3T<T> Size() const { return m_max - m_min; }

    bool IsEmpty() const { return m_min.IsZeroVector() && m_max.IsZeroVector(); }

    /// Smallest box holding this box and p; an empty box becomes the degenerate box at p.
    BBoxT Extend(const Vector3T<T>& p) const
    {
        if (IsEmpty())
            return BBoxT(p, p);
        BBoxT r;
        for (std::size_t a = 0; a < 3; ++a) {
            const T lo = smaller(m_min[a], p[a]);
            const T hi = larger(m_max[a], p[a]);
            r.m_min[a] = smaller(lo, hi);
            r.m_max[a] = larger(lo, hi);
        }
        return r;
    }

    /// Smallest box holding both boxes; an empty box yields a copy of b. The argument is
    /// not tested for emptiness, so uniting with an all-zero box takes in the origin.
    BBoxT Union(const BBoxT& b) const
    {
        if (IsEmpty())
            return b;
        BBoxT r;
        for (std::size_t a = 0; a < 3; ++a) {
            const T lo = smaller(m_min[a], b.m_min[a]);
            const T hi = larger(m_max[a], b.m_max[a]);
            r.m_min[a] = smaller(lo, hi);
            r.m_max[a] = larger(lo, hi);
        }
        return r;
    }

    /// Box from the two mapped corners (minimum and maximum mapped as points), sorted per
    /// axis. Only those two corners are mapped, so under a rotation the result need not
    /// enclose the rotated box.
    BBoxT Transformed(const Matrix4x4T<T>& m) const
    {
        BBoxT r(m.TransformPoint(m_min), m.TransformPoint(m_max));
        for (std::size_t a = 0; a < 3; ++a) {
            if (r.m_min[a] > r.m_max[a])
                std::swap(r.m_min[a], r.m_max[a]);
        }
        return r;
    }

    /// Both corners equal by IsEqual.
    bool operator==(const BBoxT& b) const { return m_min == b.m_min && m_max == b.m_max; }
    bool operator!=(const BBoxT& b) const { return !(*this == b); }

private:
    static T smaller(T a, T b) { return b < a ? b : a; }
    static T larger(T a, T b) { return a < b ? b : a; }

    Vector3T<T> m_min;
    Vector3T<T> m_max;
};

template <typename T>
std::ostream& operator<<(std::ostream& os, const BBoxT<T>& b)
{
    return os << '[' << b.Min() << " - " << b.Max() << ']';
}

using BBox = BBoxT<double>;

} // namespace orvale::math
