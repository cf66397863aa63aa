/*
 * Turns a type name and a property map into a node by looking the name up in one constant table of
 * factory functions. The support query reads the same table, so a supported name can still give
 * null when its class refuses the properties.
 */
#include "src/data/Nodes/NodeSerializationHelper.h"

#include "src/data/Nodes/BeamSpeakerClusterNode.h"
#include "src/data/Nodes/LoudspeakerClusterNode.h"
#include "src/data/Nodes/LoudspeakerNode.h"
#include "src/data/Nodes/PhysicalNode.h"
#include "src/data/Nodes/QuadNode.h"

#include <functional>
#include <map>

namespace orvale {

namespace {

using Factory = std::function<std::shared_ptr<Node>(const Node::PropertyMap&)>;
using FactoryTable = std::map<std::string, Factory>;

const FactoryTable& Factories()
{
    // Built once, on the first call; later calls share it.
    static const FactoryTable table = {
        {"Node", &Node::FromPropertyMap},
        {"PhysicalNode", [](const Node::PropertyMap& map) -> std::shared_ptr<Node> {
             // The typed pointer converts to the base pointer on return.
             return PhysicalNode::FromPropertyMap(map);
         }},
        {"QuadNode", &QuadNode::FromPropertyMap},
        {"LoudspeakerNode", &LoudspeakerNode::FromPropertyMap},
        {"LoudspeakerClusterNode", &LoudspeakerClusterNode::FromPropertyMap},
        {"BeamSpeakerClusterNode", &BeamSpeakerClusterNode::FromPropertyMap},
    };
    return table;
}

} // namespace

std::shared_ptr<Node> NodeSerializationHelper::CreateNodeFromPropertyMap(const std::string& typeName,
                                                                         const Node::PropertyMap& properties)
{
    const FactoryTable& table = Factories();
    // The lookup is exact: "QuadNode" is found, "quadnode" gives null.
    const auto entry = table.find(typeName);
    if (entry == table.end())
        return nullptr;
    return entry->second(properties);
}

bool NodeSerializationHelper::SupportsNodeType(const std::string& typeName)
{
    return Factories().count(typeName) != 0;
}

} // namespace orvale
