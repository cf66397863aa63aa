#pragma once

#include "acoustics/math/Geometry.h"
#include "src/data/Nodes/HitPoint.h"
#include "src/data/Nodes/Node.h"

#include <memory>
#include <string>

namespace orvale {

// A node with a place in the venue: a transform from its own coordinates to its
// parent's, kept with its inverse, and a ray hit test (nothing to hit here; the
// surface classes override it).
class PhysicalNode : public Node
{
public:
    PhysicalNode();

    std::string TypeName() const override;

    // Node's keys, then "Transform". A transform that UpdateFromPropertyMap would
    // refuse is written as the identity (logged).
    void ToPropertyMap(PropertyMap& map) const override;
    // Node's keys, then "Transform". Fails (logged) when "Transform" is missing,
    // does not read, is not finite, has a bottom-right element of 0 or cannot be
    // inverted; the node is then left as it was. A transform that is read is
    // applied through setTransform, so overrides see every change.
    bool UpdateFromPropertyMap(const PropertyMap& map) override;

    // Stores the transform; the inverse is computed again on its next use. A transform
    // that is not finite is ignored.
    virtual void setTransform(const math::Mat4& transform);

    // The hit of a world ray on this node, or null. pointToLocal and rayToLocal map
    // world coordinates into the node's own.
    virtual std::shared_ptr<HitPoint> HitTest(const math::Ray& ray, const math::Mat4& pointToLocal,
                                              const math::Mat4& rayToLocal);

    math::Mat4 transform() const { return m_transform; }

    // The inverse of the present transform. Throws std::domain_error ("Inverting a
    // singular matrix") when the transform has no finite inverse; the failure is not
    // remembered, so the next call tries again.
    math::Mat4 inverseTransform();

    // A new physical node filled from the map; null when the map cannot be read.
    static std::shared_ptr<PhysicalNode> FromPropertyMap(const PropertyMap& map);

    // The text form of a 4x4 matrix: per row "| " and the four elements, each with six
    // significant digits and a blank after it, then "|".
    static std::string MatrixToText(const math::Mat4& matrix);
    // Reads that form into out; blanks may vary, text after the last bar is ignored.
    // False, out untouched, when a bar or a number is missing or malformed.
    static bool MatrixFromText(const std::string& text, math::Mat4& out);

private:
    // The inverse of m when m is finite, invertible and its inverse finite.
    static bool TryInvert(const math::Mat4& m, math::Mat4& inverse);

    math::Mat4 m_transform;
    math::Mat4 m_inverse;
    bool m_inverseCurrent = true;
};

} // namespace orvale
