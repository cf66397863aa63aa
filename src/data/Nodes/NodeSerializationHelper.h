#pragma once

#include "src/data/Nodes/Node.h"

#include <memory>
#include <string>

namespace orvale {

// Rebuilds nodes from their type name (Node::TypeName) and property map: the factory
// behind loading project files and pasting from the node clipboard. The table of
// factories is fixed; it is built on first use and read-only afterwards.
class NodeSerializationHelper
{
public:
    NodeSerializationHelper() = delete;

    // A new node of the class named by typeName (exact, case-sensitive), filled from
    // the map. Null when the type name is unknown (nothing logged) or the class
    // refuses the map (the class logs why).
    static std::shared_ptr<Node> CreateNodeFromPropertyMap(const std::string& typeName,
                                                           const Node::PropertyMap& properties);

    // Whether typeName names a class the factory can build.
    static bool SupportsNodeType(const std::string& typeName);
};

} // namespace orvale
