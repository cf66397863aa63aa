/*
 * Wraps one catalogue model as a tree node and answers questions about the model by forwarding
 * them to the shared definition, so the node holds no second copy that could go stale. Saving
 * writes the model's name beside the base properties; loading uses that name to get a fresh node
 * from LoudspeakerNodeFactory and then fills in the rest from the same map.
 */
#include "src/data/Nodes/LoudspeakerNode.h"

#include "src/data/Logging/DuskwingLogger.h"
#include "src/data/Nodes/LoudspeakerNodeFactory.h"

#include <new>

namespace orvale {

namespace {

const char* const kNameKey = "LoudspeakerName";
const char* const kFamilyKey = "LoudspeakerFamily";

} // namespace

LoudspeakerNode::LoudspeakerNode(const std::shared_ptr<acoustics::Loudspeaker>& definition)
    : m_definition(definition)
{
    // No method here tests the pointer again: this check, and the lack of a setter, guarantee a
    // definition for the node's whole life.
    if (!m_definition)
        throw std::bad_alloc();
}

LoudspeakerNode::~LoudspeakerNode() = default;

std::string LoudspeakerNode::TypeName() const
{
    return "LoudspeakerNode";
}

void LoudspeakerNode::ToPropertyMap(PropertyMap& map) const
{
    PhysicalNode::ToPropertyMap(map);
    map[kNameKey] = m_definition->getName();
    // Saved for information only as far as this class goes: FromPropertyMap finds the model by
    // name alone.
    map[kFamilyKey] = m_definition->getFamily();
}

std::shared_ptr<Node> LoudspeakerNode::FromPropertyMap(const PropertyMap& map)
{
    std::string model;
    if (!ReadFromPropertyMap(map, kNameKey, model)) {
        LogUnreadableProperty(kNameKey);
        return nullptr;
    }
    // The node must come from the factory first, since the constructor needs a definition; the map
    // can only fill a node that exists.
    std::shared_ptr<LoudspeakerNode> node = LoudspeakerNodeFactory::instance().getLoudspeaker(model);
    if (!node) {
        // Most often the model's data file is not installed on this machine.
        DuskwingLogger::instance()->log(
            LogLevel::Error,
            QStringLiteral("Loudspeaker model %1 is not in the catalogue").arg(QString::fromStdString(model)));
        return nullptr;
    }
    if (!node->UpdateFromPropertyMap(map))
        return nullptr;
    return node;
}

const std::string& LoudspeakerNode::getName() const
{
    // The reference comes from the definition, which the node's shared pointer keeps alive; do not
    // hold it beyond both.
    return m_definition->getName();
}

const std::string& LoudspeakerNode::getFamily() const
{
    return m_definition->getFamily();
}

const std::string& LoudspeakerNode::getDescription() const
{
    return m_definition->getDescription();
}

double LoudspeakerNode::getWeight() const
{
    return m_definition->getWeight();
}

math::BBox LoudspeakerNode::getBounds() const
{
    return m_definition->getBounds();
}

double LoudspeakerNode::getHeight() const
{
    return m_definition->getHeight();
}

double LoudspeakerNode::getWidth() const
{
    return m_definition->getWidth();
}

double LoudspeakerNode::getDepth() const
{
    return m_definition->getDepth();
}

const math::Vec3& LoudspeakerNode::getCenterOfGravity() const
{
    return m_definition->getCenterOfGravity();
}

const std::vector<acoustics::DXFFace>& LoudspeakerNode::getDXFFaces() const
{
    return m_definition->getDXFFaces();
}

const acoustics::ConnectionList& LoudspeakerNode::getConnections() const
{
    return m_definition->getConnections();
}

acoustics::BOM LoudspeakerNode::getBOM() const
{
    return m_definition->getBOM();
}

math::Vec3 LoudspeakerNode::getLocation() const
{
    // The placement here and in the getters below is that of the definition, not the node's own
    // transform(), which starts as identity.
    return m_definition->getLocation();
}

acoustics::Orientation LoudspeakerNode::getOrientation() const
{
    return m_definition->getOrientation();
}

math::Mat4 LoudspeakerNode::getTransform() const
{
    return m_definition->getTransform();
}

math::Mat4 LoudspeakerNode::getTransformInv() const
{
    return m_definition->getInverseTransform();
}

} // namespace orvale
