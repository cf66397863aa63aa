/*
 * Keeps a node's transform, saves and loads it as text, and computes its inverse only when asked.
 * Saving and loading apply the same tests, so what is written can be read back. Loaded transforms
 * pass through the virtual setTransform, which marks the cached inverse stale; inverseTransform
 * then refreshes it on demand.
 */
#include "src/data/Nodes/PhysicalNode.h"

#include "src/data/Logging/DuskwingLogger.h"

#include <QString>

#include <cmath>
#include <stdexcept>

namespace orvale {

namespace {

const char* const kTransformKey = "Transform";

} // namespace

PhysicalNode::PhysicalNode() = default;

std::string PhysicalNode::TypeName() const
{
    return "PhysicalNode";
}

void PhysicalNode::ToPropertyMap(PropertyMap& map) const
{
    Node::ToPropertyMap(map);
    // Only a transform the reader takes is written, so that a saved file always loads:
    // the text is checked as it will be read, six digits and all.
    const std::string text = MatrixToText(m_transform);
    math::Mat4 written;
    math::Mat4 inverse;
    if (!MatrixFromText(text, written) || math::IsZero(written(3, 3)) || !TryInvert(written, inverse)) {
        DuskwingLogger::instance()->log(
            LogLevel::Error,
            QStringLiteral("Property %1 of %2 is no usable transform; the identity is written")
                .arg(QString::fromLatin1(kTransformKey), QString::fromStdString(name())));
        map[kTransformKey] = MatrixToText(math::Mat4());
        return;
    }
    map[kTransformKey] = text;
}

bool PhysicalNode::UpdateFromPropertyMap(const PropertyMap& map)
{
    // The base class sets the name before the transform is checked, so the old name is kept to
    // undo that on failure.
    const std::string oldName = name();
    if (!Node::UpdateFromPropertyMap(map))
        return false;

    // Only a transform that can serve as one is taken: finite, with a usable
    // homogeneous scale, and invertible, so that hit tests always find its inverse.
    std::string text;
    math::Mat4 transform;
    math::Mat4 inverse;
    // The tests run left to right, each relying on the one before: no element is examined until
    // the text has been read completely.
    if (!ReadFromPropertyMap(map, kTransformKey, text) || !MatrixFromText(text, transform)
        || math::IsZero(transform(3, 3)) || !TryInvert(transform, inverse)) {
        LogUnreadableProperty(kTransformKey);
        setName(oldName);
        return false;
    }
    setTransform(transform);
    return true;
}

void PhysicalNode::setTransform(const math::Mat4& transform)
{
    if (!transform.IsFinite())
        return;
    m_transform = transform;
    // m_inverse still belongs to the previous transform until inverseTransform runs again.
    m_inverseCurrent = false;
}

std::shared_ptr<HitPoint> PhysicalNode::HitTest(const math::Ray&, const math::Mat4&, const math::Mat4&)
{
    return nullptr;
}

math::Mat4 PhysicalNode::inverseTransform()
{
    if (!m_inverseCurrent) {
        math::Mat4 inverse;
        // On failure neither the cache nor its flag has been touched.
        if (!TryInvert(m_transform, inverse))
            throw std::domain_error("Inverting a singular matrix");
        m_inverse = inverse;
        m_inverseCurrent = true;
    }
    return m_inverse;
}

std::shared_ptr<PhysicalNode> PhysicalNode::FromPropertyMap(const PropertyMap& map)
{
    auto node = std::make_shared<PhysicalNode>();
    if (!node->UpdateFromPropertyMap(map))
        return nullptr;
    return node;
}

std::string PhysicalNode::MatrixToText(const math::Mat4& matrix)
{
    std::string out;
    for (std::size_t r = 0; r < 4; ++r) {
        // Rows join without a separator, so the identity starts "| 1 0 0 0 || 0 1 0 0 |". The
        // reader takes bars one at a time and skips blanks, so "||" and "| |" read alike.
        out += "| ";
        for (std::size_t c = 0; c < 4; ++c)
            out += DoubleToText(matrix(r, c)) + ' ';
        out += '|';
    }
    return out;
}

bool PhysicalNode::MatrixFromText(const std::string& text, math::Mat4& out)
{
    TextCursor in(text);
    // Filled in place of out, so a text that breaks off in the third row changes nothing for the
    // caller.
    math::Mat4 m;
    for (std::size_t r = 0; r < 4; ++r) {
        char bar = 0;
        if (!in.Read(bar) || bar != '|')
            return false;
        for (std::size_t c = 0; c < 4; ++c) {
            if (!in.Read(m(r, c)))
                return false;
        }
        if (!in.Read(bar) || bar != '|')
            return false;
    }
    out = m;
    return true;
}

bool PhysicalNode::TryInvert(const math::Mat4& m, math::Mat4& inverse)
{
    if (!m.IsFinite())
        return false;
    math::Mat4 copy(m);
    try {
        copy.Invert();
    } catch (const std::domain_error&) {
        return false;
    }
    // Inverting very small finite elements can overflow without an exception, so the result is
    // tested as well.
    if (!copy.IsFinite())
        return false;
    inverse = copy;
    return true;
}

} // namespace orvale
